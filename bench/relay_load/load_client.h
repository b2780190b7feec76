#pragma once
// One logical client of the load: its own UDP host with one peer to the relay. It says hello,
// joins its room, creates one object and, while streaming, sends state samples that carry the
// moment they were sent. Samples of others are read in place: only the send stamp is taken out.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace net {
class EnetTransport;
}

namespace load {

struct Clock;

// Per-thread results; no sharing, no locks.
struct Tally {
  std::vector<float> latencyMs;  // end to end, of every sample received while measuring
  std::uint64_t sent = 0, received = 0;
  int failed = 0;
  std::string firstFailure;
};

class LoadClient {
 public:
  enum class Phase : std::uint8_t { Connecting, Joining, InRoom, Failed };

  // `source`: the loopback address it sends from (the relay bounds what one address may do).
  LoadClient(std::string name, std::string room, std::uint16_t port, const std::string& source);
  ~LoadClient();
  LoadClient(LoadClient&&) noexcept;
  LoadClient& operator=(LoadClient&&) noexcept;

  int Socket() const;
  Phase GetPhase() const { return phase_; }

  // Handles what arrived, reading the clock as each sample is taken. Returns true when this
  // call brought the client into its room.
  bool Service(const Clock& clock, bool measuring, Tally& tally);
  // Sends one state sample stamped with `now` and puts it on the wire at once.
  bool SendSample(double now);
  void Disconnect();

  // The sample this client would send, for checking it against the protocol's decoder.
  static std::vector<std::uint8_t> EncodeSample(std::int32_t viewId, std::uint32_t sequence, double stamp);

 private:
  void OnSample(std::span<const std::uint8_t> bytes, double now, bool measuring, Tally& tally);
  void OnReliable(std::span<const std::uint8_t> bytes, Tally& tally);
  void Fail(const std::string& why, Tally& tally);
  void Ping(double now);

  std::unique_ptr<net::EnetTransport> transport_;
  std::uint32_t peer_ = 0;
  std::string name_, room_;
  Phase phase_ = Phase::Connecting;
  std::int32_t viewId_ = 0;
  std::uint32_t sequence_ = 0;
  double lastPing_ = 0;
  std::vector<std::uint8_t> buffer_;
  std::vector<std::span<const std::uint8_t>> batch_;  // the samples of a packed datagram
};

}  // namespace load

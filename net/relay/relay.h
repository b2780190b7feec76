#pragma once
// The relay: the room-based service that clients talk to. It owns the truth of populations
// (by game version), the lobby, rooms, players, properties, networked objects, buffered calls
// and the clock, and relays calls and state samples between the players of a room.
//
// The relay is a plain library class driven by Step: the executable steps it on real time, a
// game client can embed one on loopback, and tests step it on a virtual clock.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/transport/transport.h"

namespace net {

class RoomDirectory;

// A welcomed connection as one relay (or worker) hands it to another, with the request that
// made it move (a join of a room the other holds; empty for none).
struct HandedOver {
  std::string source, gameVersion, region, name;
  std::uint16_t protocol = 0;
  double backgroundTimeout = 0;
  bool background = false;
  std::vector<std::uint8_t> request;
};

// A client asked to join a room that `holder` holds.
struct HandOff {
  PeerId peer = kNoPeer;
  std::string holder;
  HandedOver connection;
};

// The service's clock, which every peer reads, starts here rather than at 0: the game counts a
// round's reference time below 1 as missing, and a round started early in a relay's life must
// not be mistaken for one. Read as a 32-bit float of seconds, the clock keeps a step below
// 0.1 ms up to 2048 s, and after days of uptime the offset makes no difference to it.
inline constexpr double kServiceClockStart = 1000.0;

struct RelayOptions {
  std::size_t maxConnections = 4095;
  double handshakeTimeout = 5.0;  // a connection that sends no valid hello in time is closed
  // Connections that have not said hello yet, from one source address and in all. Beyond the
  // first bound a source's new connection is refused; beyond the second the oldest waiting one
  // makes room once it has been silent for `handshakeGrace` (a burst of honest newcomers is let
  // in meanwhile), so a flood of silent connections never locks a newcomer out.
  std::size_t maxHandshakesPerSource = 4;
  std::size_t maxHandshakes = 1024;
  double handshakeGrace = 0.25;
  // Counts the connections waiting for their hello with the other relays given the same
  // counter (a process's workers), so that `maxHandshakes` holds over all of them. Each relay
  // still keeps a few of its own waiting whatever the others hold, so that none has nothing to
  // make room with.
  std::shared_ptr<std::atomic<std::size_t>> sharedHandshakes;
  double idleTimeout = 10.0;  // a client that stops answering (it pings every second)
  double maxBackgroundTimeout = 120.0;  // bound on what a client may ask for while in the background
  double lobbyInterval = 1.0;  // at most this often a changed lobby is sent to its watchers
  double statsInterval = 10.0;  // 0: no statistics lines
  // Per-connection flood limits: a sustained rate and a burst, for messages and for bytes.
  double messagesPerSecond = 400;
  double messageBurst = 800;
  double bytesPerSecond = 256 * 1024;
  double byteBurst = 512 * 1024;
  // Flow control of what the relay sends one connection: a joiner's buffered catch-up is sent
  // while less than `catchUpWindowBytes` wait in its transport, and what the room sends it
  // meanwhile waits, up to `maxOutboxBytes`. A connection with more than `maxBacklogBytes`
  // waiting (it stopped reading) or a full outbox is closed.
  std::size_t catchUpWindowBytes = 64 * 1024;
  std::size_t maxOutboxBytes = 256 * 1024;
  std::size_t maxBacklogBytes = 1024 * 1024;
  // Refusal log lines per connection: a sustained rate and a burst; the rest are counted.
  double refusalLinesPerSecond = 1;
  double refusalLineBurst = 5;
  // When set, the relay measures its own share of a relayed sample's latency on this clock
  // (seconds, monotonic): from the start of the receive pass that read the sample to the end of
  // the flush that put its copies on the wire, which bounds its time in the relay once read
  // (its wait in the socket before that pass is not seen). The statistics line reports the
  // percentiles.
  std::function<double()> wallClock;
  // The send tick: the state samples due to one client (of protocol 3 or later) within this many
  // seconds of the first go out packed in one datagram. 0 sends each sample at once.
  double sendTick = 0.015;
  // Rooms shared with other relays or workers: the lobby lists the directory's rooms, a new room
  // is claimed there under `holder`, and a join of a room another holds goes to `handOff`. When
  // it returns true the connection is the callee's to serve from then on (the relay forgets it
  // without closing it); otherwise the join fails. Without a directory the relay is alone.
  RoomDirectory* directory = nullptr;
  std::string holder = "local";
  std::function<bool(HandOff&)> handOff;
  // Where the holder of a room lives when it is another relay process: a client (of protocol 3
  // or later) is told to reconnect there and ask again. False when `holder` is no such relay.
  std::function<bool(std::string_view holder, std::string& host, std::uint16_t& port)> locate;
};

// Upper bounds (seconds) of the buckets the relay counts its share of each relayed sample's
// latency in, since it started (the last bucket, beyond them, is implied).
inline constexpr std::array<double, 10> kLatencyBounds = {0.0001, 0.00025, 0.0005, 0.001, 0.0025,
                                                          0.005,  0.01,    0.025,  0.05,  0.1};

struct RelayStats {
  std::size_t connections = 0;
  std::size_t rooms = 0;
  std::uint64_t messagesIn = 0, messagesOut = 0;
  std::uint64_t bytesIn = 0, bytesOut = 0;
  std::uint64_t samplesIn = 0;  // state samples received
  std::uint64_t samplesOut = 0;  // copies of state samples sent to room members
  std::uint64_t droppedSamples = 0;  // state samples dropped by the flood limit
  std::uint64_t closedForCause = 0;  // connections closed for malformed input, flooding or time-outs
  std::uint64_t refusals = 0;  // requests refused (each answered, a few a second per connection logged)
  std::uint64_t refusalsUnlogged = 0;  // refusals over a connection's share of log lines
  std::uint64_t handshakesDropped = 0;  // silent connections refused or closed to bound the handshakes
  std::uint64_t closedForBacklog = 0;  // connections closed because they stopped reading
  std::size_t bufferedBytes = 0;  // of every room's buffered events
  std::size_t queuedBytes = 0;  // waiting in outboxes, in the relay itself
  // Relayed samples by the relay's share of their latency (with a wall clock), and its sum.
  std::array<std::uint64_t, kLatencyBounds.size() + 1> latencyCounts{};
  double latencySeconds = 0;
};

using RelayLog = std::function<void(std::string_view line)>;

class Relay {
 public:
  // `transport` is a listening transport and must outlive the relay. `log` receives one line
  // per connection, room creation and closing (with its reason code), refusal, and the periodic
  // statistics.
  Relay(Transport& transport, RelayOptions options = {}, RelayLog log = {});
  ~Relay();
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  // Handles everything that arrived, then time-outs, lobby updates and statistics. `now` is the
  // driver's clock in seconds (from 0); it must not go backwards.
  void Step(double now);
  // Pushes queued output to the transport (Step does it too).
  void Flush();
  // Closes every connection, telling each client that the relay is shutting down, and flushes.
  // The destructor does it too.
  void Shutdown();

  // The service's clock: the driver's plus kServiceClockStart.
  double Now() const;
  RelayStats Stats() const;
  // Logs a statistics line for the interval since the last one now, and starts a new interval.
  void ReportStats();
  // Serves a connection another relay or worker handed over as `peer` of this relay's
  // transport: welcomed already, it is not greeted again; its request is handled at once.
  void Adopt(PeerId peer, const HandedOver& connection);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace net

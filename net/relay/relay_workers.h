#pragma once
// A relay process's workers on UDP: one thread each, each with its own socket on the same
// port, stepping its own relay. Every worker lists every room, and a client is served by the
// worker holding its room whichever socket it came in on.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/relay/relay.h"

struct pollfd;

namespace net {

class EnetTransport;
class HandshakeLedger;
class JoinedTransport;
class WebSocketListener;
class RelayWorker;
class WorkerExchange;
class RoomDirectory;

struct RelayWorkersOptions {
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;  // 0: a free one (read back with Port)
  std::size_t workers = 1;
  std::size_t maxConnectionsPerWorker = 4095;  // sockets' peer slots (at most 4095 each)
  // Each socket's receive and send buffers: a worker held up for a few milliseconds (its core
  // taken by another thread) finds what came meanwhile instead of the kernel dropping it.
  std::size_t socketBufferBytes = 4 << 20;
  // Half-open handshakes (connection requests answered, not acknowledged yet) of one source
  // host and of all, counted over every worker's socket: a host flooding them leaves the rest
  // to others.
  std::size_t maxPendingHandshakesPerHost = 256;
  std::size_t maxPendingHandshakes = 1024;
  // Seconds a worker's step follows the last one at the soonest (0: as soon as traffic comes):
  // a millisecond costs a sample at most that, and a loaded worker a third of its CPU less.
  double stepInterval = 0.001;
  RelayOptions relay;  // of every worker (its directory and holder are set per worker)
  // A directory shared with other relay processes; without one, a process of several workers
  // shares one of its own, and a single worker is a relay alone.
  RoomDirectory* directory = nullptr;
  // Or one opened for this relay once its id is known (it is the workers' to keep).
  std::function<std::unique_ptr<RoomDirectory>(const std::string& relayId)> openDirectory;
  std::string relayId;  // this relay in a shared directory, the address clients reach it at (default "host:port")
  // The browsers' door: served by the first worker beside its UDP socket, as one transport, so
  // the same limits, rights and flood protection apply; it must outlive the workers.
  WebSocketListener* webSocket = nullptr;
};

class RelayWorkers {
 public:
  // Opens every worker's socket and the directory (throws std::runtime_error when a socket
  // cannot be bound or the directory cannot be opened); `clock`
  // gives the relays' time in seconds from 0; `log` is called from every worker's thread.
  RelayWorkers(RelayWorkersOptions options, std::function<double()> clock, const RelayLog& log = {});
  ~RelayWorkers();
  RelayWorkers(const RelayWorkers&) = delete;
  RelayWorkers& operator=(const RelayWorkers&) = delete;

  std::uint16_t Port() const { return port_; }
  std::size_t Workers() const { return workers_.size(); }
  const std::string& RelayId() const { return relayId_; }
  // Starts the threads.
  void Start();
  // Asks each worker for a statistics line at its next step.
  void ReportStats();
  // The sum of the workers' statistics, as of their last few milliseconds.
  RelayStats Stats() const;
  // Each worker's statistics.
  std::vector<RelayStats> WorkerStats() const;
  // Half-open handshakes over every socket, as of each worker's last step (any thread may ask).
  std::size_t PendingHandshakes() const;
  // Tells every client that the relay closes, lets the goodbyes go out, and stops the threads.
  void Stop();

 private:
  struct Worker;
  void Run(Worker& w);
  // For traffic on the worker's doors or posts (`base`: its socket and wake handle), at most a
  // millisecond.
  static void Wait(Worker& w, pollfd (&base)[2]);
  RelayWorkersOptions options_;
  std::function<double()> clock_;
  std::string relayId_;
  std::uint16_t port_ = 0;
  std::unique_ptr<RoomDirectory> ownDirectory_;
  std::unique_ptr<WorkerExchange> exchange_;
  std::shared_ptr<HandshakeLedger> handshakes_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> closed_{0};  // workers whose relays have closed every connection
  bool started_ = false, stopped_ = false;
};

}  // namespace net

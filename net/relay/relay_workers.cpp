#include "net/relay/relay_workers.h"

#include <poll.h>
#include <time.h>

#include "net/relay/relay_worker.h"
#include "net/relay/room_directory.h"
#include "net/relay/websocket_listener.h"
#include "net/relay/worker_exchange.h"
#include "net/transport/enet_transport.h"
#include "net/transport/handshake_ledger.h"
#include "net/transport/joined_transport.h"

namespace net {

namespace {
// How often a worker copies its statistics out for other threads to read.
constexpr double kStatsCopyInterval = 0.1;
// How long goodbyes get at the end.
constexpr std::uint32_t kClosingMs = 200;
}  // namespace

struct RelayWorkers::Worker {
  std::unique_ptr<EnetTransport> socket;
  WebSocketListener* webSocket = nullptr;  // the first worker's second door, if any
  std::unique_ptr<JoinedTransport> doors;  // the socket and the second door as one
  std::unique_ptr<RelayWorker> worker;
  std::thread thread;
  std::atomic<bool> reportStats{false};
  std::atomic<std::size_t> pendingHandshakes{0};  // of its socket, as of its last step
  mutable std::mutex statsMutex;
  RelayStats stats;
  double statsCopied = -1e9;
};

RelayWorkers::RelayWorkers(RelayWorkersOptions options, std::function<double()> clock, const RelayLog& log)
    : options_(std::move(options)), clock_(std::move(clock)) {
  const std::size_t count = std::max<std::size_t>(1, options_.workers);
  exchange_ = std::make_unique<WorkerExchange>(count);
  // The bounds of half-open handshakes hold across the workers' sockets.
  handshakes_ = std::make_shared<HandshakeLedger>();
  for (std::size_t i = 0; i < count; ++i) {
    auto w = std::make_unique<Worker>();
    w->socket = std::make_unique<EnetTransport>(EnetOptions{.bindHost = options_.host,
                                                            .port = i == 0 ? options_.port : port_,
                                                            .listen = true,
                                                            .sharePort = count > 1,
                                                            .maxPeers = options_.maxConnectionsPerWorker,
                                                            .maxPacketBytes = 65536,
                                                            .peerTimeoutMs = 0,
                                                            .maxPendingPerHost = options_.maxPendingHandshakesPerHost,
                                                            .maxPending = options_.maxPendingHandshakes,
                                                            .sharedHandshakes = handshakes_,
                                                            .throttleUnreliable = false,
                                                            .socketBufferBytes = options_.socketBufferBytes});
    if (i == 0) port_ = w->socket->LocalPort();
    workers_.push_back(std::move(w));
  }
  relayId_ = options_.relayId.empty() ? options_.host + ":" + std::to_string(port_) : options_.relayId;
  RoomDirectory* directory = options_.directory;
  if (directory == nullptr && options_.openDirectory) {
    ownDirectory_ = options_.openDirectory(relayId_);
    directory = ownDirectory_.get();
  }
  if (directory == nullptr && count > 1) {
    ownDirectory_ = std::make_unique<LocalRoomDirectory>();
    directory = ownDirectory_.get();
  }
  // So do those of connections waiting for their hello.
  RelayOptions relayOptions = options_.relay;
  if (count > 1) relayOptions.sharedHandshakes = std::make_shared<std::atomic<std::size_t>>(0);
  for (std::size_t i = 0; i < count; ++i) {
    RelayLog workerLog = log;
    if (count > 1 && log)
      workerLog = [log, prefix = "[worker " + std::to_string(i) + "] "](std::string_view line) {
        log(prefix + std::string(line));
      };
    Worker& w = *workers_[i];
    if (i == 0 && options_.webSocket != nullptr) {
      w.webSocket = options_.webSocket;
      w.doors = std::make_unique<JoinedTransport>(*w.socket, *w.webSocket);
    }
    Transport& local = w.doors ? static_cast<Transport&>(*w.doors) : *w.socket;
    workers_[i]->worker = std::make_unique<RelayWorker>(
        local, *exchange_,
        RelayWorkerSetup{.index = i, .relayId = relayId_, .directory = directory, .relay = relayOptions},
        std::move(workerLog));
  }
}

RelayWorkers::~RelayWorkers() { Stop(); }

void RelayWorkers::Start() {
  if (started_) return;
  started_ = true;
  for (auto& w : workers_) w->thread = std::thread([this, &w = *w] { Run(w); });
}

void RelayWorkers::Run(Worker& w) {
  Relay& relay = w.worker->GetRelay();
  pollfd wait[2] = {{.fd = w.socket->SocketHandle(), .events = POLLIN, .revents = 0},
                    {.fd = exchange_->WakeHandle(w.worker->Link().Self()), .events = POLLIN, .revents = 0}};
  double lastStep = -1;
  while (!stopping_.load(std::memory_order_relaxed)) {
    // Under load a step follows the last one no sooner than the step interval, so that each
    // takes what came meanwhile at once: every step walks the socket's connections a few
    // times, and steps that each take a datagram or two spend more on the walks than on them.
    if (options_.stepInterval > 0) {
      const double rest = lastStep + options_.stepInterval - clock_();
      if (rest > 0) {
        const timespec pause{0, static_cast<long>(rest * 1e9)};
        nanosleep(&pause, nullptr);
      }
    }
    // Wait for traffic or other workers' posts, at most a millisecond (the relay's time-outs);
    // the first worker waits on the browsers' door too.
    Wait(w, wait);
    const double now = clock_();
    lastStep = now;
    w.worker->Step(now);
    w.pendingHandshakes.store(w.socket->PendingHandshakes(), std::memory_order_relaxed);
    if (w.reportStats.exchange(false)) relay.ReportStats();
    if (now - w.statsCopied >= kStatsCopyInterval) {
      w.statsCopied = now;
      const RelayStats s = relay.Stats();
      std::lock_guard lock(w.statsMutex);
      w.stats = s;
    }
  }
  // Every relay closes its connections; closes of clients on other workers' sockets are posted
  // there, so each worker takes its posts until every relay has closed.
  relay.Shutdown();
  closed_.fetch_add(1);
  const auto noAdoption = [](PeerId, const HandedOver&) {};
  while (closed_.load() < workers_.size()) {
    w.worker->Link().TakePosts(noAdoption);
    w.worker->Link().Flush();
    std::this_thread::yield();
  }
  w.worker->Link().TakePosts(noAdoption);
  w.worker->Link().Flush();
  w.socket->FinishClosing(kClosingMs);
  if (w.webSocket != nullptr) {
    // The WebSocket goodbyes, each after what was queued before it.
    for (int i = 0; i < 20 && w.webSocket->OpenSockets() > 0; ++i) {
      w.webSocket->Flush();
      Wait(w, wait);
    }
    w.webSocket->Flush();
  }
}

void RelayWorkers::Wait(Worker& w, pollfd (&base)[2]) {
  if (w.webSocket == nullptr) {
    poll(base, 2, 1);
    return;
  }
  std::vector<pollfd> fds(base, base + 2);
  for (const WebSocketListener::Handle& h : w.webSocket->PollHandles())
    fds.push_back({h.fd, static_cast<short>(POLLIN | (h.write ? POLLOUT : 0)), 0});
  poll(fds.data(), fds.size(), 1);
}

void RelayWorkers::ReportStats() {
  for (auto& w : workers_) w->reportStats = true;
}

std::vector<RelayStats> RelayWorkers::WorkerStats() const {
  std::vector<RelayStats> out;
  for (const auto& w : workers_) {
    std::lock_guard lock(w->statsMutex);
    out.push_back(w->stats);
  }
  return out;
}

std::size_t RelayWorkers::PendingHandshakes() const {
  std::size_t sum = 0;
  for (const auto& w : workers_) sum += w->pendingHandshakes.load(std::memory_order_relaxed);
  return sum;
}

RelayStats RelayWorkers::Stats() const {
  RelayStats sum;
  for (const RelayStats& s : WorkerStats()) {
    sum.connections += s.connections;
    sum.rooms += s.rooms;
    sum.messagesIn += s.messagesIn;
    sum.messagesOut += s.messagesOut;
    sum.bytesIn += s.bytesIn;
    sum.bytesOut += s.bytesOut;
    sum.samplesIn += s.samplesIn;
    sum.samplesOut += s.samplesOut;
    sum.droppedSamples += s.droppedSamples;
    sum.closedForCause += s.closedForCause;
    sum.refusals += s.refusals;
    sum.refusalsUnlogged += s.refusalsUnlogged;
    sum.handshakesDropped += s.handshakesDropped;
    sum.closedForBacklog += s.closedForBacklog;
    sum.bufferedBytes += s.bufferedBytes;
    sum.queuedBytes += s.queuedBytes;
    for (std::size_t i = 0; i < s.latencyCounts.size(); ++i) sum.latencyCounts[i] += s.latencyCounts[i];
    sum.latencySeconds += s.latencySeconds;
  }
  return sum;
}

void RelayWorkers::Stop() {
  if (stopped_) return;
  stopped_ = true;
  stopping_ = true;
  if (!started_) {
    for (auto& w : workers_) w->worker->GetRelay().Shutdown();
    return;
  }
  for (auto& w : workers_) w->thread.join();
}

}  // namespace net

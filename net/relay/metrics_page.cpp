/*
 * Serves the relay's counters over HTTP in the Prometheus text format. The constructor opens the
 * listening socket and starts a thread that accepts clients one at a time, reads a request, takes
 * a statistics snapshot through the callback and sends it as text. The destructor signals that
 * thread through a stop flag and waits for it before closing the socket.
 */
#include "net/relay/metrics_page.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace net {

namespace {
// A scraper's request fits this; anything longer is answered after this much anyway.
constexpr std::size_t kMaxRequestBytes = 4096;
// Bounds how long an idle Serve takes to notice stop_, and so how long the destructor waits for
// it.
constexpr int kPollMs = 100;
// Applies to each wait for more bytes, not to the request as a whole.
constexpr int kRequestWaitMs = 1000;

// The three lines must fit 255 characters together, or snprintf cuts the end off, newline
// included. %.17g writes 1234567 in full, where %g would give 1.23457e+06.
void Metric(std::string& out, const char* name, const char* type, const char* help, double value) {
  char line[256];
  std::snprintf(line, sizeof line,
                "# HELP skarnhold_relay_%s %s\n# TYPE skarnhold_relay_%s %s\nskarnhold_relay_%s %.17g\n", name, help,
                name, type, name, value);
  out += line;
}

// One metric with a `cause` label, so HELP and TYPE appear once for all the rows. Counts are
// printed as integers and stay exact beyond the range of a double.
void Refusals(std::string& out, const RelayStats& s) {
  out +=
      "# HELP skarnhold_relay_refusals_total Requests and connections refused, by cause.\n"
      "# TYPE skarnhold_relay_refusals_total counter\n";
  const struct {
    const char* cause;
    std::uint64_t count;
  } causes[] = {{"request", s.refusals},
                {"handshake", s.handshakesDropped},
                {"closed_for_cause", s.closedForCause},
                {"backlog", s.closedForBacklog},
                {"sample_flood", s.droppedSamples}};
  for (const auto& c : causes)
    out += "skarnhold_relay_refusals_total{cause=\"" + std::string(c.cause) + "\"} " + std::to_string(c.count) + "\n";
}

// Prometheus buckets are cumulative while latencyCounts holds separate counts, so a running sum is
// written: 3, 2, 1 becomes 3, 5, 6. The slot after the last bound becomes +Inf, so latencyCounts
// needs exactly one slot more than kLatencyBounds.
void Latency(std::string& out, const RelayStats& s) {
  out +=
      "# HELP skarnhold_relay_sample_latency_seconds The relay's share of each relayed sample's latency.\n"
      "# TYPE skarnhold_relay_sample_latency_seconds histogram\n";
  std::uint64_t cumulative = 0;
  char line[160];
  for (std::size_t i = 0; i < s.latencyCounts.size(); ++i) {
    cumulative += s.latencyCounts[i];
    if (i < kLatencyBounds.size()) {
      std::snprintf(line, sizeof line, "skarnhold_relay_sample_latency_seconds_bucket{le=\"%g\"} %llu\n",
                    kLatencyBounds[i], static_cast<unsigned long long>(cumulative));
    } else {
      std::snprintf(line, sizeof line, "skarnhold_relay_sample_latency_seconds_bucket{le=\"+Inf\"} %llu\n",
                    static_cast<unsigned long long>(cumulative));
    }
    out += line;
  }
  // The count reuses the final running sum, so it agrees with the +Inf bucket as the format
  // requires.
  std::snprintf(line, sizeof line,
                "skarnhold_relay_sample_latency_seconds_sum %.9g\nskarnhold_relay_sample_latency_seconds_count %llu\n",
                s.latencySeconds, static_cast<unsigned long long>(cumulative));
  out += line;
}
}  // namespace

std::string MetricsText(const RelayStats& s) {
  std::string out;
  auto d = [](auto v) { return static_cast<double>(v); };
  Metric(out, "connections", "gauge", "Connections open now.", d(s.connections));
  Metric(out, "rooms", "gauge", "Rooms open now.", d(s.rooms));
  Metric(out, "messages_in_total", "counter", "Messages received.", d(s.messagesIn));
  Metric(out, "messages_out_total", "counter", "Messages sent.", d(s.messagesOut));
  Metric(out, "bytes_in_total", "counter", "Bytes received.", d(s.bytesIn));
  Metric(out, "bytes_out_total", "counter", "Bytes sent.", d(s.bytesOut));
  Metric(out, "samples_in_total", "counter", "State samples received.", d(s.samplesIn));
  Metric(out, "samples_out_total", "counter", "Copies of state samples sent.", d(s.samplesOut));
  Metric(out, "buffered_bytes", "gauge", "Bytes of the rooms' buffered events.", d(s.bufferedBytes));
  Metric(out, "queued_bytes", "gauge", "Bytes waiting in the relay's outboxes.", d(s.queuedBytes));
  Refusals(out, s);
  Latency(out, s);
  return out;
}

MetricsPage::MetricsPage(const std::string& host, std::uint16_t port, std::function<RelayStats()> stats)
    : stats_(std::move(stats)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  // Only numeric IPv4 passes; a name such as localhost throws before any socket exists.
  if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
    throw std::runtime_error("the statistics page wants a numeric address, not " + host);
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  socklen_t length = sizeof address;
  // SO_REUSEADDR must precede bind to let a restarted relay take the port while old connections
  // linger. getsockname reads back the bound address, so with port 0 port_ holds the number the
  // system picked.
  if (listener_ < 0 || setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 16) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // A constructor that throws never reaches the destructor, so the socket is closed here.
    if (listener_ >= 0) close(listener_);
    throw std::runtime_error("cannot listen for the statistics page on " + host + ":" + std::to_string(port));
  }
  port_ = ntohs(address.sin_port);
  // Started last, since Serve uses listener_ at once and nothing after this can throw with the
  // thread running.
  thread_ = std::thread([this] { Serve(); });
}

// The join comes before the close so that Serve never polls a closed descriptor, whose number
// could already belong to something else. An answer in progress is finished first.
MetricsPage::~MetricsPage() {
  stop_ = true;
  thread_.join();
  close(listener_);
}

void MetricsPage::Serve() {
  while (!stop_) {
    pollfd p{.fd = listener_, .events = POLLIN, .revents = 0};
    // A timeout or an interrupted poll returns to the stop_ check.
    if (poll(&p, 1, kPollMs) <= 0) continue;
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    Answer(client);
    close(client);
  }
}

// One request, one answer, then the connection closes: the page is small and scraped seldom.
void MetricsPage::Answer(int client) {
  std::string request;
  char buffer[1024];
  // The search covers all bytes so far because the blank line may be split between two reads. The
  // size is tested before reading, so a request can reach 5119 bytes.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequestBytes) {
    pollfd p{.fd = client, .events = POLLIN, .revents = 0};
    if (poll(&p, 1, kRequestWaitMs) <= 0) return;
    const ssize_t n = recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  // Only the method is checked; every path gets the same page.
  const bool get = request.rfind("GET ", 0) == 0;
  // stats_ runs on this page's thread, and only for a GET.
  const std::string body = get ? MetricsText(stats_()) : "only GET is answered\n";
  const std::string head = std::string(get ? "HTTP/1.0 200 OK\r\n" : "HTTP/1.0 405 Method Not Allowed\r\n") +
                           "Content-Type: text/plain; version=0.0.4\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\nConnection: close\r\n\r\n";
  const std::string answer = head + body;
  std::size_t sent = 0;
  while (sent < answer.size()) {
    // send may take only part of the answer, hence the loop. MSG_NOSIGNAL turns a client that has
    // gone into an error return instead of a SIGPIPE that would end the process.
    const ssize_t n = send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace net

// The relay's metrics page: off unless asked for, and then a scrape shows the relay's counts.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/child_process.h"
#include "tests/support/udp_client.h"

namespace net {
namespace {

using e2e::Child;

// What the page at `port` answers `request` with (empty when nothing listens).
std::string Fetch(std::uint16_t port, const std::string& request) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  // A refused connection skips the exchange and leaves the answer empty, which the last check
  // relies on. MSG_NOSIGNAL turns a write to a closed connection into an error instead of a
  // SIGPIPE that would end the test.
  if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 &&
      send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    char buffer[4096];
    // Reads until the server closes the connection, so one answer may arrive in several pieces; a
    // server that kept it open would block this loop.
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return answer;
}

TEST(MetricsPage, IsServedOnlyWhenAskedForAndShowsTheRelaysCounts) {
  // Port 0 lets the system pick a free port, so the test cannot clash with other servers.
  Child plain({RELAY_PATH, "--listen", "127.0.0.1:0", "--stats-interval", "0"});
  ASSERT_FALSE(plain.WaitForLine("listening on", 5).empty());
  EXPECT_EQ(plain.Output().find("metrics page"), std::string::npos);

  Child relay(
      {RELAY_PATH, "--listen", "127.0.0.1:0", "--stats-interval", "0", "--workers", "2", "--metrics", "127.0.0.1:0"});
  // WaitForLine moves past the lines it reads, so these waits must follow the order in which the
  // relay prints them.
  const std::uint16_t page = e2e::ListeningPort(relay.WaitForLine("metrics page on", 5));
  const std::uint16_t port = e2e::ListeningPort(relay.WaitForLine("listening on", 5));
  // ListeningPort gives 0 for an empty line, so a page that was never announced stops the test
  // here.
  ASSERT_NE(page, 0);
  e2e::UdpClient client;
  ClientSettings s;
  s.port = port;
  s.gameVersion = "v1";
  s.playerName = "A";
  client.core.Connect(s);
  ASSERT_GE(client.RunUntil([&] { return client.core.IsConnected(); }, 3), 0);
  client.core.JoinOrCreate("R", {});
  ASSERT_GE(client.RunUntil([&] { return client.core.InRoom(); }, 3), 0);
  // The condition never holds, so this just keeps the client running for about three copy periods.
  client.RunUntil([] { return false; }, 0.3);  // the workers' counts are copied out every 0.1 s

  const std::string answer = Fetch(page, "GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n");
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(answer.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << answer;
  EXPECT_NE(answer.find("Content-Type: text/plain; version=0.0.4"), std::string::npos);
  // The newlines around a sample pin the whole line: a count of 10 would not pass for 1.
  for (const char* line :
       {"\nskarnhold_relay_connections 1\n", "\nskarnhold_relay_rooms 1\n",
        "# TYPE skarnhold_relay_messages_in_total counter\n", "skarnhold_relay_refusals_total{cause=\"handshake\"} 0\n",
        "skarnhold_relay_sample_latency_seconds_bucket{le=\"+Inf\"} 0\n"})
    EXPECT_NE(answer.find(line), std::string::npos) << line << " not in\n" << answer;
  EXPECT_EQ(Fetch(page, "POST /metrics HTTP/1.1\r\n\r\n").rfind("HTTP/1.0 405", 0), 0u);

  relay.Signal(SIGTERM);
  client.RunUntil([] { return false; }, 0.3);
  // Exit code 0 means the relay handled SIGTERM and ended by itself.
  EXPECT_EQ(relay.Wait(5), 0) << relay.Output();
  EXPECT_EQ(Fetch(page, "GET / HTTP/1.0\r\n\r\n"), "");
}

}  // namespace
}  // namespace net

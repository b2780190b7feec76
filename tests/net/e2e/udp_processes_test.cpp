/*
 * Runs the relay and the probe as real child processes and judges them by their exit codes and by
 * what they print. A relay meant to stay up listens on port 0, so the system picks a free port and
 * the test reads it back from the "listening on" line. That line is also the sign that the relay
 * can be dialled, so the tests wait for it before they start a probe or a second relay.
 */
#include <gtest/gtest.h>

#include <utility>

#include "tests/support/child_process.h"

namespace {

using e2e::Child;

TEST(EndToEnd, PropertyWriteAndRemoteCallCrossTheRealRelayOverUdp) {
  Child relay({RELAY_PATH, "--listen", "127.0.0.1:0", "--stats-interval", "0"});
  ASSERT_TRUE(relay.Started());
  const std::string ready = relay.WaitForLine("listening on", 5);
  ASSERT_FALSE(ready.empty()) << relay.Output();
  const std::string address = ready.substr(ready.rfind(' ') + 1);

  // A creates the room (so it is the master client and may write room properties), then B joins.
  Child a({PROBE_PATH, "--relay", address, "--name", "A", "--timeout", "20", "join", "E2E", "wait-players", "2",
           "set-room", "Score=i:7", "rpc", "Hello", "s:hi", "i:3", "expect-rpc", "Reply@B"});
  // B must not start before A is in the room, or B might create it and be the master client, and
  // A's room property would be refused.
  ASSERT_FALSE(a.WaitForLine("step join done", 10).empty()) << a.Output();
  Child b({PROBE_PATH, "--relay", address, "--name", "B", "--timeout", "20", "join", "E2E", "expect-room", "Score=i:7",
           "expect-rpc", "Hello@A", "rpc", "Reply"});
  EXPECT_EQ(b.Wait(), 0) << b.Output();
  EXPECT_EQ(a.Wait(), 0) << a.Output();
  EXPECT_NE(b.Output().find("rpc Hello from A"), std::string::npos) << b.Output();

  relay.Signal(SIGTERM);
  EXPECT_EQ(relay.Wait(), 0);
  EXPECT_NE(relay.Output().find("room \"E2E\" created"), std::string::npos) << relay.Output();
  EXPECT_NE(relay.Output().find("stopping on SIGTERM"), std::string::npos) << relay.Output();
}

TEST(EndToEnd, RelayExplainsItsOptionsAndRefusesBadOnes) {
  Child help({RELAY_PATH, "--help"});
  EXPECT_EQ(help.Wait(), 0);
  EXPECT_NE(help.Output().find("--listen HOST:PORT"), std::string::npos);
  EXPECT_NE(help.Output().find("--step-interval S"), std::string::npos);
  const std::pair<const char*, const char*> refusals[] = {
      {"--listen", "nonsense"}, {"--step-interval", "5"}, {"--step-interval", "-1"}};
  for (const auto& [option, value] : refusals) {
    Child refused({RELAY_PATH, option, value});
    // Exit code 2 marks a bad option, unlike the 1 expected below from a relay that cannot open
    // its socket.
    EXPECT_EQ(refused.Wait(), 2) << option << " " << value;
  }
}

// A relay that cannot open its socket says why and exits; it never crashes.
TEST(EndToEnd, RelayThatCannotListenSaysWhyAndExits) {
  Child first({RELAY_PATH, "--listen", "127.0.0.1:0", "--stats-interval", "0"});
  const std::string ready = first.WaitForLine("listening on", 5);
  ASSERT_FALSE(ready.empty()) << first.Output();
  const std::string taken = ready.substr(ready.rfind(' ') + 1);
  struct Case {
    std::string address, says;
  };
  const Case cases[] = {
      {taken, "skarnhold-relay: cannot open UDP socket on " + taken},
      {"no such host name.invalid:27960", "skarnhold-relay: cannot resolve no such host name.invalid"},
  };
  for (const Case& c : cases) {
    Child second({RELAY_PATH, "--listen", c.address, "--stats-interval", "0"});
    EXPECT_EQ(second.Wait(5), 1) << c.address << ": " << second.Output();
    EXPECT_NE(second.Output().find(c.says), std::string::npos) << second.Output();
    EXPECT_EQ(second.Output().find("listening on"), std::string::npos) << second.Output();
  }
  // The first relay has to live until here: its open socket is what makes the taken address fail.
  first.Signal(SIGTERM);
  EXPECT_EQ(first.Wait(5), 0) << first.Output();
}

}  // namespace

// Untrusted input: malformed and oversized messages, floods, silent connections and slot
// exhaustion cost the sender its connection and nobody else anything.
#include <gtest/gtest.h>

#include <optional>

#include "net/protocol/limits.h"
#include "net/testing/loopback_rig.h"
#include "net/testing/raw_peer.h"

namespace net {
namespace {

using testing::CoreClient;
using testing::LoopbackRig;
using testing::RawPeer;

// Drives a relay and its clients inside one loopback rig and checks how it treats peers that break
// the rules. Raw peers send hand-built bytes or stay silent, while ordinary clients either flood
// the relay or show that service goes on. Outcomes are read from the peer's own close state, from
// the relay's log and counters, and from the events the clients received. A raw peer's state is
// brought up to date by Poll, so each check on one follows a poll: RunWith polls one peer after
// every step, while tests that use the rig's Run poll by hand.
template <class F>
void RunWith(LoopbackRig& rig, RawPeer& raw, double seconds, F each) {
  for (double t = 0; t < seconds; t += 0.01) {
    each();
    rig.Step();
    raw.Poll();
  }
}

TEST(HostileInput, BadMessagesCloseOnlyTheirConnectionWithALoggedReason) {
  // The logged text is matched as a fragment, so it may be shorter than the full line. The hello
  // flag decides whether the peer is welcomed before its bytes go out, and so whether a written
  // closing message is expected as well as the reason code.
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    Channel channel;
    const char* logged;
    bool hello;
    CloseReason reason;
  };
  // Serves two cases with different outcomes: after a hello it is refused as a second one,
  // whatever its version, and as the first message it is refused for its version.
  std::vector<std::uint8_t> otherProtocol;
  ASSERT_TRUE(Encode(ClientMessage(msg::Hello{.protocol = limits::kProtocolVersion + 1,
                                              .gameVersion = "v9.0",
                                              .region = "",
                                              .playerName = "future",
                                              .backgroundTimeout = 0}),
                     otherProtocol));
  // Well-formed, but of the kind the relay sends to clients, with a sender already filled in. A
  // client's connection must not accept it.
  std::vector<std::uint8_t> forged;
  ASSERT_TRUE(Encode(
      RelayMessage(msg::RpcCall{.sender = 1, .viewId = 100, .method = "KillPlayer", .args = {}, .serverTime = 0}),
      forged));
  // The samples differ in their last bytes. After the type and eight bytes comes a count: 1
  // followed by 0xEE names an unknown value type, while 0 followed by another byte leaves one byte
  // over. The reliable-channel case drops that extra byte, so the channel is its only fault.
  const Case cases[] = {
      {"garbage",
       {0xFF, 0x00, 0x13},
       Channel::Reliable,
       "malformed message: unknown message type",
       true,
       CloseReason::MalformedMessage},
      {"truncated",
       {static_cast<std::uint8_t>(MsgType::Rpc), 100, 0},
       Channel::Reliable,
       "malformed message: truncated",
       true,
       CloseReason::MalformedMessage},
      {"forged relay message", forged, Channel::Reliable, "malformed message", true, CloseReason::MalformedMessage},
      {"oversized", std::vector<std::uint8_t>(limits::kMaxMessageBytes + 1, 1), Channel::Reliable, "oversized message",
       true, CloseReason::MalformedMessage},
      {"oversized sample", std::vector<std::uint8_t>(limits::kMaxStateBytes + 1, 11), Channel::Unreliable, "oversized",
       true, CloseReason::MalformedMessage},
      {"malformed sample",
       {static_cast<std::uint8_t>(MsgType::State), 1, 0, 0, 0, 1, 0, 0, 0, 1, 0xEE},
       Channel::Unreliable,
       "malformed message: unknown value type",
       true,
       CloseReason::MalformedMessage},
      {"sample with trailing bytes",
       {static_cast<std::uint8_t>(MsgType::State), 1, 0, 0, 0, 1, 0, 0, 0, 0, 0},
       Channel::Unreliable,
       "malformed message: 1 trailing bytes",
       true,
       CloseReason::MalformedMessage},
      {"sample on the reliable channel",
       {static_cast<std::uint8_t>(MsgType::State), 1, 0, 0, 0, 1, 0, 0, 0, 0},
       Channel::Reliable,
       "wrong channel",
       true,
       CloseReason::UnexpectedMessage},
      {"second hello", otherProtocol, Channel::Reliable, "second hello", true, CloseReason::UnexpectedMessage},
      {"anything before hello",
       {static_cast<std::uint8_t>(MsgType::Leave)},
       Channel::Reliable,
       "expected hello",
       false,
       CloseReason::UnexpectedMessage},
      {"another protocol", otherProtocol, Channel::Reliable, "not spoken", false, CloseReason::VersionMismatch},
  };
  // A new rig for each case keeps one case's log lines and connection count from satisfying the
  // next one's checks.
  for (const Case& k : cases) {
    LoopbackRig rig;
    auto& a = rig.AddClientInRoom("A", "R");
    auto& b = rig.AddClientInRoom("B", "R");
    RawPeer raw(rig);
    // The connection needs time to open before the hello, and the hello time to arrive before the
    // bytes under test.
    RunWith(rig, raw, 0.1, [] {});
    if (k.hello) raw.Hello();
    RunWith(rig, raw, 0.1, [] {});
    raw.SendBytes(k.bytes, k.channel);
    RunWith(rig, raw, 0.2, [] {});
    EXPECT_TRUE(raw.closed) << k.name;
    EXPECT_TRUE(rig.RelayLogged(k.logged)) << k.name;
    // The code reaches the peer in the disconnect; a welcomed one also reads it with the text.
    EXPECT_EQ(raw.closedFor, k.reason) << k.name;
    if (k.hello) {
      // Must be an ASSERT, because the next lines dereference the closing message.
      ASSERT_TRUE(raw.closing) << k.name;
      EXPECT_EQ(raw.closing->reason, k.reason) << k.name;
      EXPECT_NE(raw.closing->text.find(k.logged), std::string::npos) << k.name << ": " << raw.closing->text;
    } else {
      EXPECT_EQ(raw.receivedBytes, 0u) << k.name;  // a stranger is never answered in words
    }
    // The room goes on.
    ASSERT_TRUE(a->Rpc(100, "Still", RpcTarget::Others, {})) << k.name;
    rig.Run(0.1);
    // A calls the others only, so B must hear the call exactly once; the two connections left are
    // A's and B's.
    EXPECT_EQ(b.Of<ev::RpcReceived>().size(), 1u) << k.name;
    EXPECT_EQ(rig.GetRelay().Stats().connections, 2u) << k.name;
  }
}

TEST(HostileInput, FloodingIsLimitedPerConnection) {
  RelayOptions options;
  options.messagesPerSecond = 50;
  options.messageBurst = 100;
  LoopbackRig rig(1, options);
  auto& a = rig.AddClientInRoom("A", "R");
  const std::int32_t obj = a->Instantiate("Soldier", {}, {}, 0, {});
  auto& b = rig.AddClientInRoom("B", "R");
  rig.Run(0.5);
  // Unreliable samples over the limit are dropped, and the connection stays.
  for (int i = 0; i < 400; ++i) a->SendState(obj, {Value(i)});
  // The 400 samples go out with no step between them. A burst of 100 plus 0.3 s at 50 a second
  // lets about 115 through and drops about 285, so the bounds of 150 and 250 leave some slack.
  rig.Run(0.3);
  EXPECT_TRUE(a->IsConnected());
  EXPECT_LT(b.Of<ev::StateReceived>().size(), 150u);
  EXPECT_GT(rig.GetRelay().Stats().droppedSamples, 250u);
  // A flood of reliable messages closes the connection.
  for (int i = 0; i < 400; ++i) a->Rpc(100, "Spam", RpcTarget::Others, {});
  rig.Run(0.5);
  EXPECT_FALSE(a->IsConnected());
  EXPECT_TRUE(rig.RelayLogged("closed: flooding"));
  EXPECT_NE(a.Of<ev::Disconnected>().at(0).cause.find("flooding"), std::string::npos);
  EXPECT_EQ(a.Of<ev::Disconnected>().at(0).reason, CloseReason::Flooding);
  EXPECT_TRUE(b->InRoom());
}

TEST(HostileInput, SilentConnectionsAreDroppedAndSlotsAreBounded) {
  RelayOptions options;
  options.maxConnections = 3;
  options.handshakeTimeout = 1.0;
  options.idleTimeout = 2.0;
  LoopbackRig rig(1, options);
  std::vector<std::unique_ptr<RawPeer>> silent;
  for (int i = 0; i < 5; ++i) silent.push_back(std::make_unique<RawPeer>(rig));
  rig.Run(0.1);
  EXPECT_EQ(rig.GetRelay().Stats().connections, 3u);  // the rest were refused
  for (auto& s : silent) s->Poll();
  EXPECT_EQ(std::count_if(silent.begin(), silent.end(),
                          [](auto& s) { return s->closed && s->closedFor == CloseReason::RelayFull; }),
            2);
  // With the 0.1 s already run this makes 1.3 s, past the handshake limit of 1.0.
  rig.Run(1.2);
  EXPECT_EQ(rig.GetRelay().Stats().connections, 0u);  // none sent a hello in time
  // The two peers refused for lack of a slot are not in this count.
  EXPECT_EQ(rig.GetRelay().Stats().handshakesDropped, 3u);  // counted, not logged one by one
  for (auto& s : silent) {
    s->Poll();
    EXPECT_EQ(s->receivedBytes, 0u);  // nothing was ever answered
  }
  EXPECT_EQ(std::count_if(silent.begin(), silent.end(),
                          [](auto& s) { return s->closedFor == CloseReason::HandshakeTimeout; }),
            3);

  // After the handshake, a client that stops answering is dropped; a backgrounded one is kept
  // for its background time-out.
  RawPeer quiet(rig), away(rig);
  rig.Run(0.1);
  quiet.Hello();
  away.Send(msg::Hello{.protocol = limits::kProtocolVersion,
                       .gameVersion = "v1.0",
                       .region = "",
                       .playerName = "away",
                       .backgroundTimeout = 45});
  // The hello has to be handled before the next message, since anything else sent first closes the
  // connection.
  rig.Run(0.1);
  away.Send(msg::Background{.background = true});
  // Longer than the idle limit of 2 s but far short of the 45 s that the other peer asked for, so
  // just one of the two is dropped.
  rig.Run(3.0);
  quiet.Poll();
  away.Poll();
  EXPECT_TRUE(quiet.closed);
  EXPECT_EQ(quiet.closedFor, CloseReason::Timeout);
  EXPECT_FALSE(away.closed);
  // Together with the 3 s before, 46 s have passed since the peer went to the background, just
  // over its 45.
  rig.Run(43.0);
  away.Poll();
  EXPECT_TRUE(away.closed);
  EXPECT_TRUE(rig.RelayLogged("closed: timed out"));
}

TEST(HostileInput, SilentConnectionsBeyondTheBoundMakeRoomForANewcomer) {
  RelayOptions options;
  options.maxHandshakes = 3;
  // Far longer than the test runs, so the drops counted below come from the bound and not from the
  // time-out.
  options.handshakeTimeout = 10;
  LoopbackRig rig(1, options);
  std::vector<std::unique_ptr<RawPeer>> silent;
  // A burst is let in beyond the bound: none has waited long enough to give way.
  for (int i = 0; i < 4; ++i) silent.push_back(std::make_unique<RawPeer>(rig));
  rig.Run(0.02);
  EXPECT_EQ(rig.GetRelay().Stats().connections, 4u);
  // Lets the first four wait long enough to be dropped when later connections arrive.
  rig.Run(0.3);
  for (int i = 0; i < 2; ++i) {
    silent.push_back(std::make_unique<RawPeer>(rig));
    rig.Run(0.3);
  }
  CoreClient& newcomer = rig.AddConnectedClient("new");
  EXPECT_TRUE(newcomer->IsConnected());
  for (auto& s : silent) s->Poll();
  // The oldest silent ones went first, each once it had waited.
  const std::vector<bool> closed = {silent[0]->closed, silent[1]->closed, silent[2]->closed,
                                    silent[3]->closed, silent[4]->closed, silent[5]->closed};
  EXPECT_EQ(closed, (std::vector<bool>{true, true, true, true, false, false}));
  // Six silent peers and the newcomer make seven connections; getting back to three costs the four
  // oldest.
  EXPECT_EQ(rig.GetRelay().Stats().handshakesDropped, 4u);
  EXPECT_EQ(rig.GetRelay().Stats().connections, 3u);
}

TEST(HostileInput, HelloIsNeverAnsweredWithMoreThanItCarried) {
  LoopbackRig rig;
  RawPeer raw(rig);
  rig.Run(0.1);
  std::vector<std::uint8_t> hello;
  ASSERT_TRUE(Encode(ClientMessage(msg::Hello{.protocol = limits::kProtocolVersion,
                                              .gameVersion = "v1.0",
                                              .region = "",
                                              .playerName = "",
                                              .backgroundTimeout = 0}),
                     hello));
  std::vector<std::uint8_t> shortHello(hello.begin(), hello.end());
  // A hello without its padding is refused without a word.
  shortHello = {static_cast<std::uint8_t>(MsgType::Hello), 1, 0, 4, 'v', '1', '.', '0', 0, 0, 0, 0, 0, 0, 0};
  // The fields end after 15 bytes with no padding behind them, so the length alone is the ground
  // for refusal.
  raw.SendBytes(shortHello);
  RunWith(rig, raw, 0.2, [] {});
  EXPECT_TRUE(raw.closed);
  // The close still reaches the peer, but no message bytes come with it.
  EXPECT_EQ(raw.receivedBytes, 0u);
  EXPECT_TRUE(rig.RelayLogged("short hello"));
}

}  // namespace
}  // namespace net

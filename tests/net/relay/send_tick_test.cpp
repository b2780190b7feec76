// The send tick: the samples due to one client within a tick go out packed in one datagram to
// clients that read packed samples, and one by one to older clients and with the tick off.
#include <gtest/gtest.h>

#include "net/testing/loopback_rig.h"
#include "net/testing/raw_peer.h"

namespace net {
namespace {

using testing::LoopbackRig;
using testing::RawPeer;

// Checks how the relay carries one player's state samples to a peer that reads raw datagrams, and
// the batch format they travel in. RawInRoom brings such a peer into room R under a chosen
// protocol version, and Datagrams gathers the unreliable payloads it receives, so the tests can
// count datagrams as well as samples. Take appends and does not empty the peer's event list, so
// the exact counts rely on Poll leaving just the new events there. The last test needs no relay:
// it builds a batch by hand, damages copies of it and fills one to its bound.
struct Datagrams {
  std::vector<std::vector<std::uint8_t>> unreliable;
  void Take(RawPeer& p) {
    p.Poll();
    for (const TransportEvent& e : p.events)
      if (e.kind == TransportEvent::Kind::Received && e.channel == Channel::Unreliable) unreliable.push_back(e.data);
  }
};

// Joins in two round trips, hello and then join, with a short run after each so the relay has
// handled one before the next is sent. It does not check that the join worked. Callers add client
// A first, so A creates R and holds actor number 1.
std::unique_ptr<RawPeer> RawInRoom(LoopbackRig& rig, std::uint16_t protocol) {
  auto raw = std::make_unique<RawPeer>(rig);
  rig.Run(0.05);
  raw->Hello(protocol);
  rig.Run(0.05);
  raw->Send(msg::JoinOrCreate{.roomName = "R", .options = {}, .playerProperties = {}});
  rig.Run(0.05);
  return raw;
}

TEST(SendTick, PacksASamplesTickForNewClientsAndSendsOneByOneToOldOnesOrWithTheTickOff) {
  for (const double tick : {0.015, 0.0}) {
    SCOPED_TRACE(tick);
    RelayOptions options;
    options.sendTick = tick;
    LoopbackRig rig(1, options);
    auto& master = rig.AddClientInRoom("A", "R");
    auto& reader = rig.AddClientInRoom("B", "R");
    auto old = RawInRoom(rig, 2);
    auto raw = RawInRoom(rig, limits::kProtocolVersion);
    Datagrams toOld, toRaw;
    // Drops what joining brought, so that the counts below cover the samples alone.
    toOld.Take(*old);
    toRaw.Take(*raw);
    toOld.unreliable.clear();
    toRaw.unreliable.clear();

    // All five go out before the rig steps, so they fall due within one tick.
    for (std::int32_t view = 1; view <= 5; ++view) ASSERT_TRUE(master->SendState(view, {Value(view)}));
    for (int i = 0; i < 10; ++i) {
      rig.Step();
      toOld.Take(*old);
      toRaw.Take(*raw);
    }
    ASSERT_EQ(reader.Of<ev::StateReceived>().size(), 5u);
    EXPECT_EQ(reader.Of<ev::StateReceived>().back().viewId, 5);
    ASSERT_EQ(toOld.unreliable.size(), 5u);
    for (const auto& d : toOld.unreliable) EXPECT_EQ(PeekType(d), static_cast<std::uint8_t>(MsgType::StateSample));

    // These spans point into the datagrams held by toRaw, which must stay unchanged while samples
    // is in use.
    std::vector<std::span<const std::uint8_t>> samples;
    if (tick > 0) {
      ASSERT_EQ(toRaw.unreliable.size(), 1u);
      ASSERT_EQ(ReadStateBatch(toRaw.unreliable[0], samples), "");
    } else {
      ASSERT_EQ(toRaw.unreliable.size(), 5u);
      for (const auto& d : toRaw.unreliable) samples.emplace_back(d);
    }
    ASSERT_EQ(samples.size(), 5u);
    // Packing keeps the sending order: sample 0 carries view 1, sample 4 carries view 5.
    for (std::size_t i = 0; i < samples.size(); ++i) {
      auto decoded = DecodeRelayMessage(samples[i]);
      ASSERT_TRUE(decoded.message) << decoded.error;
      const auto& s = std::get<msg::StateSample>(*decoded.message);
      EXPECT_EQ(s.sender, 1);
      EXPECT_EQ(s.viewId, static_cast<std::int32_t>(i + 1));
    }
    // Counts samples, not datagrams: 5 samples to 3 receivers give 15 with the tick on or off.
    EXPECT_EQ(rig.GetRelay().Stats().samplesOut, 15u);
  }
}

TEST(SendTick, AFullBatchGoesAtOnceAndTheRestFollowsAtTheTick) {
  RelayOptions options;
  options.sendTick = 0.05;
  LoopbackRig rig(1, options);
  auto& master = rig.AddClientInRoom("A", "R");
  auto raw = RawInRoom(rig, limits::kProtocolVersion);
  Datagrams got;
  got.Take(*raw);
  got.unreliable.clear();
  // 20 samples of about 100 bytes: more than one datagram holds.
  const Value payload(std::string(90, 'x'));
  for (std::int32_t view = 1; view <= 20; ++view) ASSERT_TRUE(master->SendState(view, {payload}));
  // The two steps must stay within the 0.05 s tick; otherwise the remainder would be out too and
  // early would reach 20.
  rig.Step();
  got.Take(*raw);
  rig.Step();
  got.Take(*raw);
  ASSERT_FALSE(got.unreliable.empty()) << "a full batch waits for the tick";
  std::size_t early = 0;
  std::vector<std::span<const std::uint8_t>> samples;
  for (const auto& d : got.unreliable) {
    EXPECT_LE(d.size(), limits::kMaxStateBatchBytes);
    ASSERT_EQ(ReadStateBatch(d, samples), "");
    early += samples.size();
  }
  EXPECT_LT(early, 20u);
  rig.Run(0.1);
  got.Take(*raw);
  // got still holds the early datagrams, so this loop counts early and late ones together. Exactly
  // 20 means nothing was lost or sent twice at the split.
  std::size_t all = 0;
  for (const auto& d : got.unreliable) {
    ASSERT_EQ(ReadStateBatch(d, samples), "");
    all += samples.size();
  }
  EXPECT_EQ(all, 20u);
}

TEST(SendTick, AMalformedBatchIsRefusedWithACause) {
  std::vector<std::uint8_t> sample;
  StateView view;
  std::vector<std::uint8_t> state;
  ASSERT_TRUE(Encode(ClientMessage(msg::State{.viewId = 1001, .sequence = 1, .values = {Value(1)}}), state));
  ASSERT_EQ(ReadStateInPlace(state, view), "");
  WriteStateSample(1, view, 1000.0, sample);
  std::vector<std::uint8_t> good;
  BeginStateBatch(good);
  ASSERT_TRUE(AppendToStateBatch(good, sample));
  ASSERT_TRUE(AppendToStateBatch(good, sample));
  std::vector<std::span<const std::uint8_t>> out;
  ASSERT_EQ(ReadStateBatch(good, out), "");
  ASSERT_EQ(out.size(), 2u);

  // Each case damages its own copy of the good batch, so one change alone explains the refusal.
  auto with = [&](auto change) {
    std::vector<std::uint8_t> b = good;
    change(b);
    return b;
  };
  // The edits rely on the layout: byte 1 is the sample count, bytes 2 and 3 the first sample's
  // length, and byte 4 that sample's message type. Raising the count from 2 to 3 promises a sample
  // that is not there; lowering it to 1 leaves one unaccounted for.
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"cut short", with([](auto& b) { b.pop_back(); })},
      {"trailing byte", with([](auto& b) { b.push_back(0); })},
      {"count above what it holds", with([](auto& b) { ++b[1]; })},
      {"count below what it holds", with([](auto& b) { --b[1]; })},
      {"another message inside", with([](auto& b) { b[4] = static_cast<std::uint8_t>(MsgType::RpcCall); })},
      {"empty", with([](auto& b) { b.resize(2), b[1] = 0; })},
      {"over the bound", with([](auto& b) { b.resize(limits::kMaxStateBatchBytes + 1); })},
  };
  for (const auto& c : cases) EXPECT_NE(ReadStateBatch(c.bytes, out), "") << c.name;

  // A batch never passes its bound.
  std::vector<std::uint8_t> full;
  BeginStateBatch(full);
  std::size_t n = 0;
  while (AppendToStateBatch(full, sample)) ++n;
  EXPECT_LE(full.size(), limits::kMaxStateBatchBytes);
  EXPECT_EQ(StateBatchCount(full), n);
  // One more sample with its 2-byte length would have passed the bound, so the append was not
  // refused too early.
  EXPECT_GT(full.size() + sample.size() + 2, limits::kMaxStateBatchBytes);
}

}  // namespace
}  // namespace net

// Networked objects, remote calls, pause and resume, and the state stream.
#include <gtest/gtest.h>

#include "net/testing/loopback_rig.h"

namespace net {
namespace {

using testing::CoreClient;
using testing::LoopbackRig;

// A relay that sends each sample at once, for tests of their order among other messages.
RelayOptions NoSendTick() {
  RelayOptions o;
  o.sendTick = 0;
  return o;
}

std::int32_t IntOf(const Value& v) {
  const std::int32_t* i = v.As<std::int32_t>();
  return i ? *i : -1;
}

TEST(Calls, CarryTheRelayStampedSenderAndRunLocallyForAll) {
  LoopbackRig rig;
  auto& a = rig.AddClientInRoom("A", "R");
  auto& b = rig.AddClientInRoom("B", "R");
  auto& c = rig.AddClientInRoom("C", "R");
  // B claims, in the arguments, to be actor 3; the relay stamps who really sent it.
  ASSERT_TRUE(b->Rpc(100, "DamageRemote", RpcTarget::All, {Value(std::vector<std::int32_t>{1, 0, 2}), Value(3)}));
  auto local = b.Of<ev::RpcReceived>();
  ASSERT_EQ(local.size(), 1u);  // at once, before the network
  EXPECT_EQ(local[0].sender, 2);
  ASSERT_TRUE(c->Rpc(100, "FireRemoteRPC", RpcTarget::Others, {}));
  EXPECT_TRUE(c.Of<ev::RpcReceived>().empty());
  rig.Run(0.2);
  for (CoreClient* p : {&a, &c}) {
    auto calls = p->Of<ev::RpcReceived>();
    ASSERT_GE(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "DamageRemote");
    EXPECT_EQ(calls[0].sender, 2);
    EXPECT_EQ(calls[0].args[1], Value(3));
  }
  EXPECT_EQ(a.Of<ev::RpcReceived>().size(), 2u);
  EXPECT_EQ(b.Of<ev::RpcReceived>().size(), 2u);
  EXPECT_EQ(c.Of<ev::RpcReceived>().size(), 1u);  // "to the others" skips the sender
  EXPECT_EQ(a.Of<ev::RpcReceived>()[1].sender, 3);
  // Calls on an object nobody knows are refused on the spot.
  EXPECT_FALSE(a->Rpc(5001, "X", RpcTarget::All, {}));
}

TEST(Objects, LateJoinerGetsBufferedCreationsAndCallsAndLeaverIsCleanedUp) {
  LoopbackRig rig;
  auto& a = rig.AddClientInRoom("A", "R");
  auto& b = rig.AddClientInRoom("B", "R");
  const std::int32_t soldier = b->Instantiate("Soldier", Vec3{1, 2, 3}, Quat{}, 0, {Value(7)});
  EXPECT_EQ(soldier, 2001);
  const std::int32_t crate = a->Instantiate("Crate", Vec3{}, Quat{}, 0, {});
  EXPECT_EQ(crate, 1001);
  ASSERT_TRUE(b->Rpc(soldier, "SetColour", RpcTarget::All, {Value(2)}, true));
  ASSERT_TRUE(a->Rpc(100, "PostActivityRemote", RpcTarget::All, {Value("x")}, true));
  ASSERT_TRUE(b->Rpc(soldier, "NotKept", RpcTarget::All, {}));
  rig.Run(0.2);
  // Each side hears of the other's object only: the creator makes its own copy.
  ASSERT_EQ(a.Of<ev::ObjectCreated>().size(), 1u);
  EXPECT_EQ(a.Of<ev::ObjectCreated>()[0].viewId, soldier);
  ASSERT_EQ(b.Of<ev::ObjectCreated>().size(), 1u);
  EXPECT_EQ(b.Of<ev::ObjectCreated>()[0].viewId, crate);

  auto& late = rig.AddClientInRoom("Late", "R");
  rig.Run(0.2);
  auto created = late.Of<ev::ObjectCreated>();
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(created[0].viewId, soldier);
  EXPECT_EQ(created[0].owner, 2);
  EXPECT_EQ(created[0].templateName, "Soldier");
  EXPECT_EQ(created[0].position, (Vec3{1, 2, 3}));
  EXPECT_EQ(created[0].data, ValueList{Value(7)});
  auto calls = late.Of<ev::RpcReceived>();
  ASSERT_EQ(calls.size(), 2u);  // buffered ones only, in the order they were sent
  EXPECT_EQ(calls[0].method, "SetColour");
  EXPECT_EQ(calls[1].method, "PostActivityRemote");

  // B leaves: its soldier and its buffered call go, on every peer and for later joiners.
  b->Leave();
  rig.Run(0.2);
  for (CoreClient* p : {&a, &late}) {
    auto destroyed = p->Of<ev::ObjectDestroyed>();
    ASSERT_EQ(destroyed.size(), 1u);
    EXPECT_EQ(destroyed[0].viewId, soldier);
    EXPECT_EQ((*p)->FindObject(soldier), nullptr);
  }
  auto& later = rig.AddClientInRoom("Later", "R");
  rig.Run(0.2);
  ASSERT_EQ(later.Of<ev::ObjectCreated>().size(), 1u);
  EXPECT_EQ(later.Of<ev::ObjectCreated>()[0].viewId, crate);
  ASSERT_EQ(later.Of<ev::RpcReceived>().size(), 1u);
  EXPECT_EQ(later.Of<ev::RpcReceived>()[0].method, "PostActivityRemote");
}

TEST(Objects, DestroyedByOwnerOrMasterOnly) {
  LoopbackRig rig;
  auto& a = rig.AddClientInRoom("A", "R");
  auto& b = rig.AddClientInRoom("B", "R");
  auto& c = rig.AddClientInRoom("C", "R");
  const std::int32_t bs = b->Instantiate("Soldier", {}, {}, 0, {});
  const std::int32_t cs = c->Instantiate("Soldier", {}, {}, 0, {});
  rig.Run(0.2);
  EXPECT_FALSE(c->Destroy(bs));  // not the owner, not the master
  EXPECT_TRUE(a->Destroy(bs));  // the master may
  EXPECT_TRUE(c->Destroy(cs));  // the owner may
  rig.Run(0.2);
  EXPECT_EQ(b.Of<ev::ObjectDestroyed>().size(), 2u);
  EXPECT_EQ(b->FindObject(bs), nullptr);
  EXPECT_EQ(b->FindObject(cs), nullptr);
}

TEST(Pause, WhatArrivesWhilePausedIsDispatchedInOrderOnResume) {
  LoopbackRig rig;
  auto& a = rig.AddClientInRoom("A", "R");
  auto& b = rig.AddConnectedClient("B");
  // B pauses inside its joined notification, as the game does before loading the map.
  b.onEvent = [&](const ClientEvent& e) {
    if (std::holds_alternative<ev::JoinedRoom>(e)) b->Pause();
  };
  const std::int32_t obj = a->Instantiate("Soldier", {}, {}, 0, {});
  a->Rpc(obj, "First", RpcTarget::All, {}, true);
  b->JoinOrCreate("R", {});
  rig.Run(0.2);
  a->SetRoomProperties(Table{{"GameStatus", 0}});
  a->Rpc(100, "Second", RpcTarget::Others, {});
  rig.Run(0.5);
  ASSERT_TRUE(b->InRoom());
  EXPECT_TRUE(b.Of<ev::ObjectCreated>().empty());
  EXPECT_TRUE(b.Of<ev::RpcReceived>().empty());
  EXPECT_FALSE(b.Room().properties.Contains("GameStatus"));  // not applied while paused
  b.Events().clear();
  b->Resume();
  rig.Step();
  std::vector<std::string> order;
  for (const ClientEvent& e : b.Events()) {
    if (auto* c = std::get_if<ev::ObjectCreated>(&e)) order.push_back("create " + c->templateName);
    if (auto* r = std::get_if<ev::RpcReceived>(&e)) order.push_back("call " + r->method);
    if (std::holds_alternative<ev::RoomPropertiesChanged>(e)) order.push_back("room properties");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"create Soldier", "call First", "room properties", "call Second"}));
}

// What a paused client was told, in order: samples by their value, calls by their method.
std::vector<std::string> Told(CoreClient& c) {
  std::vector<std::string> told;
  for (const ClientEvent& e : c.Events()) {
    if (auto* s = std::get_if<ev::StateReceived>(&e)) told.push_back("sample " + std::to_string(IntOf(s->values[0])));
    if (auto* r = std::get_if<ev::RpcReceived>(&e)) told.push_back("call " + r->method);
  }
  return told;
}

TEST(Pause, SamplesThatArriveWhilePausedWaitInOrderWithEverythingElse) {
  LoopbackRig rig(1, NoSendTick());
  auto& a = rig.AddClientInRoom("A", "R");
  auto& b = rig.AddClientInRoom("B", "R");
  const std::int32_t obj = a->Instantiate("Soldier", {}, {}, 0, {});
  rig.Run(0.1);
  b->Pause();
  b.Events().clear();
  for (int i = 1; i <= 4; ++i) {
    ASSERT_TRUE(a->SendState(obj, {Value(i)}));
    if (i == 2) {
      ASSERT_TRUE(a->Rpc(obj, "Between", RpcTarget::Others, {}));
    }
    rig.Run(0.05);
  }
  EXPECT_TRUE(Told(b).empty());
  b->Resume();
  rig.Step();
  EXPECT_EQ(Told(b), (std::vector<std::string>{"sample 1", "sample 2", "call Between", "sample 3", "sample 4"}));
}

TEST(Pause, WaitingSamplesAreBoundedByLosingTheOldestAndCallsAreNeverLost) {
  LoopbackRig rig(1, NoSendTick());
  auto& a = rig.AddClientInRoom("A", "R");
  auto& b = rig.AddClient();
  ClientSettings settings = rig.Settings("v1.0", "B");
  settings.maxWaitingSamples = 3;
  b->Connect(settings);
  ASSERT_TRUE(rig.RunUntil([&] { return b->IsConnected(); }));
  b->JoinOrCreate("R", {});
  ASSERT_TRUE(rig.RunUntil([&] { return b->InRoom(); }));
  const std::int32_t obj = a->Instantiate("Soldier", {}, {}, 0, {});
  rig.Run(0.1);
  b->Pause();
  b.Events().clear();
  for (int i = 1; i <= 10; ++i) {
    ASSERT_TRUE(a->SendState(obj, {Value(i)}));
    ASSERT_TRUE(a->Rpc(obj, "Call" + std::to_string(i), RpcTarget::Others, {}));
    rig.Run(0.05);
  }
  b->Resume();
  rig.Step();
  std::vector<std::string> expected;
  for (int i = 1; i <= 10; ++i) {
    if (i > 7) expected.push_back("sample " + std::to_string(i));
    expected.push_back("call Call" + std::to_string(i));
  }
  EXPECT_EQ(Told(b), expected);
}

TEST(StateStream, SceneObjectsStreamAfreshWhenTheMasterClientChanges) {
  LoopbackRig rig(1, NoSendTick());
  auto& a = rig.AddClientInRoom("A", "R");
  auto& b = rig.AddClientInRoom("B", "R");
  auto& c = rig.AddClientInRoom("C", "R");
  constexpr std::int32_t kScene = 7;  // owned by the room, streamed by its master client
  for (int i = 1; i <= 20; ++i) {
    ASSERT_TRUE(a->SendState(kScene, {Value(i)}));
    rig.Run(0.02);
  }
  EXPECT_FALSE(b->SendState(kScene, {Value(0)}));  // not the master yet
  a->Leave();
  ASSERT_TRUE(rig.RunUntil([&] { return b->IsMaster(); }));
  c.Events().clear();
  for (int i = 101; i <= 103; ++i) {
    ASSERT_TRUE(b->SendState(kScene, {Value(i)}));
    rig.Run(0.02);
  }
  // B's own sequence starts low; neither the relay nor C holds the old master's against it.
  EXPECT_EQ(Told(c), (std::vector<std::string>{"sample 101", "sample 102", "sample 103"}));
  for (const auto& s : c.Of<ev::StateReceived>()) EXPECT_EQ(s.sender, 2);
}

TEST(StateStream, SamplesAreStampedAndNeverReadOutOfOrderUnderLossAndReordering) {
  LoopbackRig rig(42);
  auto& a = rig.AddClientInRoom("A", "R");
  auto& b = rig.AddClientInRoom("B", "R");
  auto& c = rig.AddClientInRoom("C", "R");
  const std::int32_t obj = a->Instantiate("Soldier", {}, {}, 0, {});
  rig.Run(0.2);
  rig.Network().SetConditions({.latency = 0.04, .jitter = 0.03, .loss = 0.2, .reorder = 0.2});
  for (int i = 1; i <= 200; ++i) {
    ASSERT_TRUE(a->SendState(obj, {Value(i)}));
    rig.Run(0.05);  // 20 per second
  }
  rig.Run(0.5);
  EXPECT_FALSE(b->SendState(obj, {Value(0)}));  // only the owner streams
  for (CoreClient* p : {&b, &c}) {
    auto samples = p->Of<ev::StateReceived>();
    EXPECT_GT(samples.size(), 100u);
    EXPECT_LT(samples.size(), 180u);
    for (std::size_t i = 1; i < samples.size(); ++i) {
      EXPECT_GT(IntOf(samples[i].values[0]), IntOf(samples[i - 1].values[0]));
      EXPECT_GE(samples[i].serverTime, samples[i - 1].serverTime);
    }
    EXPECT_EQ(samples[0].sender, 1);
  }
}

}  // namespace
}  // namespace net

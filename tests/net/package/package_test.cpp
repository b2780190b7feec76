// The client package on engine peers: objects from templates, calls bound to component
// methods, the state stream, notifications to listeners, and pause/resume, with three peers.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "net/package/network_behaviour.h"
#include "net/package/network_identity.h"
#include "net/package/network_listener.h"
#include "net/testing/peer_rig.h"

namespace net {
namespace {

using testing::PeerRig;

// A networked component: two remote calls and a position streamed by its owner.
class Mover : public engine::Behaviour<Mover>, public NetworkBehaviour {
 public:
  std::string_view TypeName() const override { return "Mover"; }
  void RegisterRpcs(RpcTable& t) override {
    t.Add("Hit", this, &Mover::Hit);
    t.Add("Rename", this, &Mover::Rename);
  }
  bool StreamsState() const override { return true; }
  void OnSerializeState(StateStream& s, const MessageInfo& info) override {
    if (s.IsWriting()) {
      s.Send(GetTransform().Position());
      s.Send(++written);
    } else {
      engine::Vec3 p;
      int n = 0;
      if (s.Receive(p) && s.Receive(n)) {
        received.push_back(n);
        lastPosition = p;
        lastStamp = info.serverTime;
      }
    }
  }
  void Hit(std::vector<std::int32_t> values, int claimedAttacker, const MessageInfo& info) {
    // The game's own check: the claimed attacker must be the sender the relay vouches for.
    if (claimedAttacker != info.senderActor) return;
    hits.push_back({values.empty() ? -1 : values[0], info.senderActor});
  }
  void Rename(std::string name) { names.push_back(std::move(name)); }

  int written = 0;
  std::vector<int> received;
  engine::Vec3 lastPosition{0, 0, 0};
  double lastStamp = 0;
  std::vector<std::pair<int, int>> hits;  // (damage, sender)
  std::vector<std::string> names;
};

// Records the package's notifications; can pause on joining, as the connect menu does.
class Watcher : public engine::Behaviour<Watcher>, public NetworkListener {
 public:
  void OnJoinedRoom() override {
    lines.push_back("joined");
    if (pauseOnJoin) GetEngine().Get<NetworkClient>().PauseMessages();
  }
  void OnPlayerJoined(const Player& p) override { lines.push_back("player joined " + p.name); }
  void OnPlayerLeft(const Player& p) override { lines.push_back("player left " + p.name); }
  void OnMasterClientSwitched(const Player& p) override { lines.push_back("master " + p.name); }
  void OnRoomPropertiesChanged(const Table& t) override { lines.push_back("room " + Value(t).ToString()); }
  void OnPlayerPropertiesChanged(const Player& p, const Table& t) override {
    lines.push_back("player " + p.name + " " + Value(t).ToString());
  }
  void OnPropertyWriteRefused(const std::string& reason) override { lines.push_back("refused " + reason); }
  void OnLeftRoom() override { lines.push_back("left"); }
  bool Saw(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  std::vector<std::string> lines;
  bool pauseOnJoin = false;
};

// Templates of networked movers: a soldier, and the others the creation rules tell apart.
void RegisterSoldier(engine::Engine& e) {
  e.Types().Register<Mover>("Mover");
  for (const char* name : {"Soldier", "Controller", "Flag", "Crate"}) {
    engine::ObjectTemplate t;
    t.name = name;
    t.root.name = name;
    t.root.components.push_back(engine::ComponentSpec{
        .type = "NetworkIdentity", .enabled = true, .fields = engine::Data(engine::Data::Table{})});
    t.root.components.push_back(
        engine::ComponentSpec{.type = "Mover", .enabled = true, .fields = engine::Data(engine::Data::Table{})});
    e.Templates().Add(t);
  }
}

int LinesWith(engine::Engine& e, const std::string& text) {
  int n = 0;
  for (const auto& line : e.GetLog().Lines()) n += line.text.find(text) != std::string::npos ? 1 : 0;
  return n;
}

Watcher& AddWatcher(engine::Engine& e) {
  Watcher* w = e.CreateObject("Watcher")->AddComponent<Watcher>();
  e.Get<NetworkClient>().AddListener(w);
  return *w;
}

Mover* FindMover(engine::Engine& e, std::int32_t viewId) {
  NetworkIdentity* id = e.Get<NetworkClient>().FindIdentity(viewId);
  return id ? id->Object().GetComponent<Mover>() : nullptr;
}

struct Peers : ::testing::Test {
  PeerRig rig;
  engine::Engine* a = nullptr;
  engine::Engine* b = nullptr;
  engine::Engine* c = nullptr;
  void SetUp() override {
    a = &rig.AddPeer(RegisterSoldier);
    b = &rig.AddPeer(RegisterSoldier);
    c = &rig.AddPeer(RegisterSoldier);
  }
  void JoinAll() {
    rig.ConnectAndJoin(*a, "A", "R");
    rig.ConnectAndJoin(*b, "B", "R");
    rig.ConnectAndJoin(*c, "C", "R");
  }
};

TEST_F(Peers, NetworkedObjectsComeFromTemplatesEverywhereAndGoWithTheirOwner) {
  rig.ConnectAndJoin(*a, "A", "R");
  rig.ConnectAndJoin(*b, "B", "R");
  engine::GameObject* mine =
      PeerRig::Net(*b).Instantiate("Soldier", {1, 2, 3}, engine::Quat(1, 0, 0, 0), 0, {Value(42)});
  ASSERT_NE(mine, nullptr);
  const std::int32_t id = mine->GetComponent<NetworkIdentity>()->ViewId();
  EXPECT_EQ(id, 2001);
  EXPECT_TRUE(mine->GetComponent<NetworkIdentity>()->IsMine());
  EXPECT_EQ(PeerRig::Net(*b).Instantiate("NoSuchTemplate", {}, engine::Quat(1, 0, 0, 0)), nullptr);
  rig.Run(0.2);
  // The late joiner gets the buffered creation, with its creation data.
  rig.ConnectAndJoin(*c, "C", "R");
  rig.Run(0.2);
  for (engine::Engine* p : {a, c}) {
    NetworkIdentity* copy = PeerRig::Net(*p).FindIdentity(id);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->IsMine());
    EXPECT_EQ(copy->OwnerActor(), 2);
    EXPECT_EQ(copy->InstantiationData(), ValueList{Value(42)});
    EXPECT_EQ(copy->Object().GetTransform().Position(), engine::Vec3(1, 2, 3));
    EXPECT_NE(copy->Object().GetComponent<Mover>(), nullptr);
  }
  // B leaves: its soldier goes from every peer.
  EXPECT_TRUE(PeerRig::Net(*b).LeaveRoom());
  rig.Run(0.2);
  for (engine::Engine* p : {a, b, c}) EXPECT_EQ(PeerRig::Net(*p).FindIdentity(id), nullptr);
  EXPECT_EQ(a->FindObject("Soldier"), nullptr);
  EXPECT_EQ(c->FindObject("Soldier"), nullptr);
}

TEST_F(Peers, RemoteCallsReachComponentMethodsWithTheirSender) {
  JoinAll();
  NetworkIdentity* id =
      PeerRig::Net(*c).Instantiate("Soldier", {}, engine::Quat(1, 0, 0, 0))->GetComponent<NetworkIdentity>();
  rig.Run(0.2);
  // A hits C's soldier honestly; B claims to be A.
  NetworkIdentity* seenByA = PeerRig::Net(*a).FindIdentity(id->ViewId());
  NetworkIdentity* seenByB = PeerRig::Net(*b).FindIdentity(id->ViewId());
  ASSERT_NE(seenByA, nullptr);
  ASSERT_NE(seenByB, nullptr);
  ASSERT_TRUE(seenByA->Rpc("Hit", RpcTarget::All, std::vector<std::int32_t>{25, 1, 2}, 1));
  Mover* senderCopy = FindMover(*a, id->ViewId());
  ASSERT_NE(senderCopy, nullptr);
  EXPECT_EQ(senderCopy->hits.size(), 1u);  // the sender's copy at once
  ASSERT_TRUE(seenByB->Rpc("Hit", RpcTarget::All, std::vector<std::int32_t>{99, 1, 2}, 1));
  ASSERT_TRUE(seenByB->Rpc("Rename", RpcTarget::Others, 5));  // wrong argument type
  rig.Run(0.2);
  for (engine::Engine* p : {a, b, c}) {
    Mover* m = FindMover(*p, id->ViewId());
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->hits.size(), 1u);
    EXPECT_EQ(m->hits[0], std::make_pair(25, 1));
    EXPECT_TRUE(m->names.empty());
  }
  bool logged = false;
  for (const auto& line : c->GetLog().Lines()) logged |= line.text.find("\"Rename\"") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(Peers, TheOwnerStreamsStateAtTheSendRateAndOthersReadIt) {
  JoinAll();
  engine::GameObject* soldier = PeerRig::Net(*a).Instantiate("Soldier", {}, engine::Quat(1, 0, 0, 0));
  const std::int32_t id = soldier->GetComponent<NetworkIdentity>()->ViewId();
  rig.Run(0.2);
  soldier->GetTransform().SetPosition({5, 0, 7});
  Mover* onB = FindMover(*b, id);
  ASSERT_NE(onB, nullptr);
  onB->received.clear();
  rig.Run(2.0, 1.0 / 60);
  EXPECT_NEAR(static_cast<double>(onB->received.size()), 40.0, 2.0);  // 20 per second
  EXPECT_EQ(onB->lastPosition, engine::Vec3(5, 0, 7));
  EXPECT_NEAR(onB->lastStamp, rig.GetRelay().Now(), 0.2);
  Mover* onA = FindMover(*a, id);
  ASSERT_NE(onA, nullptr);
  EXPECT_EQ(onA->received.size(), 0u);  // the owner only writes
  PeerRig::Net(*a).SetSendRate(5);
  onB->received.clear();
  rig.Run(2.0, 1.0 / 60);
  EXPECT_NEAR(static_cast<double>(onB->received.size()), 10.0, 1.0);
}

TEST_F(Peers, ListenersHearEveryChangeAndDestroyedOnesAreSkipped) {
  Watcher& wa = AddWatcher(*a);
  Watcher& wc = AddWatcher(*c);
  Watcher& gone = AddWatcher(*b);
  JoinAll();
  a->Destroy(&gone.Object());
  rig.Run(0.1);
  EXPECT_TRUE(PeerRig::Net(*a).SetRoomProperties(Table{{"GameStatus", 1}}));
  EXPECT_TRUE(wa.Saw("room {GameStatus=i:1}"));  // the writer hears it at once
  EXPECT_TRUE(PeerRig::Net(*c).SetRoomProperties(Table{{"GameStatus", 2}}));  // not the master: refused
  EXPECT_TRUE(PeerRig::Net(*b).SetLocalPlayerProperties(Table{{"Team", 2}}));
  rig.Run(0.2);
  EXPECT_TRUE(wc.Saw("room {GameStatus=i:1}"));
  EXPECT_TRUE(wc.Saw("room {GameStatus=i:2}"));  // its own optimistic copy...
  EXPECT_TRUE(wc.Saw("refused only the master client writes room properties"));
  const RoomState* roomOfC = PeerRig::Net(*c).CurrentRoom();
  ASSERT_NE(roomOfC, nullptr);
  EXPECT_EQ(roomOfC->properties.GetInt("GameStatus"), 1);  // ...put back
  EXPECT_TRUE(wa.Saw("player B {Team=i:2}"));
  EXPECT_TRUE(wa.Saw("player joined B"));
  EXPECT_TRUE(PeerRig::Net(*a).LeaveRoom());
  rig.Run(0.2);
  EXPECT_TRUE(wa.Saw("left"));
  EXPECT_TRUE(wc.Saw("player left A"));
  EXPECT_TRUE(wc.Saw("master B"));
  EXPECT_TRUE(PeerRig::Net(*b).IsMasterClient());
}

TEST_F(Peers, PausedPeerGetsCallsOnTheFixedIdentityOnlyOnceItExists) {
  rig.ConnectAndJoin(*a, "A", "R");
  // The master's round controller has the fixed identity 100 and posts a buffered call.
  engine::GameObject* controller = a->CreateObject("RoomController");
  controller->AddComponent<Mover>();
  ASSERT_TRUE(controller->AddComponent<NetworkIdentity>()->SetViewId(100));
  ASSERT_TRUE(controller->GetComponent<NetworkIdentity>()->RpcBuffered("Rename", RpcTarget::All, std::string("first")));
  Mover* own = controller->GetComponent<Mover>();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->names, std::vector<std::string>{"first"});
  Watcher& wb = AddWatcher(*b);
  wb.pauseOnJoin = true;
  rig.ConnectAndJoin(*b, "B", "R");
  EXPECT_TRUE(controller->GetComponent<NetworkIdentity>()->Rpc("Rename", RpcTarget::Others, std::string("second")));
  rig.Run(0.5);
  ASSERT_TRUE(PeerRig::Net(*b).MessagesPaused());
  // B's map loads: its controller takes identity 100, then resumes, as the round controller does.
  engine::GameObject* mirror = b->CreateObject("RoomController");
  Mover* m = mirror->AddComponent<Mover>();
  ASSERT_TRUE(mirror->AddComponent<NetworkIdentity>()->SetViewId(100));
  EXPECT_TRUE(m->names.empty());
  PeerRig::Net(*b).ResumeMessages();
  rig.Run(0.1);
  EXPECT_EQ(m->names, (std::vector<std::string>{"first", "second"}));
}

// One soldier per player, a flag the master client places, a controller every scene makes itself;
// "Crate" has a template but is no networked one.
TEST_F(Peers, CreationsOutsideTheGamesRulesAreRefusedOnEveryPeerWithOneLineAndNoEffect) {
  CreationRules rules;
  rules.Add({.templateName = "Soldier", .createdBy = Creator::Player, .perOwner = 1});
  rules.Add({.templateName = "Flag", .createdBy = Creator::MasterClient});
  rules.Add({.templateName = "Controller", .createdBy = Creator::Scene});
  for (engine::Engine* p : {a, b, c}) PeerRig::Net(*p).SetCreationRules(rules);
  JoinAll();
  ASSERT_TRUE(PeerRig::Net(*a).IsMasterClient());

  // Allowed: B's soldier and the master's flag reach every peer.
  engine::GameObject* soldier = PeerRig::Net(*b).Instantiate("Soldier", {}, engine::Quat(1, 0, 0, 0));
  engine::GameObject* flag = PeerRig::Net(*a).Instantiate("Flag", {}, engine::Quat(1, 0, 0, 0));
  ASSERT_NE(soldier, nullptr);
  ASSERT_NE(flag, nullptr);
  // The package refuses what its own peer asks wrongly, before anything is sent.
  EXPECT_EQ(PeerRig::Net(*b).Instantiate("Soldier", {}, engine::Quat(1, 0, 0, 0)), nullptr);
  EXPECT_EQ(PeerRig::Net(*b).Instantiate("Flag", {}, engine::Quat(1, 0, 0, 0)), nullptr);
  EXPECT_EQ(PeerRig::Net(*a).Instantiate("Controller", {}, engine::Quat(1, 0, 0, 0)), nullptr);
  EXPECT_EQ(PeerRig::Net(*c).Instantiate("Crate", {}, engine::Quat(1, 0, 0, 0)), nullptr);
  rig.Run(0.2);
  const std::int32_t soldierId = soldier->GetComponent<NetworkIdentity>()->ViewId();
  for (engine::Engine* p : {a, c}) EXPECT_NE(FindMover(*p, soldierId), nullptr);
  for (engine::Engine* p : {b, c}) EXPECT_NE(FindMover(*p, flag->GetComponent<NetworkIdentity>()->ViewId()), nullptr);

  // A modified peer sends what its package would not: each creation is refused by every receiver.
  struct Forged {
    engine::Engine* by;
    const char* templateName;
  };
  const Forged forged[] = {
      {b, "Crate"},  // a template that is never created over the network
      {c, "Controller"},  // a second round controller, from a player...
      {a, "Controller"},  // ...or from the master client
      {c, "Flag"},  // the master's template, from a player
      {b, "Soldier"},  // a second live soldier of one owner
  };
  for (const Forged& f : forged) {
    SCOPED_TRACE(f.templateName);
    ClientCore& core = PeerRig::Net(*f.by).Core();
    const std::int32_t id = core.Instantiate(f.templateName, Vec3{}, Quat{}, 0, {});
    ASSERT_NE(id, 0);
    rig.Run(0.2);
    // Its calls and samples that follow change nothing and log nothing more.
    ASSERT_TRUE(core.Rpc(id, "Rename", RpcTarget::Others, ValueList{Value(std::string("forged"))}));
    ASSERT_TRUE(core.SendState(id, ValueList{Value(Vec3{1, 2, 3}), Value(7)}));
    rig.Run(0.2);
    for (engine::Engine* p : {a, b, c}) {
      if (p == f.by) continue;
      EXPECT_EQ(PeerRig::Net(*p).FindIdentity(id), nullptr);
      EXPECT_EQ(LinesWith(*p, "networked object " + std::to_string(id) + " "), 1);
      EXPECT_EQ(LinesWith(*p, std::to_string(id)), 1);
    }
  }
  for (engine::Engine* p : {a, c}) {
    EXPECT_EQ(p->FindObjectsOfType<Mover>().size(), 2u);  // the soldier and the flag
    for (Mover* m : p->FindObjectsOfType<Mover>()) EXPECT_TRUE(m->names.empty());
  }

  // The limit is on live soldiers: once B's first one is gone, its next one is taken.
  ASSERT_TRUE(PeerRig::Net(*b).Destroy(soldier));
  engine::GameObject* next = PeerRig::Net(*b).Instantiate("Soldier", {}, engine::Quat(1, 0, 0, 0));
  ASSERT_NE(next, nullptr);
  rig.Run(0.2);
  for (engine::Engine* p : {a, c}) {
    EXPECT_EQ(FindMover(*p, soldierId), nullptr);
    EXPECT_NE(FindMover(*p, next->GetComponent<NetworkIdentity>()->ViewId()), nullptr);
  }
}

}  // namespace
}  // namespace net

// A soldier's copies on the other peers: they follow the owner's stream a fixed delay behind
// server time, hold at the newest sample when the owner stops, and turn towards its aim; only
// they carry hit boxes and name labels; they show their owner's weapon, shots and reloads, and
// step with its walk. The master restores a new soldier's health once.
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <stdexcept>

#include "engine/anim/animation.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/text.h"
#include "engine/core/engine.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/material_library.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_scene.h"
#include "game/combat/fps_weapon.h"
#include "game/combat/hit_box.h"
#include "game/combat/player_network.h"
#include "game/combat/player_weapons.h"
#include "game/match/room_controller.h"
#include "game/player/fps_controller.h"
#include "game/player/soldier_animation.h"
#include "game/player/soldier_motion.h"
#include "game/settings/game_settings.h"
#include "game/settings/properties.h"
#include "net/package/network_identity.h"
#include "net/testing/peer_rig.h"
#include "net/transport/loopback.h"
#include "testing/match/room_fixture.h"

namespace game::testing {
namespace {

using ReplicationTest = RoomFixture;

// The soldier on `peer` owned by `actor`, or none.
PlayerNetwork* SoldierOf(engine::Engine& peer, std::int32_t actor) {
  for (PlayerNetwork* p : peer.FindObjectsOfType<PlayerNetwork>()) {
    const auto* id = p->GetComponent<net::NetworkIdentity>();
    if (id != nullptr && id->OwnerActor() == actor) return p;
  }
  return nullptr;
}

TEST_F(ReplicationTest, ACopyFollowsItsOwnerTheDelayBehindAndHoldsWhereItStopped) {
  engine::Engine& a = Join("Ann");
  engine::Engine& b = Join("Ben");
  const std::int32_t ann = Net(a).LocalActor();
  Rc(a).PrepareRespawn(props::team::kA, true);
  ASSERT_TRUE(RunUntil([&] { return SoldierOf(a, ann) != nullptr && SoldierOf(b, ann) != nullptr; }, 10));
  PlayerNetwork* own = SoldierOf(a, ann);
  PlayerNetwork* copy = SoldierOf(b, ann);
  EXPECT_TRUE(own->isMine);
  Run(0.5);
  EXPECT_FALSE(copy->isMine);
  ASSERT_GT(copy->states.Count(), 0);

  // Walking: the copy shows where the owner was the delay ago, give or take the walk of a sample
  // interval, a frame and the way to the relay (which stamps the samples).
  Settings(a).input.SetMoveDirection({0, 1});
  struct Seen {
    double serverTime;
    engine::Vec3 at;
  };
  std::deque<Seen> history;
  int compared = 0;
  const SoldierMotion* motion = copy->GetComponent<SoldierMotion>();
  ASSERT_NE(motion, nullptr);
  engine::Vec3 velocities{0, 0, 0};
  for (int frame = 0; frame < 150; ++frame) {
    Run(kFrame);
    const double now = ServerTime(a);
    history.push_back({now, own->GetTransform().Position()});
    const double then = ServerTime(b) - copy->interpolationBackTime;
    if (frame < 60 || history.front().serverTime > then) continue;
    while (history.size() > 1 && history[1].serverTime <= then) history.pop_front();
    const float gap = glm::length(copy->GetTransform().Position() - history.front().at);
    ASSERT_LT(gap, 9 * 0.15f) << "frame " << frame;
    EXPECT_TRUE(motion->isMoving) << "frame " << frame;
    velocities += motion->velocity;
    ++compared;
  }
  EXPECT_GT(compared, 50);
  // The body reads the owner's movement state and the walk at about the walk speed.
  const FPSController* walker = own->GetComponent<FPSController>();
  ASSERT_NE(walker, nullptr);
  EXPECT_EQ(motion->movementState, walker->movementState);
  const engine::Vec3 mean = velocities / static_cast<float>(compared);
  EXPECT_NEAR(glm::length(engine::Vec3(mean.x, 0, mean.z)), 9, 0.5f);
  const float behind = glm::length(own->GetTransform().Position() - copy->GetTransform().Position());
  EXPECT_GT(behind, 2);  // shown where the owner was the delay ago, not at the newest sample
  // Facing where the owner looks.
  const engine::Vec3 ownForward = own->GetTransform().Forward(), copyForward = copy->GetTransform().Forward();
  EXPECT_GT(glm::dot(ownForward, copyForward), 0.99f);

  // Stopped: the copy comes to rest where the owner stands, and stays there.
  Settings(a).input.SetMoveDirection({0, 0});
  Run(2);
  EXPECT_LT(glm::length(own->GetTransform().Position() - copy->GetTransform().Position()), 1e-3f);
  EXPECT_FALSE(motion->isMoving);
  EXPECT_LT(glm::length(motion->velocity), 1e-3f);
}

// A soldier of `actor` seen on `peer` as another player's copy, once it exists there.
PlayerNetwork* CopyOn(engine::Engine& peer, std::int32_t actor) {
  PlayerNetwork* copy = SoldierOf(peer, actor);
  return copy != nullptr && !copy->isMine ? copy : nullptr;
}

class CopiesTest : public RoomFixture {
 protected:
  // Ann walks from team B's side towards the middle; Ben and Cid watch her.
  void ThreePeers(const net::LinkConditions& link = {}) {
    match_.Rig().Network().SetConditions(link);
    a_ = &Join("Ann");
    b_ = &Join("Ben");
    c_ = &Join("Cid");
    ann_ = Net(*a_).LocalActor();
  }
  PlayerNetwork* SpawnAnn(int team = props::team::kB) {
    Rc(*a_).PrepareRespawn(team, true);
    if (!RunUntil([&] { return SoldierOf(*a_, ann_) && CopyOn(*b_, ann_) && CopyOn(*c_, ann_); }, 10)) return nullptr;
    return SoldierOf(*a_, ann_);
  }
  // Ann's soldier as `peer` shows it (the test fails when there is none).
  PlayerNetwork& Copy(engine::Engine& peer) {
    PlayerNetwork* copy = CopyOn(peer, ann_);
    if (copy == nullptr) throw std::runtime_error("no copy of Ann's soldier");
    return *copy;
  }
  void Walk(bool on) { Settings(*a_).input.SetMoveDirection({0, on ? 1.0f : 0.0f}); }

  engine::Engine *a_ = nullptr, *b_ = nullptr, *c_ = nullptr;
  std::int32_t ann_ = 0;
};

TEST_F(CopiesTest, OverALossyJitteryLinkEveryCopyShowsTheOwnerTheDelayBehindAndNeverAtTheOrigin) {
  ThreePeers({.latency = 0.04, .jitter = 0.03, .loss = 0.15, .reorder = 0.05});
  PlayerNetwork* own = SpawnAnn();
  ASSERT_NE(own, nullptr);
  struct Seen {
    double serverTime;
    engine::Vec3 at;
  };
  std::deque<Seen> history;
  int compared = 0;
  Walk(true);
  for (int frame = 0; frame < 160; ++frame) {
    Run(kFrame);
    history.push_back({ServerTime(*a_), own->GetTransform().Position()});
    for (engine::Engine* watcher : {b_, c_}) {
      PlayerNetwork* copy = &Copy(*watcher);
      const engine::Vec3 shown = copy->GetTransform().Position();
      ASSERT_GT(glm::length(shown), 5) << "frame " << frame;  // the spawn is far from the origin
      const double then = ServerTime(*watcher) - copy->interpolationBackTime;
      if (frame < 40 || history.front().serverTime > then) continue;
      std::size_t i = 0;
      while (i + 1 < history.size() && history[i + 1].serverTime <= then) ++i;
      // A lost or late sample costs no more than the walk of a few sample intervals.
      ASSERT_LT(glm::length(shown - history[i].at), 9 * 0.2f) << "frame " << frame;
      ++compared;
    }
  }
  EXPECT_GT(compared, 150);
  // Stopped: every copy comes to rest where the owner stands.
  Walk(false);
  Run(2);
  for (engine::Engine* watcher : {b_, c_})
    EXPECT_LT(glm::length(Copy(*watcher).GetTransform().Position() - own->GetTransform().Position()), 1e-3f);
}

TEST_F(CopiesTest, ACopyWaitsAtItsCreationPoseStillAndSilentUntilItsFirstSample) {
  ThreePeers({.loss = 1.0});  // every state sample is lost; creations and calls are reliable
  PlayerNetwork* own = SpawnAnn();
  ASSERT_NE(own, nullptr);
  PlayerNetwork* copy = &Copy(*b_);
  const engine::Vec3 created = copy->GetTransform().Position();
  Walk(true);
  for (int frame = 0; frame < 60; ++frame) {
    Run(kFrame);
    ASSERT_EQ(copy->GetTransform().Position(), created) << "frame " << frame;
  }
  EXPECT_EQ(copy->states.Count(), 0);
  EXPECT_FALSE(copy->GetComponent<SoldierMotion>()->isMoving);
  EXPECT_EQ(copy->footstepsPlayed, 0);
  Walk(false);
  match_.Rig().Network().SetConditions({});
  Run(2);
  EXPECT_GT(glm::length(created - own->GetTransform().Position()), 5);
  EXPECT_LT(glm::length(copy->GetTransform().Position() - own->GetTransform().Position()), 0.01f);
}

TEST_F(CopiesTest, ASampleHoldingANonFiniteOrFarValueIsDroppedAndNoNaNReachesATransform) {
  ThreePeers();
  ASSERT_NE(SpawnAnn(), nullptr);
  Run(1);
  PlayerNetwork& copy = Copy(*b_);
  ASSERT_GT(copy.states.Count(), 0);
  const double newest = copy.states[0].timestamp;
  const engine::Vec3 aim = copy.aimPos, shown = copy.GetTransform().Position();
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    engine::Vec3 position, aim;
    int state;
  } cases[] = {{{nan, 0, 0}, {0, 0, 1}, 0}, {{0, 1e30f, 0}, {0, 0, 1}, 0}, {{0, 0, 0}, {inf, 0, 0}, 0},
               {{0, 0, 0}, {0, nan, 0}, 0}, {{0, 0, 0}, {0, 0, 1e30f}, 0}, {{0, 0, 0}, {0, 0, 1}, 7}};
  for (const Case& c : cases) {
    net::StateStream sample = net::StateStream::Writer();
    sample.Send(c.position);
    sample.Send(c.aim);
    sample.Send(0);
    sample.Send(false);
    sample.Send(c.state);
    net::StateStream read = net::StateStream::Reader(sample.Values());
    copy.OnSerializeState(read, net::MessageInfo{.senderActor = ann_, .serverTime = ServerTime(*b_) + 1});
    EXPECT_EQ(copy.states[0].timestamp, newest);
    EXPECT_EQ(copy.aimPos, aim);
  }
  EXPECT_EQ(copy.GetTransform().Position(), shown);
  Run(0.5);
  EXPECT_TRUE(engine::math::IsFinite(copy.GetTransform().Position()));
  EXPECT_TRUE(engine::math::IsFinite(copy.smoothAimPos));
}

TEST_F(CopiesTest, OnlyOtherPeersCopiesCarryHitBoxesForHeadTorsoAndLimbs) {
  ThreePeers();
  PlayerNetwork* own = SpawnAnn();
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(own->Object().GetComponentsInChildren<HitBox>(true).empty());
  EXPECT_EQ(own->Object().Tag(), "Player");
  for (engine::Engine* watcher : {b_, c_}) {
    PlayerNetwork* copy = &Copy(*watcher);
    std::map<HitBox::BodyPart, int> parts;
    for (HitBox* box : copy->Object().GetComponentsInChildren<HitBox>()) {
      ++parts[box->bodyPart];
      EXPECT_EQ(box->playerNetwork.Get(), copy);
      EXPECT_EQ(box->Object().Tag(), "Body");
      const auto* collider = box->GetComponent<engine::Collider>();
      ASSERT_NE(collider, nullptr);
      EXPECT_TRUE(collider->IsTrigger());
      // Shots reach it, the soldier's capsule around it raises no trigger pair with it.
      EXPECT_NE(engine::kDefaultRaycastLayers & (1u << box->Object().Layer()), 0u);
      EXPECT_FALSE(watcher->Get<engine::Physics>().LayersTrigger(copy->Object().Layer(), box->Object().Layer()));
    }
    EXPECT_EQ(parts, (std::map<HitBox::BodyPart, int>{{HitBox::Head, 1}, {HitBox::Torso, 1}, {HitBox::Limbs, 4}}));
    EXPECT_NE(copy->Object().Tag(), "Player");
    EXPECT_EQ(copy->Object().Name(), "Ann");
    EXPECT_EQ(copy->Object().Layer(), 2);
  }
}

// The hit boxes ride the body's bones: a crouch lowers the head's, and shots find it there.
TEST_F(CopiesTest, ACrouchedCopysHeadHitBoxIsLowerAndARayMeetsItWhereItIsNow) {
  ThreePeers();
  PlayerNetwork* own = SpawnAnn();
  ASSERT_NE(own, nullptr);
  Run(1);
  PlayerNetwork& copy = Copy(*b_);
  ASSERT_EQ(copy.headHitBoxes.size(), 1u);
  const engine::Collider* head = copy.headHitBoxes.front().Get();
  ASSERT_NE(head, nullptr);
  const engine::Vec3 standing = head->GetTransform().Position();
  // No input of this build crouches; the stream of a soldier that does says so all the same.
  auto* controller = own->GetComponent<FPSController>();
  ASSERT_NE(controller, nullptr);
  controller->SetEnabled(false);
  controller->movementState = FPSController::kCrouching;
  Run(1.5);
  ASSERT_EQ(copy.GetComponent<SoldierMotion>()->movementState, FPSController::kCrouching);
  const engine::Vec3 crouched = head->GetTransform().Position();
  EXPECT_LT(crouched.y, standing.y - 0.2f);

  // Shots from the copy's side, as a shooter on Ben's peer fires them.
  engine::Physics& physics = b_->Get<engine::Physics>();
  const engine::Vec3 side = copy.GetTransform().Right();
  const auto partHit = [&](engine::Vec3 at) {
    engine::RaycastHit hit;
    if (!physics.Raycast(at + side * 3.0f, -side, hit, 6)) return -1;
    const HitBox* box = hit.collider != nullptr ? hit.collider->GetComponent<HitBox>() : nullptr;
    return box != nullptr ? static_cast<int>(box->bodyPart) : -1;
  };
  EXPECT_EQ(partHit(crouched), HitBox::Head);
  EXPECT_NE(partHit(standing), HitBox::Head);
}

TEST(NameLabel, ShowsTeammatesInATeamGameEverybodyToASpectatorAndNobodyDead) {
  struct Case {
    int soldierTeam, ourTeam;
    const char* mode;
    bool alive, shown;
  } cases[] = {
      {1, 1, "TDM", true, true}, {2, 1, "TDM", true, false},  {2, 2, "TDM", true, true},
      {1, 0, "TDM", true, true}, {2, 0, "TDM", true, true},   {1, 1, "FFA", true, false},
      {1, 0, "FFA", true, true}, {1, 1, "TDM", false, false}, {1, 0, "FFA", false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShowsNameLabel(c.soldierTeam, c.ourTeam, c.mode, c.alive), c.shown)
        << c.soldierTeam << " seen by " << c.ourTeam << " in " << c.mode << (c.alive ? "" : ", dead");
}

TEST_F(CopiesTest, EveryPartOfACopysBodyWearsItsTeamsLookAndTheWeaponsKeepTheirs) {
  ThreePeers();
  // The room's peers load no models: Ben gets the two looks the soldier's template names.
  for (const char* look : {"soldier/teamA", "soldier/teamB"})
    b_->Get<engine::RenderScene>().Materials().Add(engine::Material(look));
  Rc(*c_).PrepareRespawn(props::team::kA, true);
  ASSERT_NE(SpawnAnn(props::team::kB), nullptr);
  const std::int32_t cid = Net(*c_).LocalActor();
  ASSERT_TRUE(RunUntil([&] { return CopyOn(*b_, cid) != nullptr; }, 10));
  Run(0.2);
  for (const auto& [actor, wanted] : {std::pair{ann_, "soldier/teamB"}, std::pair{cid, "soldier/teamA"}}) {
    SCOPED_TRACE(wanted);
    int parts = 0, others = 0;
    for (const engine::MeshRenderer* part :
         CopyOn(*b_, actor)->Object().GetComponentsInChildren<engine::MeshRenderer>(true)) {
      const std::string& worn = part->SharedMaterialName();
      if (worn.rfind("soldier/team", 0) == 0) {
        ++parts;
        EXPECT_EQ(worn, wanted) << part->Object().Name();
      } else {
        ++others;
      }
    }
    EXPECT_GE(parts, 10);  // pelvis to calves
    EXPECT_GT(others, 0);  // the weapons
  }
}

TEST_F(CopiesTest, ATeammatesLabelShowsItsNameInTheTeamColourAboveItsHeadAndAnOpponentsNone) {
  ThreePeers();
  Rc(*b_).PrepareRespawn(props::team::kB, true);  // Ben: Ann's teammate
  Rc(*c_).PrepareRespawn(props::team::kA, true);  // Cid: her opponent
  PlayerNetwork* own = SpawnAnn(props::team::kB);
  ASSERT_NE(own, nullptr);
  ASSERT_TRUE(RunUntil([&] { return SoldierOf(*b_, Net(*b_).LocalActor()) && SoldierOf(*c_, Net(*c_).LocalActor()); }));
  Run(0.5);
  PlayerNetwork* seenByBen = &Copy(*b_);
  PlayerNetwork* seenByCid = &Copy(*c_);
  ASSERT_TRUE(seenByBen->nameLabelTransform && seenByCid->nameLabelTransform);
  EXPECT_FALSE(seenByCid->nameLabelTransform->ActiveSelf());
  ASSERT_TRUE(seenByBen->nameLabelTransform->ActiveSelf());
  const engine::Text* label = seenByBen->nameLabel.Get();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "Ann");
  EXPECT_EQ(seenByBen->nameLabelShadow->text, "Ann");
  EXPECT_EQ(label->color, Settings(*b_).teamBColor);
  EXPECT_FALSE(label->richText);  // a name is shown as typed
  // Ann stands beside Ben, out of his view: her label is off screen. Once she has walked on
  // ahead of him, it sits in his view above her feet.
  const engine::RectTransform* placed = label->GetComponent<engine::RectTransform>();
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->anchorMin, engine::Vec2(-350, -350));
  PlayerNetwork* ben = SoldierOf(*b_, Net(*b_).LocalActor());
  ASSERT_NE(ben, nullptr);
  const engine::Camera* view = ben->playerWeapons->playerCamera->GetComponent<engine::Camera>();
  ASSERT_NE(view, nullptr);
  Walk(true);
  Run(1);
  Walk(false);
  Run(1);
  const engine::Vec3 feet = view->WorldToViewportPoint(seenByBen->GetTransform().Position());
  ASSERT_GT(feet.z, 5);
  EXPECT_EQ(placed->anchorMin, placed->anchorMax);
  EXPECT_GT(placed->anchorMin.x, 0);
  EXPECT_LT(placed->anchorMin.x, 1);
  EXPECT_NEAR(placed->anchorMin.x, feet.x, 0.02f);
  EXPECT_GT(placed->anchorMin.y, feet.y + 0.1f);
  EXPECT_EQ(seenByBen->nameLabelShadow->GetComponent<engine::RectTransform>()->anchorMin, placed->anchorMin);
}

TEST_F(CopiesTest, FootstepsComeEveryStepLengthOfTheWalkAndNeverStandingOrAirborne) {
  ThreePeers();
  PlayerNetwork* own = SpawnAnn();
  ASSERT_NE(own, nullptr);
  PlayerNetwork* copy = &Copy(*b_);
  Run(1);
  const int standing = copy->footstepsPlayed + own->footstepsPlayed;
  Run(1);
  EXPECT_EQ(copy->footstepsPlayed + own->footstepsPlayed, standing);

  Walk(true);
  Run(0.6);  // the copy starts walking the delay later
  const int before = copy->footstepsPlayed, ownBefore = own->footstepsPlayed;
  Run(2.5);
  const double step = 2.5 / 9;  // the template's walk speed
  EXPECT_NEAR(copy->footstepsPlayed - before, 2.5 / step, 1.01);
  EXPECT_NEAR(own->footstepsPlayed - ownBefore, 2.5 / step, 1.01);
  EXPECT_FLOAT_EQ(copy->stepLength, static_cast<float>(step));

  // A jump while walking: no step while the copy is in the air.
  Settings(*a_).input.RequestJump();
  int airborneFrames = 0, airborneSteps = 0;
  for (int frame = 0; frame < 90; ++frame) {
    const int steps = copy->footstepsPlayed;
    Run(kFrame);
    if (copy->movementStateLocal != FPSController::kAirborne) continue;
    ++airborneFrames;
    airborneSteps += copy->footstepsPlayed - steps;
  }
  EXPECT_GT(airborneFrames, 10);
  EXPECT_EQ(airborneSteps, 0);
}

TEST_F(CopiesTest, EveryFootstepClipOfTheListIsPickedAsOftenAsTheOthers) {
  ThreePeers();
  PlayerNetwork* own = SpawnAnn();
  ASSERT_NE(own, nullptr);
  Walk(true);
  Run(0.2);
  ASSERT_TRUE(own->GetComponent<FPSController>()->isMoving);
  std::map<std::string, int> heard;
  constexpr int kSteps = 3000;
  for (int i = 0; i < kSteps; ++i) {
    own->PlayWalkingSoundInvoke();
    ++heard[own->lastFootstep];
  }
  ASSERT_EQ(heard.size(), own->walkingSounds.size());
  for (const auto& [clip, count] : heard) EXPECT_NEAR(count, kSteps / 3.0, kSteps * 0.05) << clip;
  own->walkingSounds = {"step/concrete2"};
  own->PlayWalkingSoundInvoke();
  EXPECT_EQ(own->lastFootstep, "step/concrete2");
  own->walkingSounds.clear();
  const int played = own->footstepsPlayed;
  own->PlayWalkingSoundInvoke();
  EXPECT_EQ(own->footstepsPlayed, played);
}

TEST_F(CopiesTest, ACopyFiresOnceForEachOfItsOwnersCallsAndForNobodyElses) {
  ThreePeers();
  PlayerNetwork* own = SpawnAnn();
  ASSERT_NE(own, nullptr);
  Run(0.5);  // the spawn's weapons are drawn
  Settings(*a_).input.SelectWeaponSlot(2);  // the pistol: one call per shot
  Run(1.5);
  PlayerNetwork* copy = &Copy(*b_);
  ASSERT_NE(copy->playerWeapons->currentSelectedWeapon.Get(), nullptr);
  EXPECT_EQ(copy->playerWeapons->currentSelectedWeapon->Object().Name(), "Sidearm");
  const SoldierLinks::Calls& shown = copy->playerWeapons->links.calls;
  const int before = shown.fireAnimations;
  for (int shot = 0; shot < 3; ++shot) {
    Settings(*a_).input.SetFiring(true);
    Run(0.5);
  }
  Run(0.3);
  EXPECT_EQ(own->playerWeapons->links.calls.singleShots, 3);
  EXPECT_EQ(shown.fireAnimations - before, 3);

  // Cid's peer calls the shot and the reload on Ann's soldier: nothing shows.
  auto* forged = Copy(*c_).GetComponent<net::NetworkIdentity>();
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(forged->Rpc(std::string(kFireRemoteRpc), net::RpcTarget::Others));
    ASSERT_TRUE(forged->Rpc(std::string(kDoReloadRemoteRpc), net::RpcTarget::Others));
  }
  Run(1);
  EXPECT_EQ(shown.fireAnimations - before, 3);
  EXPECT_EQ(shown.reloadAnimations, 0);

  // A flood of the owner's reload calls (as many as the relay lets through) shows one reload.
  auto* identity = own->GetComponent<net::NetworkIdentity>();
  for (int i = 0; i < 500; ++i) ASSERT_TRUE(identity->Rpc(std::string(kDoReloadRemoteRpc), net::RpcTarget::Others));
  Run(0.5);
  EXPECT_EQ(shown.reloadAnimations, 1);
  Run(2);  // the reload has played out: the next one shows
  ASSERT_TRUE(identity->Rpc(std::string(kDoReloadRemoteRpc), net::RpcTarget::Others));
  Run(0.3);
  EXPECT_EQ(shown.reloadAnimations, 2);
}

TEST_F(CopiesTest, AStreamedWeaponIndexNamingNoWeaponKeepsTheWeaponInHand) {
  ThreePeers();
  PlayerNetwork* own = SpawnAnn();
  ASSERT_NE(own, nullptr);
  Run(1);
  PlayerNetwork* copy = &Copy(*b_);
  PlayerWeapons& weapons = *copy->playerWeapons;
  const int count = weapons.TotalCount();
  struct Case {
    int streamed;
    int inHand;  // the entry whose third-person weapon the copy holds
  } cases[] = {{count - 1, count - 1},
               {count, count - 1},
               {1000, count - 1},
               {0, 0},
               {std::numeric_limits<int>::min(), 0},
               {-1, 0},
               {1, 1}};
  for (const Case& c : cases) {
    own->playerWeapons->globalWeaponIndex = c.streamed;
    Run(0.3);
    ASSERT_NE(weapons.currentSelectedWeapon.Get(), nullptr) << c.streamed;
    EXPECT_EQ(weapons.currentSelectedWeapon.Get(), weapons.WeaponAt(c.inHand)->thirdPersonWeapon.Get()) << c.streamed;
    EXPECT_EQ(copy->previousWeaponIndex, c.streamed);  // remembered, so not tried again
  }
}

// The owner's switch reaches the copy's inventory, which tells the body through the soldier's
// motion; the body changes its upper-body set once per switch, not every frame.
TEST_F(CopiesTest, ARemoteSwitchChangesTheBodysWeaponSetOnce) {
  ThreePeers();
  PlayerNetwork* own = SpawnAnn();
  ASSERT_NE(own, nullptr);
  Run(1);
  PlayerNetwork& copy = Copy(*b_);
  engine::GameObject* bodyObject = copy.soldierAnimation.Get();
  ASSERT_NE(bodyObject, nullptr);
  auto* body = bodyObject->GetComponent<SoldierAnimation>();
  auto* clips = bodyObject->GetComponent<engine::Animation>();
  const SoldierMotion* motion = copy.GetComponent<SoldierMotion>();
  ASSERT_TRUE(body != nullptr && clips != nullptr && motion != nullptr);
  EXPECT_EQ(body->currentWeaponAnimationSet.idle, body->normalSet.idle);  // the rifle of the spawn

  struct Case {
    int slot;
    WeaponHold hold;
    const SoldierAnimation::WeaponAnimationSet* set;
  };
  const Case cases[] = {{kSecondarySection, WeaponHold::Pistol, &body->pistolSet},
                        {kSpecialSection, WeaponHold::Knife, &body->knifeSet},
                        {kPrimarySection, WeaponHold::Rifle, &body->normalSet}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    Settings(*a_).input.SelectWeaponSlot(c.slot);
    Run(1);
    EXPECT_EQ(motion->weaponIndex, own->playerWeapons->globalWeaponIndex);
    EXPECT_EQ(motion->weaponHold, c.hold);
    EXPECT_EQ(body->previousSelectedWeapon, motion->weaponIndex);
    EXPECT_EQ(body->currentWeaponAnimationSet.idle, c.set->idle);
    EXPECT_TRUE(clips->IsPlaying(c.set->idle));
    // Chosen once: stopped, the idle is not started again while the weapon stays in hand.
    clips->Stop(c.set->idle);
    Run(0.5);
    EXPECT_FALSE(clips->IsPlaying(c.set->idle));
  }
}

TEST_F(CopiesTest, TheMasterRestoresHealthOncePerSoldierAndNeverForASecondLiveOne) {
  ThreePeers();  // Ann is the master client
  ASSERT_TRUE(Net(*a_).IsMasterClient());
  engine::Engine& b = *b_;
  const std::int32_t ben = Net(b).LocalActor();
  Rc(b).PrepareRespawn(props::team::kA, true);
  ASSERT_TRUE(RunUntil([&] { return SoldierOf(b, ben) != nullptr; }));
  ASSERT_TRUE(RunUntil([&] { return PlayerInt(b, ben, props::kPlayerHP) == 100; }, 2));
  SetPlayerInt(*a_, ben, props::kPlayerHP, 40);  // a hit
  Run(2);
  EXPECT_EQ(PlayerInt(b, ben, props::kPlayerHP), 40);

  // A second soldier while the first lives: Ben's package does not make it, and the others refuse
  // the one a modified peer sends anyway; nobody heals.
  const engine::Vec3 at = SoldierOf(b, ben)->GetTransform().Position();
  EXPECT_EQ(Net(b).Instantiate("Soldier", at + engine::Vec3(2, 0, 0), engine::Quat(1, 0, 0, 0)), nullptr);
  ASSERT_NE(Net(b).Core().Instantiate("Soldier", net::Vec3{at.x + 2, at.y, at.z}, net::Quat{}, 0, {}), 0);
  Run(1.5);
  EXPECT_EQ(PlayerInt(b, ben, props::kPlayerHP), 40);
  for (engine::Engine* peer : {a_, c_}) {
    int bens = 0;
    for (PlayerNetwork* p : peer->FindObjectsOfType<PlayerNetwork>())
      if (p->playerID == ben && !p->Object().DestroyRequested()) ++bens;
    EXPECT_EQ(bens, 1);
  }

  // A new soldier after the first is gone heals once.
  Rc(b).PrepareRespawn(props::team::kA, true);
  ASSERT_TRUE(RunUntil([&] { return PlayerInt(b, ben, props::kPlayerHP) == 100; }, 10));
}

// A round controller from a peer would reset every peer's team and score and restart the round.
TEST_F(CopiesTest, ARoundControllerCreatedByAPeerIsRefusedAndTheRoundGoesOn) {
  ThreePeers();
  ASSERT_NE(SpawnAnn(), nullptr);
  ASSERT_EQ(PlayerInt(*a_, ann_, props::kTeam), props::team::kB);
  for (engine::Engine* forger : {b_, a_}) {  // a player, then the master client itself
    EXPECT_EQ(Net(*forger).Instantiate("RoomController", {0, 0, 0}, engine::Quat(1, 0, 0, 0)), nullptr);
    ASSERT_NE(Net(*forger).Core().Instantiate("RoomController", net::Vec3{}, net::Quat{}, 0, {}), 0);
  }
  Run(1.5);
  for (engine::Engine* peer : {a_, b_, c_}) EXPECT_EQ(peer->FindObjectsOfType<RoomController>().size(), 1u);
  EXPECT_EQ(PlayerInt(*b_, ann_, props::kTeam), props::team::kB);
  EXPECT_NE(SoldierOf(*a_, ann_), nullptr);
}

TEST_F(CopiesTest, TheListOfOtherPlayersSoldiersHoldsOnlyLiveCopies) {
  ThreePeers();  // Ben stays a spectator while Ann respawns again and again
  std::int32_t lastCopy = 0;
  for (int spawn = 0; spawn < 6; ++spawn) {
    Rc(*a_).PrepareRespawn(spawn % 2 == 0 ? props::team::kA : props::team::kB, true);
    ASSERT_TRUE(RunUntil(
        [&] {
          PlayerNetwork* copy = CopyOn(*b_, ann_);
          return copy != nullptr && copy->GetComponent<net::NetworkIdentity>()->ViewId() != lastCopy;
        },
        10));
    lastCopy = Copy(*b_).GetComponent<net::NetworkIdentity>()->ViewId();
  }
  const std::vector<engine::ObjectRef>& others = Rc(*b_).Life().otherPlayers();
  ASSERT_EQ(others.size(), 1u);
  EXPECT_EQ(others.front().Get(), &Copy(*b_).Object());
}

TEST_F(CopiesTest, ACallDeliveredBeforeTheEngineStartsASoldierFindsItSetUp) {
  ThreePeers();
  engine::GameObject* made = b_->Instantiate("Soldier", {0, 0, 0}, engine::Quat(1, 0, 0, 0));
  ASSERT_NE(made, nullptr);
  auto* pn = made->GetComponent<PlayerNetwork>();
  ASSERT_NE(pn, nullptr);
  EXPECT_FALSE(pn->SetUp());
  pn->FireRemoteRPC(net::MessageInfo{});
  EXPECT_TRUE(pn->SetUp());
  EXPECT_TRUE(pn->playerWeapons->setUp);  // the inventory is wired before the call acts
}

}  // namespace
}  // namespace game::testing

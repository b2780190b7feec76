// A soldier's copies on the other peers: they follow the owner's stream a fixed delay behind
// server time, hold at the newest sample when the owner stops, and turn towards its aim.
#include <cmath>
#include <deque>

#include "engine/core/engine.h"
#include "game/player/fps_controller.h"
#include "game/player/player_network.h"
#include "game/player/soldier_motion.h"
#include "game/settings/game_settings.h"
#include "game/settings/properties.h"
#include "net/package/network_identity.h"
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

}  // namespace
}  // namespace game::testing

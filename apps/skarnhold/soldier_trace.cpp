/*
 * Samples soldiers into the trace, at most once per interval of game time. A due frame writes one
 * entry for the peer's own soldier, if it has one, and one for each copy of another player's
 * soldier, all with the same server time. The engine's state is only read; all that is kept
 * between calls is the time from which the next entries are due.
 */
#include "apps/skarnhold/soldier_trace.h"

#include <cmath>
#include <vector>

#include "apps/skarnhold/trace.h"
#include "engine/core/engine.h"
#include "engine/math/mathf.h"
#include "game/combat/player_network.h"
#include "game/player/fps_controller.h"
#include "game/player/soldier_ownership.h"
#include "net/package/network_client.h"

namespace skarnhold {
namespace {

// Millimetres (and tenths of a degree) are plenty to follow a soldier, and keep equal runs equal
// as text.
double Rounded(float v, double perUnit) { return std::round(static_cast<double>(v) * perUnit) / perUnit; }

engine::Data Place(engine::Vec3 p) {
  return engine::Data::List{Rounded(p.x, 1000), Rounded(p.y, 1000), Rounded(p.z, 1000)};
}

}  // namespace

void SoldierTrace::AfterFrame() {
  if (!trace_.Enabled()) return;
  const engine::Time& time = engine_.GetTime();
  // The small tolerance lets a frame count as on the mark when rounding leaves its time a hair
  // short of it.
  if (time.time + 1e-9 < next_) return;
  const game::FPSController* soldier = game::FindLocalSoldier(engine_);
  std::vector<const game::PlayerNetwork*> copies;
  for (const game::PlayerNetwork* p : engine_.FindObjectsOfType<game::PlayerNetwork>())
    if (p->SetUp() && !p->isMine && !p->Object().DestroyRequested()) copies.push_back(p);
  // The due time stays as it is here, so once it has passed, the first frame with a soldier is
  // written without further delay.
  if (soldier == nullptr && copies.empty()) return;
  // The first frame at or after each multiple of the interval writes one.
  next_ = (std::floor(time.time / kInterval + 1e-6) + 1) * kInterval;
  const auto* client = engine_.Find<net::NetworkClient>();
  const double serverTime = client != nullptr ? client->ServerTime() : 0;
  if (soldier != nullptr) {
    const engine::Transform& t = soldier->GetTransform();
    const engine::Vec3 forward = t.Forward();
    // With x as the first argument, a forward of (0, 0, 1) gives 0 and (1, 0, 0) gives 90.
    const float heading = std::atan2(forward.x, forward.z) * engine::math::kRad2Deg;
    trace_.Write(time.time, time.frameCount, "soldier",
                 {{"position", Place(t.Position())},
                  {"heading", Rounded(heading, 10)},
                  {"state", soldier->movementState},
                  {"serverTime", serverTime}});
  }
  for (const game::PlayerNetwork* copy : copies)
    trace_.Write(
        time.time, time.frameCount, "copy",
        {{"owner", copy->playerID}, {"position", Place(copy->GetTransform().Position())}, {"serverTime", serverTime}});
}

}  // namespace skarnhold

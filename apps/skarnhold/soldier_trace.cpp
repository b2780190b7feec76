#include "apps/skarnhold/soldier_trace.h"

#include <cmath>

#include "apps/skarnhold/trace.h"
#include "engine/core/engine.h"
#include "engine/math/mathf.h"
#include "game/player/fps_controller.h"
#include "game/player/soldier_ownership.h"

namespace skarnhold {
namespace {

// Millimetres (and tenths of a degree) are plenty to follow a soldier, and keep equal runs equal
// as text.
double Rounded(float v, double perUnit) { return std::round(static_cast<double>(v) * perUnit) / perUnit; }

}  // namespace

void SoldierTrace::AfterFrame() {
  if (!trace_.Enabled()) return;
  const engine::Time& time = engine_.GetTime();
  if (time.time + 1e-9 < next_) return;
  const game::FPSController* soldier = game::FindLocalSoldier(engine_);
  if (soldier == nullptr) return;
  // The first frame at or after each multiple of the interval writes one.
  next_ = (std::floor(time.time / kInterval + 1e-6) + 1) * kInterval;
  const engine::Transform& t = soldier->GetTransform();
  const engine::Vec3 p = t.Position();
  const engine::Vec3 forward = t.Forward();
  const float heading = std::atan2(forward.x, forward.z) * engine::math::kRad2Deg;
  trace_.Write(time.time, time.frameCount, "soldier",
               {{"position", engine::Data::List{Rounded(p.x, 1000), Rounded(p.y, 1000), Rounded(p.z, 1000)}},
                {"heading", Rounded(heading, 10)},
                {"state", soldier->movementState}});
}

}  // namespace skarnhold

/*
 * Computes each particle afresh from the burst's seed, its index and an age, with no stored
 * particle state. OnEnable draws a seed, notes the start time and adds the burst to the
 * RenderScene; ParticleAt can then be asked about any index and age, in any order. Start may
 * schedule the destruction of the whole object.
 */
#include "engine/render/particle_burst.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/core/reflect_enum.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/render/render_scene.h"

namespace engine {
namespace {

// 32 well-mixed bits from the burst's seed, the particle and which of its numbers is wanted.
std::uint32_t Mix(std::uint32_t seed, std::uint32_t particle, std::uint32_t which) {
  // `which` is 0 for the life, 1 and 2 for the direction and 3 for the speed; renumbering them
  // changes what a given seed looks like.
  std::uint32_t h = seed ^ (particle * 0x9E3779B9u) ^ (which * 0x85EBCA6Bu);
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

float Unit(std::uint32_t seed, int particle, std::uint32_t which) {
  return Random::UnitFloat(Mix(seed, static_cast<std::uint32_t>(particle), which));
}

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

// Subtracts in double and narrows afterwards, so a small age keeps its precision late in a long
// game.
float ParticleBurst::Age() const { return static_cast<float>(GetEngine().GetTime().time - startTime_); }

bool ParticleBurst::ParticleAt(int index, float age, Particle& out) const {
  // Written as !(age >= 0) so that a NaN age is refused too.
  if (index < 0 || index >= std::min(count, kMaxParticles) || !(age >= 0)) return false;
  // Each particle lives 70 to 100 % of the lifetime, so the burst thins out before it ends.
  const float life = Finite(lifetime, 0) * (0.7f + 0.3f * Unit(seed_, index, 0));
  // This also turns away a zero or negative life, so life is above zero where age is divided by
  // it.
  if (!(age < life)) return false;
  const float spread = math::Clamp(Finite(spreadAngle, 0), 0.0f, 180.0f) * math::kDeg2Rad;
  // Even steps in the cosine, not in the angle, spread the directions evenly over the cone. At 45
  // degrees the cosine runs from 1 to about 0.71, at 180 from 1 to -1.
  const float cosTheta = 1 - (1 - std::cos(spread)) * Unit(seed_, index, 1);
  const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
  const float phi = 2 * math::kPi * Unit(seed_, index, 2);
  const float variation = math::Clamp01(Finite(speedVariation, 0));
  const float v = Finite(speed, 0) * (1 - variation * Unit(seed_, index, 3));
  const Transform& t = GetTransform();
  const Vec3 direction = t.Rotation() * Vec3(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);
  const float fall = 0.5f * Finite(gravity, 0) * age * age;
  out.position = t.Position() + direction * (v * age) - Vec3(0, fall, 0);
  const float through = age / life;
  // Measured against the particle's own life: halfway through it, the default sizes give 0.05.
  out.size = std::max(0.0f, math::Lerp(Finite(size, 0), Finite(endSize, 0), through));
  out.color = color;
  if (fadeOut) out.color.a *= 1 - through;
  return true;
}

void ParticleBurst::Restart(std::uint32_t seed) {
  seed_ = seed;
  startTime_ = GetEngine().GetTime().time;
}

void ParticleBurst::OnEnable() {
  Engine& engine = GetEngine();
  Restart(engine.GetRandom().NextU32());
  engine.Get<RenderScene>().Add(*this);
}

void ParticleBurst::Start() {
  // Start can come later than OnEnable, so the time already passed is taken off: a lifetime of 0.6
  // at age 0.02 leaves 0.58.
  if (destroyObject) GetEngine().Destroy(&Object(), std::max(0.0f, Finite(lifetime, 0) - Age()));
}

void ParticleBurst::OnDisable() { GetEngine().Get<RenderScene>().Remove(*this); }

void ParticleBurst::Reflect(Reflector& r) {
  r.Field("count", count);
  r.Field("speed", speed);
  r.Field("speedVariation", speedVariation);
  r.Field("spreadAngle", spreadAngle);
  r.Field("lifetime", lifetime);
  r.Field("size", size);
  r.Field("endSize", endSize);
  r.Field("color", color);
  r.Field("gravity", gravity);
  r.Field("fadeOut", fadeOut);
  ReflectEnum(r, *this, "blend", blend, BlendMode::Additive);
  r.Field("texture", texture);
  r.Field("destroyObject", destroyObject);
}

}  // namespace engine

#pragma once
// A burst of short-lived particles (impacts, blood) drawn as camera-facing squares. Each time it
// is switched on, it throws `count` particles from its object's position into a cone of
// `spreadAngle` degrees about the object's forward axis (180: every direction), at speeds
// between `speed` * (1 - `speedVariation`) and `speed`; they fall with `gravity` (units per
// second squared, downwards) and fade out over `lifetime` seconds of game time.
//
// The particles follow from one number drawn from the engine's random numbers when the burst
// starts, and from the time since: nothing is stepped per frame, so a burst costs nothing while
// nobody renders, and the same seed gives the same burst. They move with the burst's object.
// With `destroyObject` (read when the burst starts, at the frame after it was switched on), the
// object is destroyed once the last particle has faded.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/math/types.h"
#include "engine/render/render_list.h"

namespace engine {

class ParticleBurst final : public Behaviour<ParticleBurst> {
 public:
  int count = 12;  // at most kMaxParticles
  float speed = 4;
  float speedVariation = 0.5f;  // 0..1
  float spreadAngle = 45;  // degrees off the forward axis
  float lifetime = 0.6f;  // seconds
  float size = 0.08f;  // world units across
  float endSize = 0.02f;  // at the end of the lifetime
  Color color{1, 1, 1, 1};
  float gravity = 9.81f;
  bool fadeOut = true;  // alpha falls to 0 over the lifetime
  BlendMode blend = BlendMode::Alpha;
  std::string texture;  // empty: the built-in soft dot
  bool destroyObject = true;

  static constexpr int kMaxParticles = 256;

  // One particle at `age` seconds after the start: false once it has faded (or does not exist).
  struct Particle {
    Vec3 position;
    float size;
    Color color;
  };
  bool ParticleAt(int index, float age, Particle& out) const;
  // Seconds of game time since the burst started.
  float Age() const;
  bool Finished() const { return Age() >= lifetime; }
  std::uint32_t Seed() const { return seed_; }
  // Restarts the burst with a given seed (tests, replays).
  void Restart(std::uint32_t seed);

  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;
  static constexpr std::string_view kTypeName = "ParticleBurst";
  std::string_view TypeName() const override { return kTypeName; }

 private:
  std::uint32_t seed_ = 0;
  double startTime_ = 0;
};

}  // namespace engine

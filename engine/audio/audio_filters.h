#pragma once
// Filters on a sound source's object, applied to what the source plays, in component order.
// Active filters tell the audio module which objects carry any, so that sources elsewhere are
// mixed without a look at their components.
#include "engine/core/component.h"

namespace engine {

class AudioLowPassFilter : public Behaviour<AudioLowPassFilter> {
 public:
  float cutoffFrequency = 5000;  // Hz
  float lowpassResonanceQ = 1;

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;
  static constexpr std::string_view kTypeName = "AudioLowPassFilter";
  std::string_view TypeName() const override { return kTypeName; }
};

class AudioHighPassFilter : public Behaviour<AudioHighPassFilter> {
 public:
  float cutoffFrequency = 5000;  // Hz
  float highpassResonanceQ = 1;

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;
  static constexpr std::string_view kTypeName = "AudioHighPassFilter";
  std::string_view TypeName() const override { return kTypeName; }
};

}  // namespace engine

#pragma once
// A weapon's reload sounds as a timed sequence: each entry's clip starts its delay after the
// previous entry started (the first, after the call), as a positional one-shot emitter under
// the weapon's object. A Play ends the sequence still running, if any, with its emitters. When the weapon object is
// deactivated (a switch), running sequences end and their emitters go with them.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace game {

class ReloadSound : public engine::Behaviour<ReloadSound> {
 public:
  static constexpr std::string_view kTypeName = "ReloadSound";
  std::string_view TypeName() const override { return kTypeName; }

  struct Reload {
    float delay = 0;
    std::string clip;  // a clip of the audio library, by name
    void Reflect(engine::Reflector& r);
  };

  static constexpr std::string_view kSequence = "PlayOrdered";

  std::vector<Reload> reloadSounds;

  void Play();
  engine::Routine PlayOrdered();

  void OnDisable() override;
  void Reflect(engine::Reflector& r) override;

 private:
  std::vector<engine::ObjectRef> emitters_;
};

}  // namespace game

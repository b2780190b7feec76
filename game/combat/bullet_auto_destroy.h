#pragma once
// Removes its object `timeOut` seconds after the object starts in the scene (impact effects).
#include <string_view>

#include "engine/core/component.h"

namespace game {

class BulletAutoDestroy : public engine::Behaviour<BulletAutoDestroy> {
 public:
  static constexpr std::string_view kTypeName = "BulletAutoDestroy";
  std::string_view TypeName() const override { return kTypeName; }

  float timeOut = 5;

  void Start() override;
  void Reflect(engine::Reflector& r) override;
};

}  // namespace game

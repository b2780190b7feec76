#pragma once
// A quiet engine instance with a screen of the given size, for tests of the HUD's pieces.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/install/engine_modules.h"

namespace game::testing {

class HudEngineTest : public ::testing::Test {
 protected:
  explicit HudEngineTest(int width, int height) : engine_(Options()) {
    engine::InstallEngineModules(engine_);
    engine_.GetDisplay().SetScreenSize(width, height);
  }

  static engine::EngineOptions Options() {
    engine::EngineOptions o;
    o.echoLog = false;
    return o;
  }

  engine::Engine engine_;
};

}  // namespace game::testing

#pragma once
// The game's own content loaded and installed into one engine with no relay, scenes loaded by
// build index: the match harness's content loading for tests of the content alone.
#include <gtest/gtest.h>

#include <memory>

#include "content/game_content.h"
#include "content/install.h"
#include "engine/core/engine.h"
#include "engine/install/engine_modules.h"
#include "game/match/game_modules.h"
#include "net/package/client_modules.h"
#include "platform/host/host_platform.h"
#include "testing/match/match_harness.h"

namespace game::testing {

class InstalledGame : public ::testing::Test {
 protected:
  void SetUp() override {
    content_ = LoadGameContent(platform::BuiltInAssetRoot());
    engine::EngineOptions options;
    options.platform = platform::HostFiles();
    options.echoLog = false;
    engine_ = std::make_unique<engine::Engine>(options);
    engine::InstallEngineModules(*engine_);
    net::InstallClientModules(*engine_);
    game::InstallGameModules(*engine_);
    content::Install(*engine_, content_);
  }
  void Load(int index) {
    engine_->LoadScene(index);
    engine_->Step(1.0 / 60);
  }
  void Load(std::string_view name) { Load(engine_->Scenes().IndexOf(name)); }
  void Run(double seconds) { engine_->AdvanceSeconds(seconds, 1.0 / 60); }
  std::shared_ptr<const content::GameContent> content_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace game::testing

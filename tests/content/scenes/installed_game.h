/*
 * Builds a fresh engine around the built-in content for each test. SetUp registers the component
 * types before loading, as the loader is given them, then installs the engine, client and game
 * modules in that order and the content last. Load and Run then move the scene on in steps of a
 * sixtieth of a second.
 */
#pragma once
// The game's own content loaded and installed into one engine, scenes loaded by build index.
#include <gtest/gtest.h>

#include <memory>

#include "content/component_types.h"
#include "content/content_loader.h"
#include "content/install.h"
#include "engine/core/engine.h"
#include "engine/install/engine_modules.h"
#include "game/match/game_modules.h"
#include "net/package/client_modules.h"
#include "platform/host/host_platform.h"

namespace content {

class InstalledGame : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ComponentTypes types;
    RegisterComponentTypes(types);
    std::string error;
    content_ = LoadContent(platform::BuiltInAssetRoot(), &types, &error);
    // A fatal assertion returns from SetUp, so null content never reaches Install.
    ASSERT_NE(content_, nullptr) << error;
    engine::EngineOptions options;
    options.platform = platform::HostFiles();
    options.echoLog = false;
    engine_ = std::make_unique<engine::Engine>(options);
    engine::InstallEngineModules(*engine_);
    net::InstallClientModules(*engine_);
    game::InstallGameModules(*engine_);
    Install(*engine_, content_);
  }
  void Load(int index) {
    engine_->LoadScene(index);
    engine_->Step(1.0 / 60);
  }
  void Load(std::string_view name) { Load(engine_->Scenes().IndexOf(name)); }
  void Run(double seconds) { engine_->AdvanceSeconds(seconds, 1.0 / 60); }
  std::shared_ptr<const GameContent> content_;
  // Declared after the content, so it is destroyed first and the content outlives it.
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace content

#pragma once
// What every figure's peer starts from: the host's files, no log echo, and every layer's modules.
#include "engine/core/engine.h"
#include "engine/install/engine_modules.h"
#include "game/match/game_modules.h"
#include "net/package/client_modules.h"
#include "platform/host/host_platform.h"

namespace bench {

inline engine::EngineOptions QuietOptions() {
  engine::EngineOptions options;
  options.platform = platform::HostFiles();
  options.echoLog = false;
  return options;
}

// The engine's, the client package's and the game's modules, as the client creates them.
inline void InstallModules(engine::Engine& e) {
  engine::InstallEngineModules(e);
  net::InstallClientModules(e);
  game::InstallGameModules(e);
}

}  // namespace bench

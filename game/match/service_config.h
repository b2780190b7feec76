#pragma once
// Where the multiplayer service is: the address the connect menu connects to. One per engine
// instance; the client's command line, a test harness or the embedded relay sets it.
#include <cstdint>
#include <string>

#include "engine/core/module.h"
#include "net/client/client_core.h"

namespace engine {
class Engine;
}

namespace game {

class ServiceConfig : public engine::Module {
 public:
  explicit ServiceConfig(engine::Engine& /*engine*/) {}
  std::string host = "127.0.0.1";
  std::uint16_t port = net::kDefaultRelayPort;
};

}  // namespace game

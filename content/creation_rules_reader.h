#pragma once
// The templates peers create over the network, and by whom (networked.json):
//
//   {"templates": [{"template": "Soldier", "createdBy": "player", "perOwner": 1},
//                  {"template": "RoomController", "createdBy": "scene"}]}
//
// "createdBy" is "player" (any player, for itself), "master" (the master client only) or "scene"
// (every peer's scene makes its own, so a networked one is refused); "perOwner" bounds the live
// objects of the template one owner has (none when absent). A template left out is refused.
#include <optional>
#include <string>
#include <string_view>

#include "net/package/creation_rules.h"

namespace engine {
class Data;
}

namespace net {
class NetworkClient;
}

namespace content {

std::optional<net::CreationRules> ReadCreationRules(const engine::Data& data, std::string_view what,
                                                    std::string* error);

// Reads a rules file into the client package, for rigs that take templates without the whole
// content; false with the reason when the file is missing or malformed.
bool AddCreationRulesFile(net::NetworkClient& client, const std::string& path, std::string* error);

}  // namespace content

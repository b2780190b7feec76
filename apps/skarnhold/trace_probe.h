#pragma once
// What a headless run writes to its trace: a component that lives across scene loads and hears
// scene loads and the room's and players' property changes, and a check after every frame for
// GUI controls that changed.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/data.h"
#include "engine/math/types.h"
#include "net/package/network_listener.h"

namespace net {
class Value;
}

namespace skarnhold {

class TraceWriter;

// A property value as trace data: numbers, texts, lists; a player as {"actor": n}.
engine::Data ValueToData(const net::Value& value);
engine::Data TableToData(const net::Table& table);

class TraceProbe : public engine::Behaviour<TraceProbe>, public net::NetworkListener {
 public:
  TraceWriter* trace = nullptr;

  void Awake() override;
  void OnDestroy() override;
  void OnSceneLoaded(int buildIndex) override;
  std::string_view TypeName() const override { return "TraceProbe"; }

  void OnJoinedRoom() override;
  void OnLeftRoom() override;
  void OnPlayerJoined(const net::Player& player) override;
  void OnPlayerLeft(const net::Player& player) override;
  void OnRoomPropertiesChanged(const net::Table& changed) override;
  void OnPlayerPropertiesChanged(const net::Player& player, const net::Table& changed) override;

  // Writes the last frame's GUI controls when they differ from those written last.
  void CheckGui();
  // Writes the render resolution and full-screen state when they differ from those written last.
  void CheckDisplay();
  void Write(std::string_view type, engine::Data::Table fields);

 private:
  struct Shown {
    int kind;
    std::string text;
    engine::Rect rect;
    bool enabled;
    bool operator==(const Shown&) const = default;
  };
  std::vector<Shown> lastControls_;
  int lastWidth_ = 0, lastHeight_ = 0;
  bool lastFullScreen_ = false;
  bool listening_ = false;
};

}  // namespace skarnhold

/*
 * Turns what the engine and the network report into trace entries. Scene, room and player events
 * arrive as callbacks and are written as they come, while the GUI and the display are polled and
 * compared with a remembered copy, so only changes are written. Both routes end in Write, which
 * stamps the entry with the engine's time and frame. Network values pass through a pair of
 * mutually recursive converters first.
 */
#include "apps/skarnhold/trace_probe.h"

#include "apps/skarnhold/trace.h"
#include "engine/core/engine.h"
#include "engine/gui/gui.h"
#include "net/package/network_client.h"

namespace skarnhold {
namespace {

engine::Data Number(double v) { return engine::Data(v); }

}  // namespace

// Keeps the order of the table's entries. Nested tables come back here through ValueToData.
engine::Data TableToData(const net::Table& table) {
  engine::Data::Table out;
  for (const net::TableEntry& e : table.Entries()) out.emplace_back(e.key, ValueToData(e.value));
  return engine::Data(std::move(out));
}

engine::Data ValueToData(const net::Value& value) {
  // The visitor needs an overload for each alternative the value can hold, or std::visit does not
  // compile.
  struct Visitor {
    // An empty value stands for a removed key, which the trace shows as null.
    engine::Data operator()(std::monostate) const { return engine::Data(); }
    engine::Data operator()(bool b) const { return engine::Data(b); }
    engine::Data operator()(std::int32_t i) const { return Number(i); }
    engine::Data operator()(float f) const { return Number(f); }
    engine::Data operator()(double d) const { return Number(d); }
    engine::Data operator()(const std::string& s) const { return engine::Data(s); }
    engine::Data operator()(const std::vector<std::int32_t>& v) const {
      engine::Data::List l;
      for (std::int32_t i : v) l.push_back(Number(i));
      return engine::Data(std::move(l));
    }
    engine::Data operator()(const net::Vec3& v) const {
      return engine::Data(engine::Data::List{Number(v.x), Number(v.y), Number(v.z)});
    }
    engine::Data operator()(const net::Quat& q) const {
      // The order is w first, then x, y, z; a reader of the trace has to keep to it.
      return engine::Data(engine::Data::List{Number(q.w), Number(q.x), Number(q.y), Number(q.z)});
    }
    engine::Data operator()(const net::PlayerRef& p) const {
      return engine::Data(engine::Data::Table{{"actor", Number(p.actor)}});
    }
    engine::Data operator()(const net::Table& t) const { return TableToData(t); }
  };
  return std::visit(Visitor{}, value.Raw());
}

void TraceProbe::Awake() {
  // Without this the probe would go with the scene it was created in and miss the loads that
  // follow.
  GetEngine().KeepAcrossLoads(&Object());
  GetEngine().Get<net::NetworkClient>().AddListener(this);
  listening_ = true;
}

void TraceProbe::OnDestroy() {
  // Unregisters only what Awake registered, so the client is not left with a pointer to a
  // destroyed listener.
  if (listening_) GetEngine().Get<net::NetworkClient>().RemoveListener(this);
  listening_ = false;
}

void TraceProbe::Write(std::string_view type, engine::Data::Table fields) {
  // The trace is attached after the component is created, so events can arrive before there is
  // one; they are dropped.
  if (trace == nullptr) return;
  const engine::Time& t = GetEngine().GetTime();
  trace->Write(t.time, t.frameCount, type, std::move(fields));
}

void TraceProbe::OnSceneLoaded(int buildIndex) {
  Write("scene", {{"index", buildIndex}, {"name", GetEngine().ActiveSceneName()}});
}

void TraceProbe::OnJoinedRoom() {
  const net::NetworkClient& client = GetEngine().Get<net::NetworkClient>();
  const net::RoomState* room = client.CurrentRoom();
  if (room == nullptr) return;
  engine::Data::List players;
  for (const net::Player& p : room->players) players.emplace_back(p.name);
  // When there is no local player the name is written empty, and the actor number still identifies
  // the peer.
  const net::Player* self = client.LocalPlayer();
  Write("room",
        {{"joined", room->name},
         {"players", engine::Data(std::move(players))},
         {"me", engine::Data::Table{{"actor", client.LocalActor()}, {"name", self != nullptr ? self->name : ""}}},
         {"props", TableToData(room->properties)}});
}

void TraceProbe::OnPlayerJoined(const net::Player& player) {
  // Joining, leaving and property changes share the type "player"; the extra key tells them apart.
  Write("player", {{"actor", player.actor}, {"name", player.name}, {"joined", true}});
}

void TraceProbe::OnPlayerLeft(const net::Player& player) {
  Write("player", {{"actor", player.actor}, {"name", player.name}, {"left", true}});
}

void TraceProbe::OnLeftRoom() { Write("room", {{"left", true}}); }

void TraceProbe::OnRoomPropertiesChanged(const net::Table& changed) {
  Write("room", {{"props", TableToData(changed)}});
}

void TraceProbe::OnPlayerPropertiesChanged(const net::Player& player, const net::Table& changed) {
  Write("player", {{"actor", player.actor}, {"name", player.name}, {"props", TableToData(changed)}});
}

void TraceProbe::CheckGui() {
  const auto& list = GetEngine().Get<engine::Gui>().LastDrawList();
  std::vector<Shown> now;
  now.reserve(list.size());
  // Copies the values, because the comparison needs them after the GUI has drawn other frames. The
  // rectangle is included, so a control that only moves also causes an entry.
  for (const engine::GuiDrawCommand& c : list) now.push_back({static_cast<int>(c.kind), c.text, c.rect, c.enabled});
  // The remembered list starts empty, so nothing is written until a control is drawn. A screen
  // that loses its last control does write an entry, with an empty list.
  if (now == lastControls_) return;
  lastControls_ = std::move(now);
  engine::Data::List controls;
  for (const engine::GuiDrawCommand& c : list) {
    controls.emplace_back(engine::Data::Table{
        {"kind", std::string(engine::ToString(c.kind))},
        {"text", c.text},
        {"rect", engine::Data::List{Number(c.rect.x), Number(c.rect.y), Number(c.rect.width), Number(c.rect.height)}},
        {"enabled", c.enabled}});
  }
  Write("gui", {{"controls", engine::Data(std::move(controls))}});
}

void TraceProbe::CheckDisplay() {
  const engine::Display& d = GetEngine().GetDisplay();
  // The remembered size starts at 0 by 0, so the first check with a real size writes an entry.
  if (d.Width() == lastWidth_ && d.Height() == lastHeight_ && d.FullScreen() == lastFullScreen_) return;
  lastWidth_ = d.Width();
  lastHeight_ = d.Height();
  lastFullScreen_ = d.FullScreen();
  Write("display", {{"width", lastWidth_}, {"height", lastHeight_}, {"fullScreen", lastFullScreen_}});
}

}  // namespace skarnhold

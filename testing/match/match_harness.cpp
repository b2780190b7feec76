/*
 * Runs a match by stepping one rig, which holds the relay, the engines and the virtual clock, a
 * fixed time per frame. Peers are added with the whole game's content or put straight into a room,
 * and each is wrapped in a Peer that drives its engine. Input sent through a Peer takes effect
 * when frames run, so helpers such as EnterText pair the two. Waits are measured on the rig's
 * clock, not on real time.
 */
#include "testing/match/match_harness.h"

#include <stdexcept>

#include "content/component_types.h"
#include "content/content_loader.h"
#include "content/game_content.h"
#include "content/install.h"
#include "engine/core/engine.h"
#include "engine/install/engine_modules.h"
#include "game/match/game_modules.h"
#include "game/match/room_controller.h"
#include "game/match/service_config.h"
#include "game/settings/properties.h"
#include "game/settings/property_readers.h"
#include "net/package/network_client.h"
#include "net/testing/peer_rig.h"
#include "platform/host/host_platform.h"
#include "testing/match/room_setup.h"

namespace game::testing {

MatchHarness::MatchHarness(std::uint64_t seed, double frameSeconds, net::RelayOptions relay)
    : frameSeconds_(frameSeconds),
      rig_(std::make_unique<net::testing::PeerRig>(seed, std::move(relay), platform::HostFiles())) {}

// Defined here because the header only forward-declares PeerRig, and unique_ptr needs the complete
// type to delete it.
MatchHarness::~MatchHarness() = default;

std::shared_ptr<const content::GameContent> LoadGameContent(const std::string& assetRoot) {
  engine::ComponentTypes types;
  content::RegisterComponentTypes(types);
  std::string error;
  auto loaded = content::LoadContent(assetRoot, &types, &error);
  if (!loaded) throw std::runtime_error("the game's content does not load: " + error);
  return loaded;
}

const std::shared_ptr<const content::GameContent>& MatchHarness::Content() {
  if (!content_) content_ = LoadGameContent(rig_->Platform().assetRoot);
  return content_;
}

Peer& MatchHarness::AddPeer(const PeerOptions& options) {
  // Fills content_ before the callback below hands it to Install; later peers share the same
  // loaded content.
  Content();
  engine::Engine& e = rig_->AddPeer([&](engine::Engine& engine) {
    engine.GetDisplay().SetScreenSize(options.screenWidth, options.screenHeight);
    engine::InstallEngineModules(engine);
    InstallGameModules(engine);
    content::Install(engine, content_);
    if (options.reachRelay) {
      const net::ClientSettings relay = rig_->Settings();
      ServiceConfig& service = engine.Get<ServiceConfig>();
      service.host = relay.host;
      service.port = options.relayPort >= 0 ? static_cast<std::uint16_t>(options.relayPort) : relay.port;
    }
    // Runs after the modules and the service address are set, so it can still change them, and
    // before a scene load is requested.
    if (options.beforeStart) options.beforeStart(engine);
    if (options.startScene >= 0) engine.LoadScene(options.startScene);
  });
  peers_.push_back(std::make_unique<Peer>(e));
  return *peers_.back();
}

Peer& MatchHarness::JoinRoom(const std::string& playerName, const RoomSpec& spec) {
  engine::Engine& e = rig_->AddPeer([&](engine::Engine& engine) { InstallRoomPeer(engine, spec); });
  // Held by pointer, so Peer references handed out earlier survive the vector growing.
  peers_.push_back(std::make_unique<Peer>(e));
  net::RoomOptions options;
  options.maxPlayers = spec.maxPlayers;
  options.ownWriteValues = props::OwnWriteValues();
  options.properties.Set(props::kMapName, net::Value("TestMap"));
  options.properties.Set(props::kGameMode, net::Value(spec.mode));
  options.properties.Set(props::kRoundDuration, net::Value(spec.roundDuration));
  if (spec.killLimit > 0) options.properties.Set(props::kKillLimit, net::Value(spec.killLimit));
  rig_->ConnectAndJoin(e, playerName, kTestRoomName, options);
  EnterRoomMap(e);
  const bool ready = RunUntil([&] {
    RoomController* rc = CurrentRoomController(e);
    return rc != nullptr && rc->DoneSetup();
  });
  if (!ready) throw std::runtime_error(playerName + " did not finish entering the room");
  return *peers_.back();
}

Peer& MatchHarness::PeerOf(const engine::Engine& engine) {
  for (auto& p : peers_)
    if (&p->Engine() == &engine) return *p;
  throw std::runtime_error("not a peer of this harness");
}

void MatchHarness::Frames(int count) {
  for (int i = 0; i < count; ++i) rig_->Step(frameSeconds_);
}

void MatchHarness::Advance(double seconds) {
  // Stopping half a frame early keeps rounding in the summed clock from adding or dropping a
  // frame. At 1/50 s, advancing one second from 0 gives an end of 0.99: the clock reads 0.98 after
  // 49 steps, so a 50th runs and the loop stops at 1.00.
  const double end = Now() + seconds - frameSeconds_ * 0.5;
  while (Now() < end) rig_->Step(frameSeconds_);
}

bool MatchHarness::RunUntil(const std::function<bool()>& done, double maxSeconds) {
  const double end = Now() + maxSeconds;
  // The condition is tested before any step, so one that already holds runs no frame, and it is
  // tested once more after the last step before giving up.
  while (!done()) {
    if (Now() >= end) return false;
    rig_->Step(frameSeconds_);
  }
  return true;
}

bool MatchHarness::EnterText(Peer& peer, int field, std::string_view text) {
  const engine::GuiDrawCommand* f = peer.TextField(field);
  if (f == nullptr) return false;
  // Taken before any frame runs, because f points into the control list of the last frame.
  const std::size_t erase = f->text.size();
  if (!peer.Click(*f)) return false;
  Frames(1);
  // One backspace per frame: a key is down for one frame only. The caret sits where the click
  // put it, so the end key goes first.
  peer.TapKey(engine::Key::End);
  Frames(1);
  // With "abc" in the field the whole call runs six frames: one for the click, one for End, three
  // for the backspaces and one for the typing.
  for (std::size_t i = 0; i < erase; ++i) {
    peer.TapKey(engine::Key::Backspace);
    Frames(1);
  }
  peer.Type(text);
  Frames(1);
  return true;
}

bool MatchHarness::PressAndRun(Peer& peer, std::string_view label, int frames) {
  // Peer::Press does not look at the enabled state, hence the CanPress test. On failure no frame
  // runs.
  if (!peer.CanPress(label) || !peer.Press(label)) return false;
  Frames(frames);
  return true;
}

bool MatchHarness::RunUntilShown(Peer& peer, std::string_view label, double maxSeconds) {
  return RunUntil([&] { return peer.Shows(label); }, maxSeconds);
}

double MatchHarness::Now() const { return rig_->Now(); }

}  // namespace game::testing

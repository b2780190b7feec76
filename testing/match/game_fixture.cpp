/*
 * Test helpers that take an engine instance and act on the peer driving it, through the shared
 * match harness. Press and TapKey also step the harness, so the game has run on their input by the
 * time they return. Content-only tests get their single peer from SetUp, which must have run
 * before Load uses engine_.
 */
#include "testing/match/game_fixture.h"

#include <stdexcept>

#include "game/match/room_controller.h"
#include "net/package/network_client.h"

namespace game::testing {

engine::Engine& GameFixture::Join(const std::string& name, const RoomSpec& spec) {
  return match_.JoinRoom(name, spec).Engine();
}

void GameFixture::Leave(engine::Engine& peer) {
  // A failed ASSERT returns from this helper only; the test body that called it goes on.
  ASSERT_TRUE(Net(peer).LeaveRoom()) << Net(peer).Core().LastError();
  RunUntil([&] { return !Net(peer).InRoom(); });
}

RoomController& GameFixture::Rc(engine::Engine& peer) {
  RoomController* rc = CurrentRoomController(peer);
  if (rc == nullptr) throw std::runtime_error("no round controller");
  return *rc;
}

net::NetworkClient& GameFixture::Net(engine::Engine& peer) { return peer.Get<net::NetworkClient>(); }

void GameFixture::Press(engine::Engine& peer, std::string_view label) {
  EXPECT_TRUE(match_.PeerOf(peer).Press(label)) << "no control \"" << label << "\"";
  match_.Frames(2);
}

void GameFixture::TapKey(engine::Engine& peer, engine::Key key) {
  peer.GetInput().TapKey(key);
  match_.Frames(1);
}

double GameFixture::ServerTime(engine::Engine& peer) { return Net(peer).ServerTime(); }

void GameFixture::SetPlayerInt(engine::Engine& master, std::int32_t actor, std::string_view key, int value) {
  ASSERT_TRUE(Net(master).SetPlayerProperties(actor, net::Table{{std::string(key), net::Value(value)}}))
      << Net(master).Core().LastError();
}

void InstalledGame::SetUp() {
  PeerOptions options;
  // A negative index loads no scene, so each test picks its own with Load.
  options.startScene = -1;
  options.reachRelay = false;
  engine_ = &match_.AddPeer(options).Engine();
  content_ = match_.Content();
}

void InstalledGame::Load(int index) {
  engine_->LoadScene(index);
  match_.Frames(1);
}

}  // namespace game::testing

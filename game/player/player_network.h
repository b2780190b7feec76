#pragma once
// The soldier's replication: the owner's copy writes the soldier's state to the network's state
// stream (position, aim point, weapon, firing, movement state) at the package's send rate, 20 a
// second, unreliably; every other copy keeps the samples it receives and shows the soldier where
// its owner had it a fixed delay ago, turned towards the owner's aim point.
#include <string_view>

#include "engine/core/component.h"
#include "engine/math/types.h"
#include "game/player/state_buffer.h"
#include "net/package/network_behaviour.h"

namespace game {

class FPSController;

class PlayerNetwork : public engine::Behaviour<PlayerNetwork>, public net::NetworkBehaviour {
 public:
  static constexpr std::string_view kTypeName = "PlayerNetwork";
  std::string_view TypeName() const override { return kTypeName; }

  // How far behind server time remote copies are shown, in seconds.
  double interpolationBackTime = 0.37;
  float positionSmoother = 17.5f;  // aim smoothing rate per second

  // --- what the last kept sample said ---
  engine::Vec3 playerPos{0, 0, 0};
  engine::Vec3 aimPos{0, 0, 0};
  int currentWeaponIndex = -1;
  bool isFiringRemote = false;
  int receivedMovementState = -1;
  // --- the remote copy's view of it ---
  engine::Vec3 smoothAimPos{0, 0, 0};
  float d = 0;  // distance from the shown position to the newest sample
  StateBuffer states;

  // Set at start: this copy is the owner's.
  bool isMine = false;

  void Start() override;
  void Update() override;
  bool StreamsState() const override { return true; }
  void OnSerializeState(net::StateStream& stream, const net::MessageInfo& info) override;
  void Reflect(engine::Reflector& r) override;

 private:
  void Write(net::StateStream& stream);
  void Read(net::StateStream& stream, const net::MessageInfo& info);
  // Tells the body what the soldier does this frame; `before` is where it stood last frame.
  void ShowMotion(engine::Vec3 before, float dt);
  bool started_ = false;
};

}  // namespace game

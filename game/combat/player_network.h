#pragma once
// The soldier's replication component, on every copy of a soldier. It sets the copy up as the
// local soldier (first-person rig, controls, the "Player" tag) or as another peer's copy (the
// third-person body, hit boxes, a name label, no controls), writes the owner's state to the
// network's state stream (position, aim point, weapon, firing, movement state) at the package's
// send rate, 20 a second, unreliably, and shows other peers' copies where their owners had them
// a fixed delay ago, turned towards the owner's aim point, with their weapon, shots, reloads
// and footsteps.
//
// Calls and samples can arrive in the same dispatch as the creation, before the engine starts
// the component: every handler runs the set-up first, so it always finds a set-up soldier.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/types.h"
#include "game/combat/hit_box.h"
#include "game/player/state_buffer.h"
#include "net/package/network_behaviour.h"

namespace engine {
class AudioSource;
class Camera;
class Collider;
class MeshRenderer;
class Text;
}  // namespace engine

namespace game {

class FPSController;
class FPSMouseLook;
class PlayerWeapons;
class SoldierMotion;

inline constexpr std::string_view kFireRemoteRpc = "FireRemoteRPC";
inline constexpr std::string_view kDoReloadRemoteRpc = "DoReloadRemote";

// Whether a remote soldier's name label shows: teammates in a team game, everybody for a
// spectator (team 0), nobody otherwise, and never a dead soldier.
bool ShowsNameLabel(int soldierTeam, int ourTeam, std::string_view gameMode, bool alive);

class PlayerNetwork : public engine::Behaviour<PlayerNetwork>, public net::NetworkBehaviour {
 public:
  static constexpr std::string_view kTypeName = "PlayerNetwork";
  std::string_view TypeName() const override { return kTypeName; }

  static constexpr std::string_view kStepMethod = "PlayWalkingSoundInvoke";
  static constexpr float kStepDistance = 2.5f;  // ground covered per footstep
  static constexpr float kLadderStepDistance = 1.5f;
  static constexpr float kFirstStepDelay = 0.09f;
  static constexpr float kLabelHeight = 2.6f;
  static constexpr float kLabelRisePerUnit = 1.0f / 50;  // the label rises with distance
  static constexpr float kOffScreen = -350;

  // --- set by the template ---
  engine::ObjectRef soldierAnimation;  // the third-person body
  engine::Ref<engine::MeshRenderer> soldierBody;
  std::string teamALook, teamBLook;  // materials of the library
  std::string fpsHandMaterial;
  engine::Ref<PlayerWeapons> playerWeapons;
  engine::ObjectRef firstPersonView;
  engine::ObjectRef nameLabelTransform;
  engine::Ref<engine::Text> nameLabel, nameLabelShadow;
  engine::Ref<engine::AudioSource> walkingAudio;
  std::vector<std::string> walkingSounds, ladderSounds;  // clips of the audio library
  std::vector<engine::Ref<engine::Collider>> headHitBoxes, torsoHitBoxes, limbsHitBoxes;
  // How far behind server time remote copies are shown, in seconds.
  double interpolationBackTime = 0.37;
  float positionSmoother = 17.5f;  // aim smoothing rate per second

  // --- what the last kept sample said ---
  engine::Vec3 playerPos{0, 0, 0};
  engine::Vec3 aimPos{0, 0, 0};
  int currentWeaponIndex = -1;
  bool isFiringRemote = false;
  int receivedMovementState = -1;
  // --- the copy ---
  engine::Vec3 smoothAimPos{0, 0, 0};
  float d = 0;  // distance from the shown position to the newest sample
  StateBuffer states;
  int previousWeaponIndex = -1;  // the streamed weapon index last acted on
  int playerTeam = 0;
  std::int32_t playerID = 0;  // the owner's actor number
  bool isMine = false;
  engine::Ref<engine::Camera> mainCamera;  // the camera the name label is placed for
  engine::Vec3 screenPos{0, 0, 0};
  float offset = 0;
  int movementStateLocal = -1;  // the movement state the footsteps were set up for
  float stepLength = 0;
  // Footsteps played so far and the clip of the last one, for the HUD and checks.
  int footstepsPlayed = 0;
  std::string lastFootstep;

  // Runs the set-up once; later calls do nothing.
  void EnsureSetUp();
  bool SetUp() const { return setUp_; }
  bool PlayerKilled() const;
  void SetupBoxes(const std::vector<engine::Ref<engine::Collider>>& tmpBoxes, HitBox::BodyPart bp);

  // --- the soldier's calls ---
  void FireSingleRemote();
  void DoReload();
  void FireRemoteRPC(const net::MessageInfo& info);
  void DoReloadRemote(const net::MessageInfo& info);

  // --- footsteps ---
  void PlayWalkingSound();
  void PlayWalkingSoundInvoke();

  void Start() override;
  void Update() override;
  bool StreamsState() const override { return true; }
  void OnSerializeState(net::StateStream& stream, const net::MessageInfo& info) override;
  void RegisterRpcs(net::RpcTable& table) override;
  void RegisterMethods(engine::MethodTable& t) override;
  void Reflect(engine::Reflector& r) override;

 private:
  void SetUpLocal();
  void SetUpRemote();
  void RestoreHealth();
  void WearTeamLook();
  void Write(net::StateStream& stream);
  void Read(net::StateStream& stream, const net::MessageInfo& info);
  void InterpolatePosition();
  void TurnToAim(float dt);
  void FollowWeapon();
  void PlaceNameLabel();
  void FootstepStep(int movementState);
  // Tells the body what the soldier does this frame; `before` is where it stood last frame.
  void ShowMotion(engine::Vec3 before, float dt);
  bool FromOwner(const net::MessageInfo& info) const { return info.senderActor == playerID; }
  SoldierMotion* Motion() const;

  bool setUp_ = false;
  double reloadShownUntil_ = 0;  // server seconds at which the shown remote reload ends
};

}  // namespace game

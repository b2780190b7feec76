/*
 * Turns a loaded map into a playable level by looking up named children of one root object and
 * creating or linking what belongs at each. The round controller is made first, because the spawn
 * points are handed to it later. Each failed lookup leaves its name in the result, and EnterLevel
 * then logs it and returns what was done so far.
 */
#include "game/match/level_entry.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/match/room_controller.h"
#include "game/match/scene_names.h"
#include "game/player/ladder_script.h"
#include "game/settings/properties.h"

namespace game {
namespace {

// Records only the first missing name and returns null; the caller has to test for null and stop.
engine::Transform* Child(engine::Transform& parent, std::string_view name, LevelEntryResult& result) {
  engine::Transform* child = parent.Find(name);
  if (child == nullptr && result.missing.empty()) result.missing = std::string(name);
  return child;
}

// The ammunition spot of the buy-spot template (which comes with the combat work) takes the new
// round controller and its own transform here.
void LinkBuySpot(engine::GameObject& /*buySpot*/, RoomController& /*roundController*/) {}

}  // namespace

LevelEntryResult EnterLevel(engine::Engine& engine, int buildIndex, const LevelEntryTemplates& templates,
                            engine::GameObject& menuObject) {
  LevelEntryResult result;
  // Here complete is false and missing is empty, which tells the menu scene apart from a set-up
  // that failed.
  if (buildIndex < 1) return result;
  engine::Log& log = engine.GetLog();
  // Captures result by reference, so it logs the name filled in just before the call.
  const auto stop = [&] {
    log.Error("Level entry stopped: the map has no \"" + result.missing + "\"");
    return result;
  };

  engine::GameObject* points = engine.FindObject(scene_names::kReferencePoints);
  if (points == nullptr) {
    result.missing = std::string(scene_names::kReferencePoints);
    return stop();
  }
  engine::Transform& root = points->GetTransform();
  engine::Transform* camera = Child(root, scene_names::kWelcomeCamera, result);
  if (camera == nullptr) return stop();
  engine::GameObject* controllerObject =
      engine.Instantiate(templates.roomController, camera->Position(), camera->Rotation());
  RoomController* roundController =
      controllerObject != nullptr ? controllerObject->GetComponent<RoomController>() : nullptr;
  if (roundController == nullptr) {
    result.missing = "RoomController in template \"" + templates.roomController + "\"";
    return stop();
  }
  result.roomController = roundController;

  engine::Transform* buySpots = Child(root, scene_names::kBuySpots, result);
  if (buySpots == nullptr) return stop();
  for (int i = 0; i < buySpots->ChildCount(); ++i) {
    const engine::Transform* point = buySpots->Child(i);
    // A spot that cannot be created is skipped and not counted; the set-up goes on.
    if (engine::GameObject* spot = engine.Instantiate(templates.buySpot, point->Position(), point->Rotation())) {
      LinkBuySpot(*spot, *roundController);
      ++result.buySpots;
    }
  }

  engine::Transform* ladders = Child(root, scene_names::kLadders, result);
  if (ladders == nullptr) return stop();
  for (int i = 0; i < ladders->ChildCount(); ++i) {
    engine::GameObject& ladder = ladders->Child(i)->Object();
    if (ladder.AddComponent<LadderScript>() != nullptr) ++result.ladders;
  }

  engine::Transform* spawns = Child(root, scene_names::kSpawnPoints, result);
  if (spawns == nullptr) return stop();
  for (int i = 0; i < spawns->ChildCount(); ++i) {
    engine::GameObject& point = spawns->Child(i)->Object();
    // The name's prefix decides the team. A point with neither prefix is passed over without a
    // message.
    if (point.Name().starts_with(scene_names::kTeamASpawnPrefix))
      roundController->Life().AddSpawnPoint(props::team::kA, point);
    else if (point.Name().starts_with(scene_names::kTeamBSpawnPrefix))
      roundController->Life().AddSpawnPoint(props::team::kB, point);
  }

  // Reached only when every lookup succeeded. After an earlier stop the menu's object is still
  // there to offer its way back.
  engine.Destroy(&menuObject);
  result.complete = true;
  return result;
}

}  // namespace game

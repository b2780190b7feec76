/*
 * Declares the script target that acts on a real engine, so that a script runner needs to know
 * only the ScriptTarget interface. It keeps no state besides a reference to the engine, so each
 * query reflects the engine at the moment of the call.
 */
#pragma once
// Scripts drive one engine instance through its GUI and its injected input.
#include "apps/skarnhold/script_runner.h"

namespace engine {
class Engine;
}

namespace skarnhold {

class EngineScriptTarget final : public ScriptTarget {
 public:
  // The engine is borrowed, not owned, and must outlive this object.
  explicit EngineScriptTarget(engine::Engine& engine) : engine_(engine) {}

  double Now() const override;
  std::vector<std::string> ShownLabels() const override;
  bool FindControl(std::string_view label, Control& control) const override;
  bool FindTextField(int n, engine::Vec2& centre, std::string& text) const override;
  void Click(engine::Vec2 point) override;
  void Type(std::string_view text) override;
  void TapKey(engine::Key key) override;
  bool FindHudElement(std::string_view name, engine::Vec2& centre) const override;
  void BeginTouch(int finger, engine::Vec2 point) override;
  void MoveTouch(int finger, engine::Vec2 point) override;
  void EndTouch(int finger) override;
  int RoomPlayerCount() const override;
  int ActiveSceneIndex() const override;
  std::string ActiveSceneName() const override;
  bool LocalSoldier(Soldier& soldier) const override;
  bool ShownSoldier(std::string_view player, engine::Vec3& feet) const override;
  void SetStick(engine::Vec2 stick) override;
  void SetTurn(float degreesPerFrame, float pitchDegreesPerFrame) override;

 private:
  // Input positions are from the bottom-left; script points from the top-left.
  engine::Vec2 ToInput(engine::Vec2 topLeft) const;
  // Its own inverse of ToInput in effect: flipping twice gives the point back, provided the screen
  // height has not changed in between.
  engine::Vec2 ToTopLeft(engine::Vec2 fromBottomLeft) const;
  // A reference member does not become const in const methods, which is how the const queries can
  // still call the engine's non-const accessors.
  engine::Engine& engine_;
};

}  // namespace skarnhold

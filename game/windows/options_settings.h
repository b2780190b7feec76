#pragma once
// The options window: graphics quality and look sensitivity, a read-only line for the screen
// resolution, and "Save" to the persistent store. One lives on the connect menu's object and one
// on the round controller's; each owner enables it only while its window is wanted.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "game/match/menu_companion.h"
#include "game/match/room_companion.h"

namespace game {

class ConnectMenu;
class RoomController;

class OptionsSettings : public engine::Behaviour<OptionsSettings>, public RoomCompanion, public MenuCompanion {
 public:
  static constexpr std::string_view kTypeName = "OptionsSettings";
  static constexpr int kDepth = 150;
  static constexpr int kWindowId = 0;
  static constexpr float kMinSensitivity = 0.1f;
  static constexpr float kMaxSensitivity = 7.0f;
  static constexpr float kDefaultSensitivity = 1.5f;

  struct ScreenResolution {
    int width = 0;
    int height = 0;
    void Reflect(engine::Reflector& r);
  };

  // Offered by the resolution arrows; nothing fills it, so the line shows the screen's size.
  std::vector<ScreenResolution> screenReolsutions;
  std::vector<std::string> availableQualities;
  float mouseSensitivity = kDefaultSensitivity;
  int selectedResolution = 0;
  int selectedQuality = 0;
  std::string qualityPrefsName = "Quality";
  std::string mouseSensitivityPrefsName = "MouseSensitivity";
  engine::Ref<ConnectMenu> cm;  // set in the scene, and by the menu when it starts
  engine::Ref<RoomController> roundController;  // set by the round controller when it starts

  void Awake() override;
  void OnGUI() override;
  void Reflect(engine::Reflector& r) override;
  std::string_view TypeName() const override { return kTypeName; }
  void SetRoomController(RoomController& owner) override;
  void SetConnectMenu(ConnectMenu& owner) override;
  RoomWindow Window() const override { return RoomWindow::Options; }

  void OptionsWindow(int windowID);
  // Applies the selected entry of `screenReolsutions` and toggles full screen.
  void SetFullscreen();

 private:
  void Close();
};

}  // namespace game

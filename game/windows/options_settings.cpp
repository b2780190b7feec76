/*
 * Lets the player step through quality levels and drag a sensitivity slider, both taking effect at
 * once, while only "Save" writes them to the store. Awake fills the starting values: the first
 * window of the run loads the store, and later ones copy what is live, as storedOptionsRead in the
 * shared settings decides. The close button and "Save" both end in Close, which tells whichever
 * owner is set that the window is done.
 */
#include "game/windows/options_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/gui/gui.h"
#include "engine/store/key_value_store.h"
#include "game/match/connect_menu.h"
#include "game/match/room_controller.h"
#include "game/settings/game_settings.h"
#include "game/settings/gui_styles.h"

namespace game {

void OptionsSettings::ScreenResolution::Reflect(engine::Reflector& r) {
  r.Field("width", width);
  r.Field("height", height);
}

void OptionsSettings::Reflect(engine::Reflector& r) {
  // Fields are bound by these strings, so data that names this one must use the same spelling, odd
  // as it is.
  r.Field("screenReolsutions", screenReolsutions);
  r.Field("cm", cm);
}

void OptionsSettings::SetRoomController(RoomController& owner) { roundController = &owner; }
void OptionsSettings::SetConnectMenu(ConnectMenu& owner) { cm = &owner; }

void OptionsSettings::Awake() {
  // The window starts hidden; its owner enables it when it is wanted.
  SetEnabled(false);
  engine::Engine& e = GetEngine();
  GameSettings& settings = Settings(e);
  availableQualities = e.GetDisplay().QualityNames();
  // The count serves as the bound for the index and, halved, as the default: with 6 levels the
  // middle choice is 3.
  const int count = static_cast<int>(availableQualities.size());
  if (settings.storedOptionsRead) {
    // A change closed without "Save" stays in effect for the rest of the run: every later window
    // (the room's, the next menu's) starts from what is in effect, not from the store.
    selectedQuality = e.GetDisplay().QualityLevel();
    if (selectedQuality < 0 || selectedQuality >= count) selectedQuality = count / 2;
    mouseSensitivity = settings.mouseSensitivity;
    return;
  }
  // Raised during the first load so that any window waking later takes the branch above and keeps
  // unsaved changes.
  settings.storedOptionsRead = true;
  engine::KeyValueStore& store = e.Store();
  // A stored value of the wrong type reads as absent; a sensitivity the slider could not have
  // made is brought into its range, so a hand-edited store never freezes the look.
  selectedQuality = store.GetInt(qualityPrefsName, count / 2);
  // An index saved when more levels existed may now be too large: with 6 levels a stored 9 becomes
  // 3. With no levels at all the result is 0.
  if (selectedQuality < 0 || selectedQuality >= count) selectedQuality = count / 2;
  e.GetDisplay().SetQualityLevel(selectedQuality);
  mouseSensitivity = store.GetFloat(mouseSensitivityPrefsName, kDefaultSensitivity);
  // Finiteness is tested first because clamp would let a NaN through. A stored 20 becomes 7, a 0
  // becomes 0.1, and an infinity becomes the default 1.5.
  mouseSensitivity = std::isfinite(mouseSensitivity) ? std::clamp(mouseSensitivity, kMinSensitivity, kMaxSensitivity)
                                                     : kDefaultSensitivity;
  settings.mouseSensitivity = mouseSensitivity;
}

void OptionsSettings::OnGUI() {
  engine::Engine& e = GetEngine();
  engine::Gui& gui = e.Get<engine::Gui>();
  gui.SetDepth(kDepth);
  gui.SetSkin(Settings(e).Styles().guiSkin);
  const int cx = e.GetDisplay().Width() / 2;
  const int cy = e.GetDisplay().Height() / 2;
  gui.Window(
      kWindowId, {cx - 175, cy - 135, 350, 270}, [this](int id) { OptionsWindow(id); }, "");
}

void OptionsSettings::OptionsWindow(int /*windowID*/) {
  engine::Engine& e = GetEngine();
  engine::Gui& gui = e.Get<engine::Gui>();
  GameSettings& settings = Settings(e);
  const GuiStyles& styles = settings.Styles();

  gui.Label({15, 0, 300, 35}, "Options");
  if (gui.Button({320, 5, 25, 25}, "", styles.closeButtonStyle)) Close();

  gui.Label({15, 40, 300, 30}, "Screen Resolution");
  const int resolutions = static_cast<int>(screenReolsutions.size());
  // The two arrows are disabled at the ends of the list. With an empty list the index is 0 and
  // both are off, since 0 > 0 and 0 < -1 are false.
  gui.SetEnabled(selectedResolution > 0);
  if (gui.Button({15, 70, 25, 25}, "<")) --selectedResolution;
  gui.SetEnabled(true);
  // The display's own size is shown unless the index points at a real entry, so an empty list is
  // never read.
  int width = e.GetDisplay().Width();
  int height = e.GetDisplay().Height();
  if (resolutions > 0 && selectedResolution >= 0 && selectedResolution < resolutions) {
    width = screenReolsutions[static_cast<std::size_t>(selectedResolution)].width;
    height = screenReolsutions[static_cast<std::size_t>(selectedResolution)].height;
  }
  gui.Label({45, 70, 175, 25}, std::to_string(width) + " x " + std::to_string(height), styles.createRoomOptionsStyle);
  gui.SetEnabled(selectedResolution < resolutions - 1);
  if (gui.Button({225, 70, 25, 25}, ">")) ++selectedResolution;
  gui.SetEnabled(true);

  gui.Label({15, 100, 300, 30}, "Quality");
  const int qualities = static_cast<int>(availableQualities.size());
  // The disabled arrows are what keep the index in range, so the steps below need no bounds check
  // of their own. The enabled state is restored afterwards because it would carry over to the
  // controls that follow.
  gui.SetEnabled(selectedQuality > 0);
  if (gui.Button({15, 130, 25, 25}, "<")) {
    --selectedQuality;
    // The level is applied on the click alone, not on each pass of the window.
    e.GetDisplay().SetQualityLevel(selectedQuality);
  }
  gui.SetEnabled(true);
  // Guards the lookup when there are no quality names; the label is then blank.
  const bool validQuality = selectedQuality >= 0 && selectedQuality < qualities;
  gui.Label({45, 130, 175, 25}, validQuality ? availableQualities[static_cast<std::size_t>(selectedQuality)] : "",
            styles.createRoomOptionsStyle);
  gui.SetEnabled(selectedQuality < qualities - 1);
  if (gui.Button({225, 130, 25, 25}, ">")) {
    ++selectedQuality;
    e.GetDisplay().SetQualityLevel(selectedQuality);
  }
  gui.SetEnabled(true);

  gui.Label({15, 160, 300, 30}, "Mouse Sensitivity");
  mouseSensitivity = gui.HorizontalSlider({15, 195, 175, 25}, mouseSensitivity, kMinSensitivity, kMaxSensitivity);
  // Written on every pass, so the look speed follows the slider while it is being dragged, with or
  // without "Save".
  settings.mouseSensitivity = mouseSensitivity;
  char text[32];
  // Two decimals, so 1.5 shows as "1.50"; the slider's range of 0.1 to 7 keeps the text far
  // shorter than the buffer.
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(mouseSensitivity));
  gui.Label({210, 187, 300, 25}, text);

  if (gui.Button({210, 230, 125, 25}, "Save")) {
    engine::KeyValueStore& store = e.Store();
    // Both values go in under the names Awake reads them by; the resolution choice is not stored.
    store.SetInt(qualityPrefsName, selectedQuality);
    store.SetFloat(mouseSensitivityPrefsName, mouseSensitivity);
    store.Save();
    Close();
  }
}

void OptionsSettings::Close() {
  // Either reference may be unset, as the window can belong to the menu or to the room, so each is
  // tested by itself.
  if (ConnectMenu* menu = cm.Get()) menu->currentWindow = CurrentWindow::Main;
  if (RoomController* room = roundController.Get()) room->Windows().Close(RoomWindow::Options);
}

void OptionsSettings::SetFullscreen() {
  const int count = static_cast<int>(screenReolsutions.size());
  // An index outside the list, which includes any index into an empty one, leaves the display
  // untouched.
  if (selectedResolution < 0 || selectedResolution >= count) return;
  engine::Display& display = GetEngine().GetDisplay();
  const ScreenResolution& r = screenReolsutions[static_cast<std::size_t>(selectedResolution)];
  // The current mode is read and inverted in the same call, so a second call goes back to the
  // first mode.
  display.SetResolution(r.width, r.height, !display.FullScreen());
}

}  // namespace game

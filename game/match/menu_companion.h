#pragma once
// A window component on the connect menu's object (the options window). The menu hands it a
// back-reference at start-up, so closing the window can return the menu to its main window.
namespace game {

class ConnectMenu;

class MenuCompanion {
 public:
  virtual ~MenuCompanion() = default;
  virtual void SetConnectMenu(ConnectMenu& menu) = 0;
};

}  // namespace game

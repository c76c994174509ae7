#pragma once

#include <functional>

namespace ui {

// What screens need of a side-menu container: its menu state, read and set. Setting a state starts
// the animated change; the container records the new state only when the animation ends.
class SideMenuControl {
 public:
  enum MenuState { Closed = 0, LeftMenuOpen = 1, RightMenuOpen = 2 };
  virtual ~SideMenuControl() = default;
  virtual MenuState menuState() const = 0;
  virtual void setMenuState(MenuState state, std::function<void()> completion = {}) = 0;
};

}  // namespace ui

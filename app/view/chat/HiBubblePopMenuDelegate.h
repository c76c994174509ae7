#pragma once

class HibubbleMessageCell;

// The edit menu of a bubble. Bubbles present no edit menu, so no cell calls these; the
// conversation screen is still the cells' delegate.
class HiBubblePopMenuDelegate {
 public:
  virtual ~HiBubblePopMenuDelegate() = default;
  virtual void deleteMenuItemOnClicked(HibubbleMessageCell&) {}
  virtual void copyMenuItemOnClicked(HibubbleMessageCell&) {}
};

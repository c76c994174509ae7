#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <vector>

class MenuModel;
class PubMenuView;
class PubMenuViewDelegate;
namespace ui {
class ViewController;
}

// The child-menu bar along the bottom of the public-service pages: one equal column per child
// menu, a separating line at each column's right edge when there are several, "pub_more" on the
// entries that have children of their own. A column with children opens the pop-up of its children
// above it; any other goes to the sub-menu dispatcher.
class PubServiceMenuBar {
 public:
  static constexpr double kNormalHeight = 50;
  static constexpr const char* kMoreImage = "pub_more";
  static constexpr double kFontSize = 15;

  // The column width for a number of child menus: the screen width shared out, whole points.
  static double columnWidth(double screenWidth, size_t count);
  // Rebuilds the bar's subviews for the menus; the buttons (tag = the child's index) are handed
  // back for the page to wire to its own action.
  static std::vector<std::shared_ptr<ui::Button>> build(ui::View& bar,
                                                        const std::vector<std::shared_ptr<MenuModel>>& menus,
                                                        double barHeight, double screenWidth);
  // What a bar button does: the pop-up of the child's children above its column (the earlier
  // pop-up hidden first), or the sub-menu dispatcher for a child without children.
  static void touch(int64_t index, const std::vector<std::shared_ptr<MenuModel>>& menus,
                    std::shared_ptr<PubMenuView>& pubMenuView, const std::shared_ptr<PubMenuViewDelegate>& delegate,
                    ui::ViewController* host);
};

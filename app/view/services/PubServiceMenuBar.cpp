/*
 * Builds a row of menu buttons in a bar and answers their taps, keeping no state of its own. The
 * index ties the two halves together: build() puts it in each button's tag, and the page passes it
 * to touch() with the same menu list. The pop-up is kept in a slot that the page owns.
 */
#include "view/services/PubServiceMenuBar.h"

#include "lib/DataCenter/MenuModel.h"
#include "view/common/JumpDispatcher.h"
#include "view/common/PubMenuView.h"

#include "platform/ui/Image.h"

#include <cmath>

namespace {

ui::Color pubMenuBarLineColor() { return ui::Color::rgb255(230, 230, 230); }

}  // namespace

// Cutting to whole points can leave a strip free at the right: 320 over three menus gives 106 each
// and 2 points over. Zero menus would divide by zero, so that case returns the full width.
double PubServiceMenuBar::columnWidth(double screenWidth, size_t count) {
  if (count == 0) return screenWidth;
  return std::trunc(screenWidth / static_cast<double>(count));
}

std::vector<std::shared_ptr<ui::Button>> PubServiceMenuBar::build(ui::View& bar,
                                                                  const std::vector<std::shared_ptr<MenuModel>>& menus,
                                                                  double barHeight, double screenWidth) {
  // Loops over a copy, since each removal changes the bar's own list of subviews.
  for (const auto& view : std::vector<std::shared_ptr<ui::View>>(bar.subviews())) view->removeFromSuperview();
  std::vector<std::shared_ptr<ui::Button>> buttons;
  if (menus.empty()) return buttons;
  const double w = columnWidth(screenWidth, menus.size());
  for (size_t i = 0; i < menus.size(); ++i) {
    const auto& menu = menus[i];
    auto button = std::make_shared<ui::Button>(ui::Rect(0, 0, w, barHeight));
    // A null menu still gets a column with an empty title, so tags and list indexes stay in step.
    button->setTitle(menu ? menu->name.value_or("") : std::string(), ui::ControlStateNormal);
    button->titleLabel().setFont(ui::Font::systemFont(kFontSize));
    button->setTitleColor(ui::Color::rgb255(63, 63, 63), ui::ControlStateNormal);
    button->setTitleEdgeInsets(ui::EdgeInsets{0, 5, 0, 0});
    if (menu && !menu->children.empty()) button->setImage(ui::Image::named(kMoreImage), ui::ControlStateNormal);
    button->setTag(static_cast<int64_t>(i));
    if (menus.size() == 1) {
      bar.addSubview(button);
    } else {
      auto cell = std::make_shared<ui::View>(ui::Rect(static_cast<double>(i) * w, 0, w, barHeight));
      cell->addSubview(button);
      // In a bar 50 high the line starts at (50 − 20) / 2 = 15 and is centred.
      auto line = std::make_shared<ui::View>(ui::Rect(w - 1, (barHeight - 20) / 2, 0.5, 20));
      line->setBackgroundColor(pubMenuBarLineColor());
      cell->addSubview(line);
      bar.addSubview(cell);
    }
    buttons.push_back(button);
  }
  // Added last, so it lies over the columns and is not covered by them.
  auto top = std::make_shared<ui::View>(ui::Rect(0, 0, screenWidth, 0.5));
  top->setBackgroundColor(pubMenuBarLineColor());
  bar.addSubview(top);
  return buttons;
}

void PubServiceMenuBar::touch(int64_t index, const std::vector<std::shared_ptr<MenuModel>>& menus,
                              std::shared_ptr<PubMenuView>& pubMenuView,
                              const std::shared_ptr<PubMenuViewDelegate>& delegate, ui::ViewController* host) {
  if (index < 0 || index >= static_cast<int64_t>(menus.size())) return;
  const auto& menu = menus[static_cast<size_t>(index)];
  if (!menu) return;
  if (menu->children.empty()) {
    JumpDispatcher::shared().subMenuDirect(menu, host);
    return;
  }
  // The slot is overwritten next, so the earlier pop-up has to be hidden while it can still be
  // reached. If loading fails, the slot is left null.
  if (pubMenuView) pubMenuView->hide(false);
  pubMenuView = PubMenuView::loadFromNib();
  if (!pubMenuView) return;
  pubMenuView->setDelegate(delegate);
  pubMenuView->show(menu->children, index, static_cast<int64_t>(menus.size()));
}

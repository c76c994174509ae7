/*
 * Draws the side menu as a table and turns a tapped row into a new centre screen. Row i is read
 * from two parallel lists: titleArr_ gives its text and checks, controllers_ the screen to show. A
 * tap goes through the login check, then the mobile-number check, and only then closes the menu;
 * the centre screen is swapped in the completion of that close. The controller list is shared, so
 * a screen replaced here is replaced for its other holders too.
 */
#include "program/LeftViewController.h"

#include "lib/DataCenter/class/userService/UserService.h"
#include "program/MainViewController.h"
#include "service/StatisticsService.h"
#include "view/common/AutoZoomImageView.h"
#include "view/common/MenuCell.h"
#include "view/common/MenuScreenInputs.h"
#include "view/common/PzNavigationController.h"
#include "view/common/SideMenuAccess.h"
#include "view/user/LoginController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SideMenuContainerViewController.h"

namespace {

ui::Color panelColor() { return ui::Color::rgb255(98, 109, 126); }

// The container holding the menu; the application's one when the menu is not inside one.
ui::SideMenuControl* menuOf(const ui::ViewController* menu, std::shared_ptr<ui::SideMenuControl>& keep) {
  // The result is a bare pointer and may be null. When it is the application's container, `keep`
  // holds the reference, so the caller's `keep` has to outlive every use of the pointer.
  if (auto* control = ui::sideMenuControlOf(menu)) return control;
  keep = SideMenuAccess::menuController();
  return keep.get();
}

}  // namespace

void LeftViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(panelColor());
  tableView_ = std::make_shared<ui::TableView>(view()->frame(), ui::TableViewStyle::Grouped);
  tableView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  tableView_->setBackgroundColor(panelColor());
  tableView_->setRowHeight(55);
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  tableView_->registerNib(MenuCell::kInterfaceFile, kCellIdentifier);
  tableView_->setDataSource(this);
  tableView_->setTableDelegate(this);
  view()->addSubview(tableView_);
}

int64_t LeftViewController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  // Rows are counted from controllers_, not titleArr_. With 6 controllers and 5 entries, row 5
  // still gets a cell, but its title and icon are not set and a tap on it returns at once.
  return static_cast<int64_t>(controllers_->size());
}

std::shared_ptr<ui::View> LeftViewController::tableViewViewForHeaderInSection(ui::TableView&, int64_t) {
  auto header = std::make_shared<ui::View>(ui::Rect(0, 0, ui::Screen::mainBounds().width(), 20));
  header->setBackgroundColor(panelColor());
  return header;
}

ui::TableViewCellRef LeftViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                        const ui::IndexPath& path) {
  auto cell = table.dequeueReusableCell(kCellIdentifier, path);
  if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
  cell->setBackgroundColor(panelColor());
  if (const auto& background = cell->selectedBackgroundView())
    background->setBackgroundColor(ui::Color::rgb255(0, 0, 0, 0.3));
  // The plain fallback cell is not a MenuCell, so it goes back with its background colours alone.
  auto* menuCell = dynamic_cast<MenuCell*>(cell.get());
  if (!menuCell || path.row < 0 || path.row >= static_cast<int64_t>(titleArr_.size())) return cell;
  const auto& menu = titleArr_[static_cast<size_t>(path.row)];
  // A missing name or icon is written as an empty string, which replaces what a reused cell showed
  // for another row.
  if (auto* title = menuCell->titleLab()) title->setText(menu->name.value_or(""));
  if (auto* icon = menuCell->iconImgView()) icon->setImageUrl(menu->icon.value_or(""), nullptr);
  return cell;
}

void LeftViewController::presentGate(const ui::ViewControllerRef& screen) {
  auto nav = std::make_shared<PzNavigationController>(screen);
  std::shared_ptr<ui::SideMenuControl> keep;
  // Closes the menu without a completion: the presentation below does not wait for it.
  if (auto* menu = menuOf(this, keep)) menu->setMenuState(ui::SideMenuControl::Closed);
  presentViewController(nav, true);
}

void LeftViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  if (path.row < 0 || path.row >= static_cast<int64_t>(titleArr_.size()) ||
      path.row >= static_cast<int64_t>(controllers_->size()))
    return;
  const size_t row = static_cast<size_t>(path.row);
  // A shared copy, not a reference: the close completion below may run after titleArr_ has been
  // replaced.
  const auto menu = titleArr_[row];
  auto& users = UserService::sharedInstance();

  if (menu->needlogin && !users.isLogin()) {
    auto login = ui::Nib::instantiateController(kLoginInterfaceFile);
    if (!login) {
      foundation::log::error("LeftViewController: no login screen");
      return;
    }
    // The login screen keeps the block, so it holds the menu and the table weakly; if either is
    // gone by then, the login leads nowhere further.
    std::weak_ptr<LeftViewController> weak = sharedAs<LeftViewController>();
    std::weak_ptr<ui::TableView> weakTable = std::static_pointer_cast<ui::TableView>(table.weak_from_this().lock());
    // After a successful login the same row is chosen again and goes through the same checks.
    auto again = [weak, weakTable, path] {
      auto self = weak.lock();
      auto tableRef = weakTable.lock();
      if (self && tableRef) self->tableViewDidSelectRowAtIndexPath(*tableRef, path);
    };
    if (auto* inputs = dynamic_cast<MenuScreenInputs*>(login.get()))
      inputs->setLoginSuccessBlock(again);
    else if (auto* page = dynamic_cast<LoginController*>(login.get()))
      page->setLoginSuccessBlock(again);
    presentGate(login);
    return;
  }
  // `needauth` counts only together with `needlogin`. A missing user record is treated as an
  // unverified number.
  if (menu->needlogin && menu->needauth) {
    auto user = users.userInfo();
    if (!user || !user->mobile_checked) {
      auto verify = ui::Nib::instantiateController(kUserEditMobileInterfaceFile);
      if (!verify) {
        foundation::log::error("LeftViewController: no mobile-number screen");
        return;
      }
      // No completion is handed over here, unlike the login: after verifying, the user chooses the
      // row again.
      presentGate(verify);
      return;
    }
  }

  std::weak_ptr<LeftViewController> weak = sharedAs<LeftViewController>();
  std::shared_ptr<ui::SideMenuControl> keep;
  if (auto* control = menuOf(this, keep)) {
    control->setMenuState(ui::SideMenuControl::Closed, [weak, row, menu] {
      auto self = weak.lock();
      // The shared list may have shrunk between the tap and the end of the close, so the row is
      // checked again.
      if (!self || row >= self->controllers_->size()) return;
      const std::string type = menu->type.value_or("");
      if (type == "menu4" || type == "menu7") {
        // The forum and the search page start afresh on every choice.
        if (auto fresh = MainViewController::rootScreenFor(menu))
          (*self->controllers_)[row] = std::make_shared<PzNavigationController>(fresh);
      }
      std::shared_ptr<ui::SideMenuControl> keepInner;
      auto* container = dynamic_cast<ui::SideMenuContainerViewController*>(menuOf(self.get(), keepInner));
      if (container) container->setCenterViewController((*self->controllers_)[row]);
    });
  }
  // Reached only when both checks pass, so a tap stopped at the login is reported once the row is
  // chosen again and gets through.
  const std::string name = menu->name.value_or("");
  StatisticsService::sharedInstance().actionNavClick("LeftViewController", name,
                                                     static_cast<int64_t>(foundation::now()), name);
}

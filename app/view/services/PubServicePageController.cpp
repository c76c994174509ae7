/*
 * Builds the page's views in code and keeps them laid out by three stored heights: banner, table
 * and menu bar. refreshBanner, setTableViewHeight and refreshBar each change one height and then
 * call layoutPage, which places all the views together. setupPage has to run before loadChlidMenu,
 * because it gives the request object its host. Unless the page is gone by then, loadChlidMenu
 * ends in refreshView, where the derived page redraws itself from the child menus held. Taps on
 * items and menus leave through the jump dispatcher, with the navigation controller as host if
 * there is one.
 */
#include "view/services/PubServicePageController.h"

#include "lib/DataCenter/CategoryModel.h"
#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/MenuModel.h"
#include "view/common/AlertTool.h"
#include "view/common/JumpDispatcher.h"
#include "view/common/PubMenuView.h"
#include "view/common/PubServiceListLayout.h"
#include "view/services/PubServiceMenuBar.h"

#include "platform/foundation/Logger.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "view/common/EditionImages.h"

namespace {

// Banner and bar buttons are sized from the screen, while layoutPage uses the root view's bounds.
double pubPageScreenWidth() { return ui::Screen::mainBounds().width(); }

}  // namespace

PubServicePageController::PubServicePageController(std::string nibName) : BaseViewController(std::move(nibName)) {}

// The pop-up is opened with the navigation controller as host when there is one, so the end of
// this page need not take it down by itself.
PubServicePageController::~PubServicePageController() {
  if (pubMenuView_) pubMenuView_->hide(false);
}

// Banner area and table start at height 0 and get their real heights from layoutPage. Only an
// owner that is a PubServicePageController gets the outlets and becomes the table's source and
// delegate; for another owner the bare view tree is returned.
ui::Nib::Objects PubServicePageController::buildPage(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width(), h = screen.height();
  const double bar = PubServiceMenuBar::kNormalHeight;
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::rgb255(247, 246, 249));
  auto scroll = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, w, h - bar));
  scroll->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  // Keeps the pull-down working when the content is shorter than the page.
  scroll->setAlwaysBounceVertical(true);
  auto top = std::make_shared<ui::View>(ui::Rect(0, 0, w, 0));
  // The banner picture keeps its own full frame, so without clipping it would still show when the
  // area's height is 0.
  top->setClipsToBounds(true);
  // The outer scroll view scrolls and carries the refresh controls; the table lies at full height.
  auto table = std::make_shared<ui::TableView>(ui::Rect(0, 0, w, 0), ui::TableViewStyle::Plain);
  table->setScrollEnabled(false);
  table->setBackgroundColor(ui::Color::white());
  scroll->addSubview(top);
  scroll->addSubview(table);
  auto bottom = std::make_shared<ui::View>(ui::Rect(0, h - bar, w, bar));
  bottom->setBackgroundColor(ui::Color::white());
  bottom->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
  root->addSubview(scroll);
  root->addSubview(bottom);
  // The outlets are weak: the returned root owns the views through its subviews, and the outlets
  // read null once that tree is gone.
  if (auto* page = dynamic_cast<PubServicePageController*>(owner)) {
    page->scrollView_ = scroll;
    page->topImageCollView_ = top;
    page->tableView_ = table;
    page->bottomOperView_ = bottom;
    table->setDataSource(page);
    table->setTableDelegate(page);
  }
  return {root};
}

// A missing host is only logged; the rest of the setup still runs, so the page shows without a
// host of its own for the menu request.
void PubServicePageController::setupPage() {
  std::string host = ConfigService::sharedInstance().value("kMakerHost").value_or("");
  if (host.empty()) {
    foundation::log::error("public-service page: the edition has no maker host (kMakerHost)");
  } else {
    // kMenuTreeAction begins without a slash, so the host has to end in one.
    if (host.back() != '/') host += '/';
    netService_.setHostName(host);
  }
  childMenus_.clear();
  if (auto* table = tableView()) {
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // The row kinds must be registered before the table is asked for its first cell.
    PubServiceListLayout::registerRows(*table);
  }
}

void PubServicePageController::viewDidLayoutSubviews() {
  BaseViewController::viewDidLayoutSubviews();
  layoutPage();
}

// Needs all five views. Before they exist it does nothing, and the stored heights wait for the
// next layout. With a root of 375 x 667, a bar of 50, a banner of 150 and a table of 900, the
// scroll view is 617 high, the table starts at 150 and the content is 1050 high, which leaves 433
// to scroll.
void PubServicePageController::layoutPage() {
  auto* root = view();
  auto* scroll = scrollView();
  auto* top = topImageCollView();
  auto* table = tableView();
  auto* bar = bottomOperView();
  if (!root || !scroll || !top || !table || !bar) return;
  const double w = root->bounds().width(), h = root->bounds().height();
  bar->setFrame(ui::Rect(0, h - bottomOperHeight_, w, bottomOperHeight_));
  bar->setHidden(bottomOperHeight_ <= 0);
  scroll->setFrame(ui::Rect(0, 0, w, h - bottomOperHeight_));
  top->setFrame(ui::Rect(0, 0, w, topImageHeight_));
  table->setFrame(ui::Rect(0, topImageHeight_, w, tableViewHeight_));
  scroll->setContentSize(ui::Size(w, topImageHeight_ + tableViewHeight_));
}

// Without a banner address in the category, the banner view already held, if any, stays. The
// area's height follows the address that view holds, so it has to be worked out after setImageUrl.
void PubServicePageController::refreshBanner(const CategoryModel* category) {
  const double w = pubPageScreenWidth();
  if (auto url = PubServiceListLayout::bannerUrl(category)) {
    // Takes the former banner out first, or each reload would stack another picture in the area.
    if (topImageView_) topImageView_->removeFromSuperview();
    topImageView_ = AutoZoomImageView::initWithFrame(ui::Rect(0, 0, w, PubServiceListLayout::bannerHeight(w)));
    topImageView_->setType(2);
    topImageView_->setImageUrl(*url, EditionImages::getCurrentBundleImage(PubServiceListLayout::kBannerPlaceholder));
    if (auto* area = topImageCollView()) area->addSubview(topImageView_);
  }
  topImageHeight_ = topImageView_ && !topImageView_->url().empty() ? PubServiceListLayout::bannerHeight(w) : 0;
  layoutPage();
}

// The table cannot scroll by itself, so the caller has to pass the full height of its rows and
// headers; with less, the last rows could not be reached.
void PubServicePageController::setTableViewHeight(double height) {
  tableViewHeight_ = height;
  layoutPage();
}

void PubServicePageController::refreshBar() {
  auto* bar = bottomOperView();
  if (!bar) return;
  // A load without child menus collapses the bar; a later one that brings some gives it back.
  bottomOperHeight_ = childMenus_.empty() ? 0 : PubServiceMenuBar::kNormalHeight;
  // moreOper hands a button's tag on together with childMenus_, so the bar has to be rebuilt
  // whenever that list changes, or the tags would no longer fit it.
  for (const auto& button :
       PubServiceMenuBar::build(*bar, childMenus_, PubServiceMenuBar::kNormalHeight, pubPageScreenWidth()))
    button->addTarget(this, &PubServicePageController::moreOper, ui::ControlEventTouchUpInside);
  layoutPage();
}

// The HUD is either shown here or still up from the list request, as childMenusShowOwnHUD tells;
// both kinds are dismissed before refreshView. Without a menu id no request goes out, so only a
// HUD left by the list has to go.
void PubServicePageController::loadChlidMenu() {
  if (menuId_.empty()) {
    if (!childMenusShowOwnHUD()) dismissHUD();
    refreshView();
    return;
  }
  if (childMenusShowOwnHUD()) showHUD(std::string());
  // The callbacks hold the page weakly, so a pending request does not keep a closed page alive and
  // a late reply is dropped.
  std::weak_ptr<PubServicePageController> weak = sharedAs<PubServicePageController>();
  netService_.requestWithInfo(
      Json{{"menu_id", menuId_}}, kMenuTreeAction, "POST",
      [weak](const ResponseModel& reply) {
        auto self = weak.lock();
        if (!self) return;
        self->dismissHUD();
        // A refusal or a transport failure leaves the child menus as they were. An accepted object
        // without a "children" array empties them, which makes refreshBar collapse the bar.
        if (reply.code() != 0) {
          // The maker host's refusal speaks in its envelope; its payload's text is no reason.
          AlertTool::showMessage(reply.failureText());
        } else if (reply.data().is_object()) {
          self->childMenus_.clear();
          auto children = reply.data().find("children");
          if (children != reply.data().end() && children->is_array())
            self->childMenus_ = modelsFromArray<MenuModel>(*children);
        }
        self->refreshView();
      },
      [weak](const std::string& error) {
        auto self = weak.lock();
        if (!self) return;
        self->dismissHUD();
        AlertTool::showMessage(error);
        self->refreshView();
      });
}

// The page passes itself as the pop-up's delegate, so the entry chosen there comes back through
// onDidTouchMenuCell.
void PubServicePageController::moreOper(ui::Control* sender) {
  if (!sender) return;
  auto delegate = std::shared_ptr<PubMenuViewDelegate>(sharedAs<PubServicePageController>());
  ui::ViewController* host = navigationController();
  PubServiceMenuBar::touch(sender->tag(), childMenus_, pubMenuView_, delegate, host ? host : this);
}

void PubServicePageController::onDidTouchMenuCell(const std::shared_ptr<MenuModel>& menu) {
  if (!menu) return;
  ui::ViewController* host = navigationController();
  JumpDispatcher::shared().subMenuDirect(menu, host ? host : this);
}

void PubServicePageController::openItem(const std::shared_ptr<ContentModel>& item) {
  if (!item) return;
  ui::ViewController* host = navigationController();
  JumpDispatcher::shared().direct(item, host ? host : this);
}

// The two taps differ only in the item they bring; openItem ignores a null one, such as an
// unfilled second place in a row.
void PubServicePageController::onDidTouchFirstItem(const std::shared_ptr<ContentModel>& item) { openItem(item); }

void PubServicePageController::onDidTouchSecondItem(const std::shared_ptr<ContentModel>& item) { openItem(item); }

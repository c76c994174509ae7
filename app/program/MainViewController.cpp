/*
 * Builds the side-menu shell from a list of menu entries and later shows the game page inside it.
 * An entry's type picks a screen name from a table, the name picks how the screen is made, and the
 * finished screen receives its title, address or menu entry before it is wrapped in a navigation
 * controller. Loading the view only registers two observers; their notifications run configMenu
 * and goGameCenter. The second looks for a navigation controller in the centre of the current
 * container, so without a built shell it logs an error and pushes nothing.
 */
#include "program/MainViewController.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/NotificationNames.h"
#include "program/AppServices.h"
#include "program/JumpService.h"
#include "program/LeftViewController.h"
#include "view/common/MenuScreenInputs.h"
#include "view/common/PzNavigationController.h"
#include "view/common/SideMenuAccess.h"
#include "view/common/WebController.h"
#include "view/media/ZhiBoPageViewController.h"
#include "view/news/NewsCenterController.h"
#include "view/news/SearchController.h"
#include "view/services/CountyController.h"
#include "view/services/LifeCenterController.h"
#include "view/services/MingRenTangPageViewController.h"
#include "view/services/PubServiceCenterController.h"
#include "view/services/ScreenPageViewController.h"
#include "view/services/ShiShiJiaoTongViewController.h"
#include "view/store/GameCenterController.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <map>

namespace {

// The delegate's state is the application object's: each one is wired afresh by its delegate.
const MainViewController::DelegateAccess& access() { return AppServices::current().delegateAccess(); }

// Hands the inputs to a screen: through MenuScreenInputs when it takes them that way, else
// through the setters of the page classes themselves.
class PageInputs final : public MenuScreenInputs {
 public:
  explicit PageInputs(ui::ViewController* screen) : screen_(screen) {}
  // The casts select by the screen's real class. A class without a branch, such as WebController
  // or SearchController, ignores the call, and the setters below behave the same way.
  void setMenu(const std::shared_ptr<MenuModel>& menu) override {
    if (auto* p = dynamic_cast<NewsCenterController*>(screen_)) p->setMenu(menu);
    if (auto* p = dynamic_cast<ZhiBoPageViewController*>(screen_)) p->setMenu(menu);
    if (auto* p = dynamic_cast<LifeCenterController*>(screen_)) p->setMenu(menu);
    if (auto* p = dynamic_cast<ScreenPageViewController*>(screen_)) p->setMenu(menu);
    if (auto* p = dynamic_cast<ShiShiJiaoTongViewController*>(screen_)) p->setMenu(menu);
    if (auto* p = dynamic_cast<MingRenTangPageViewController*>(screen_)) p->setMenu(menu);
    if (auto* p = dynamic_cast<CountyController*>(screen_)) p->setMenu(menu);
  }
  void setIsRecommend(bool value) override {
    if (auto* p = dynamic_cast<NewsCenterController*>(screen_)) p->setIsRecommend(value);
  }
  void setType(const std::string& value) override {
    if (auto* p = dynamic_cast<SearchController*>(screen_)) p->setType(value);
  }
  void setTitStr(const std::string& value) override {
    if (auto* p = dynamic_cast<WebController*>(screen_)) p->setTitStr(value);
  }
  void setUrl(const std::string& value) override {
    if (auto* p = dynamic_cast<WebController*>(screen_)) p->setUrl(value);
  }
  void setIsNav(bool value) override {
    if (auto* p = dynamic_cast<WebController*>(screen_)) p->setIsNav(value);
  }

 private:
  // Not owned: whoever creates the adapter must keep the screen alive while it is used.
  ui::ViewController* screen_;
};

// Picks the route once, at construction: own is null when the screen does not implement
// MenuScreenInputs, and calls through the arrow then go to pages. The pointer returned may lie
// inside this object, so it must not outlive it.
struct Inputs {
  explicit Inputs(const ui::ViewControllerRef& screen)
      : own(dynamic_cast<MenuScreenInputs*>(screen.get())), pages(screen.get()) {}
  MenuScreenInputs* operator->() { return own ? own : &pages; }
  MenuScreenInputs* own;
  PageInputs pages;
};

// A screen by interface-file name; the screens made with init are made directly when no interface
// file of that name is registered.
ui::ViewControllerRef make(const std::string& name, const std::shared_ptr<MenuModel>& menu) {
  // A registered interface file takes precedence, even for the names listed here.
  if (!ui::Nib::hasController(name)) {
    if (name == "ZhiBoPageViewController") return std::make_shared<ZhiBoPageViewController>();
    if (name == "LifeCenterController") return LifeCenterController::initWith(menu);
    if (name == "SearchController") return std::make_shared<SearchController>();
    if (name == "ScreenPageViewController") return std::make_shared<ScreenPageViewController>();
    if (name == "ShiShiJiaoTongViewController") return std::make_shared<ShiShiJiaoTongViewController>();
    if (name == "MingRenTangPageViewController") return std::make_shared<MingRenTangPageViewController>();
    if (name == "CountyController") return std::make_shared<CountyController>();
  }
  // Names without a direct branch, such as WebController, get here whether registered or not. A
  // null result is logged and handed on, so callers must check for it.
  auto screen = ui::Nib::instantiateController(name);
  if (!screen) foundation::log::error("MainViewController: no screen \"" + name + "\" for the side menu");
  return screen;
}

}  // namespace

void MainViewController::setDelegateAccess(DelegateAccess a) { AppServices::current().setDelegateAccess(std::move(a)); }

std::string MainViewController::rootScreenName(const std::string& type) {
  static const std::map<std::string, std::string> table = {
      {"menu0", "NewsCenterController"},
      {"menu2", "ZhiBoPageViewController"},
      {"menu4", "WebController"},
      {"menu5", "LifeCenterController"},
      {"menu7", "SearchController"},
      {"menu8", "ScreenPageViewController"},
      {"menu11", "ShiShiJiaoTongViewController"},
      {"menu34", "MingRenTangPageViewController"},
      {"menu35", "NewsCenterController"},
      {"pubcenter", "PubServiceCenterController"},
      {"site", "CountyController"},
  };
  // The match is exact, and find leaves the table unchanged for an unknown type, where indexing
  // would need to insert an entry.
  auto it = table.find(type);
  return it == table.end() ? std::string() : it->second;
}

// The entry is dereferenced without a check, so it must not be null; rootScreenFor has tested it
// before calling. A missing name or forum address is passed on as an empty string.
ui::ViewControllerRef MainViewController::forumScreenFor(const std::shared_ptr<MenuModel>& menu) {
  auto screen = make("WebController", menu);
  if (!screen) return nullptr;
  Inputs in(screen);
  in->setTitStr(menu->name.value_or(""));
  in->setIsNav(true);
  in->setUrl(JumpService::sharedInstance().authUrl(ConfigService::sharedInstance().getBBSUrl().value_or("")));
  return screen;
}

ui::ViewControllerRef MainViewController::rootScreenFor(const std::shared_ptr<MenuModel>& menu) {
  if (!menu) return nullptr;
  const std::string type = menu->type.value_or("");
  const std::string name = rootScreenName(type);
  if (name.empty()) return nullptr;
  // Branches off before the general path because the web page takes a title and an address;
  // setMenu in PageInputs has no branch for it.
  if (type == "menu4") return forumScreenFor(menu);
  auto screen = make(name, menu);
  if (!screen) return nullptr;
  // Chosen by the class of the screen made, not by the menu type.
  if (auto* hub = dynamic_cast<PubServiceCenterController*>(screen.get())) {
    // The hub's title, banner category and grids all come from its menu entry.
    hub->setTitStr(menu->name.value_or(""));
    hub->setBannerId(menu->type_value.value_or(""));
    hub->setTopMenus(menu->children);
    hub->setBottomMenus(modelsFromArray<MenuModel>(menu->sub_menu));
    return screen;
  }
  Inputs in(screen);
  // The search page takes the entry's type_value as its type instead of the whole entry.
  if (type == "menu7") {
    in->setType(menu->type_value.value_or(""));
  } else {
    in->setMenu(menu);
    // "menu0" and "menu35" share NewsCenterController; this flag is what sets them apart.
    if (type == "menu35") in->setIsRecommend(true);
  }
  return screen;
}

// Matches the owner passed as the last argument to addObserver, so both observations go together.
MainViewController::~MainViewController() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

void MainViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  controllers_ = std::make_shared<ControllerList>();
  ui::Application::sharedApplication().setStatusBarHidden(false);
  // The handlers hold a weak reference because a shared one would let the notification centre keep
  // this controller alive, and the destructor that unregisters it would not run.
  std::weak_ptr<MainViewController> weak = sharedAs<MainViewController>();
  auto& center = foundation::NotificationCenter::defaultCenter();
  center.addObserver(
      notifications::kConfigMenuNotification,
      [weak](const foundation::Notification&) {
        if (auto self = weak.lock()) self->configMenu();
      },
      this);
  center.addObserver(
      notifications::kGameCenterNotification,
      [weak](const foundation::Notification& n) {
        if (auto self = weak.lock()) self->goGameCenter(n);
      },
      this);
}

void MainViewController::configMenu() {
  // Counted before the list is read, so a run that finds no usable entry counts too.
  ++menuBuilds_;
  // Empties the list in place: whoever holds the same shared pointer sees the change.
  controllers_->clear();
  MenuList titles;
  // Calling an unset std::function throws, so a missing accessor is treated as an empty list.
  const MenuList menus = access().menuArr ? access().menuArr() : MenuList();
  for (const auto& menu : menus) {
    auto root = rootScreenFor(menu);
    // Skipped entries enter neither list, which keeps titles and controllers_ aligned by index.
    // With types "menu0", "x", "menu7", both end up with two elements, and index 1 is the "menu7"
    // entry in each.
    if (!root) continue;
    controllers_->push_back(std::make_shared<PzNavigationController>(root));
    titles.push_back(menu);
  }
  if (controllers_->empty()) {
    // Without a page there is nothing to put in the centre: the main screen stays the root.
    foundation::log::error("MainViewController: the side-menu list holds no entry of a known type");
    // Returning here leaves the window's root and the delegate's container untouched.
    currentController_ = nullptr;
    return;
  }

  auto left = std::make_shared<LeftViewController>();
  left->setControllers(controllers_);
  left->setTitleArr(titles);
  auto container = ui::SideMenuContainerViewController::containerWithCenter(controllers_->front(), left, nullptr);
  // The delegate keeps it; every screen's menu button reaches it there (AppComposition).
  if (access().setMenuController) access().setMenuController(container);

  // Two thirds of the screen: a width of 375 gives a menu 250 wide.
  container->setLeftMenuWidth(ui::Screen::mainBounds().width() * 2 / 3);
  container->setPanMode(ui::SideMenuPanMode::SideMenu);

  auto* delegate = ui::Application::sharedApplication().delegate();
  // A missing delegate and a missing window both end in the error branch; the container has
  // already been handed over by then.
  if (auto window = delegate ? delegate->window() : nullptr) {
    window->setRootViewController(container);
    // The start-up view lies on the window now and stays above the shell until it goes.
    if (window->subviews().size() >= 2) window->exchangeSubviews(0, 1);
  } else {
    foundation::log::error("MainViewController: the application has no window for the side-menu shell");
  }
  // This is the navigation controller around the first screen, not the screen itself.
  currentController_ = controllers_->front();
}

void MainViewController::goGameCenter(const foundation::Notification& notification) {
  std::optional<std::string> preset;
  // Any payload other than a string leaves the preset empty, and the page is still shown.
  if (notification.object.is_string()) preset = notification.object.get<std::string>();
  // One page for the process, like a tab: it keeps its channel and its rate-limit start.
  if (!gameCenter_) gameCenter_ = std::make_shared<GameCenterController>();
  // A page whose view is loaded is refreshed at once; otherwise the preset is set on it before it
  // is pushed.
  if (gameCenter_->isLoadView())
    gameCenter_->reloadGameCenterView(preset);
  else
    gameCenter_->setSwitchValue(preset);

  ui::NavigationController* nav = nullptr;
  // A missing container, one of another class, or a centre that is not a navigation controller all
  // leave nav null.
  if (auto container = std::dynamic_pointer_cast<ui::SideMenuContainerViewController>(SideMenuAccess::menuController()))
    nav = dynamic_cast<ui::NavigationController*>(container->centerViewController());
  if (!nav) {
    foundation::log::error("MainViewController: no navigation in the centre for the game page");
    return;
  }
  // Already on top: the preset was delivered above, and a second push would put the same page in
  // the stack twice.
  if (nav->topViewController() == gameCenter_.get()) return;
  // A page left inside another stack leaves it before it is pushed here.
  if (auto* other = gameCenter_->navigationController()) {
    // The other stack may be the centre one itself, with the page lower down: [root, game, detail]
    // becomes [root, detail], and the push then gives [root, detail, game].
    std::vector<ui::ViewControllerRef> rest;
    for (const auto& screen : other->viewControllers())
      if (screen != gameCenter_) rest.push_back(screen);
    // A stack holding just the game page is left as it is, so that it is not set to an empty list.
    // The change is not animated; the push below is.
    if (!rest.empty()) other->setViewControllers(rest, false);
  }
  nav->pushViewController(gameCenter_, true);
}

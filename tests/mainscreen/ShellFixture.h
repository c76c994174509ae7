/*
 * Runs the main screen and its side menu for tests, with recording fakes in place of the pages
 * registered by name. A test fills the menu list first and then builds the shell. The delegate
 * access installed during set-up supplies that list and hands the side-menu container back to the
 * fixture. After that the helpers open the menu and tap rows, and the test reads the results from
 * the centre screen, the list of fakes made and the recorded analytics events. The name registry
 * and the user service are shared by the process, so tear-down resets both.
 */
#pragma once

#include "support/UiSandbox.h"

#include "lib/DataCenter/MenuModel.h"
#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "program/LeftViewController.h"
#include "program/MainViewController.h"
#include "view/common/BaseViewController.h"
#include "view/common/MenuScreenInputs.h"
#include "view/common/SideMenuAccess.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/AnalyticsMirror.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SideMenuContainerViewController.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A stand-in for the screens the shell opens by interface-file name: it keeps the inputs it was
// given and, like the side-menu pages, carries the menu button and the toggling pan.
class FakeScreen : public BaseViewController, public MenuScreenInputs {
 public:
  explicit FakeScreen(std::string name) : name(std::move(name)) {}
  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    addBackAndPanGenstureToTurnOnLeftView();
  }
  void setMenu(const std::shared_ptr<MenuModel>& m) override { menu = m; }
  void setIsRecommend(bool v) override { isRecommend = v; }
  void setType(const std::string& v) override { type = v; }
  void setTitStr(const std::string& v) override { titStr = v; }
  void setIsNav(bool v) override { isNav = v; }
  void setUrl(const std::string& v) override { url = v; }
  void setLoginSuccessBlock(std::function<void()> block) override { loginSuccess = std::move(block); }

  // The menu button of the navigation bar.
  ui::View* menuButton() {
    const auto& items = navigationItem().leftBarButtonItems();
    // The last left item is taken, so items placed before it do not matter. The pointer is
    // borrowed from the item, and it is null when the bar has no left items.
    return items.empty() ? nullptr : items.back()->customView().get();
  }

  std::string name;
  std::shared_ptr<MenuModel> menu;
  bool isRecommend = false, isNav = false;
  std::string type, titStr, url;
  std::function<void()> loginSuccess;
};

// Builds one menu row. The icon address is derived from the type, so "menu0" gives a file named
// menu0.png; the login and authentication flags are off unless asked for.
inline std::shared_ptr<MenuModel> menuEntry(const std::string& type, const std::string& name, bool needlogin = false,
                                            bool needauth = false, const std::string& typeValue = "") {
  auto menu = std::make_shared<MenuModel>();
  menu->type = type;
  menu->name = name;
  menu->icon = "http://127.0.0.1/icons/" + type + ".png";
  menu->type_value = typeValue;
  menu->needlogin = needlogin;
  menu->needauth = needauth;
  return menu;
}

class ShellTest : public ::testing::Test {
 protected:
  // Set-up and tear-down both walk this list, so a name added here is both faked and unregistered
  // again.
  static inline const std::vector<std::string> kScreens = {"NewsCenterController",
                                                           "ZhiBoPageViewController",
                                                           "WebController",
                                                           "LifeCenterController",
                                                           "SearchController",
                                                           "ScreenPageViewController",
                                                           "ShiShiJiaoTongViewController",
                                                           "MingRenTangPageViewController",
                                                           "CountyController",
                                                           "LoginController",
                                                           "UserEditMobileController"};

  void SetUp() override {
    for (const auto& name : kScreens) {
      // The factory captures the fixture by pointer, so it must not outlive the test; tear-down
      // replaces it with an empty one.
      ui::Nib::registerController(name, [this, name]() -> ui::ViewControllerRef {
        auto screen = std::make_shared<FakeScreen>(name);
        // Shared ownership keeps a fake readable even after the shell has let go of it.
        made.push_back(screen);
        return screen;
      });
    }
    // A login left by an earlier test would change how rows that need one behave.
    UserService::sharedInstance().removeUserInfo();
    MainViewController::setDelegateAccess(
        {[this] { return menus; },
         [this](const std::shared_ptr<ui::SideMenuContainerViewController>& c) { container = c; }});
    // The screens' menu buttons reach the container the fixture keeps, as the program's reach the
    // delegate's.
    SideMenuAccess::setSource([this]() -> std::shared_ptr<ui::SideMenuControl> { return container; });
  }

  void TearDown() override {
    for (const auto& name : kScreens) ui::Nib::registerController(name, {});
    UserService::sharedInstance().removeUserInfo();
  }

  // The launch: the main screen as the window's root with the start-up view above it, then the
  // start-up view's configMenuNotification.
  void buildShell() {
    main = std::make_shared<MainViewController>();
    sb.window->setRootViewController(main);
    // Added after the root controller is set, so it lies above the main screen's view.
    advert = std::make_shared<ui::View>(ui::Screen::mainBounds());
    sb.window->addSubview(advert);
    foundation::NotificationCenter::defaultCenter().post(notifications::kConfigMenuNotification);
    settle();
  }

  void settle(double seconds = 1) {
    sb.advance(seconds);
    sb.window->layoutIfNeeded();
  }

  // Null until the container has been handed over, or when its left controller is of another
  // class.
  LeftViewController* left() const {
    return container ? dynamic_cast<LeftViewController*>(container->leftMenuViewControllerForTesting()) : nullptr;
  }
  // The root screen inside a navigation controller of the shell.
  static FakeScreen* rootOf(ui::ViewController* nav) {
    auto* n = dynamic_cast<ui::NavigationController*>(nav);
    if (!n || n->viewControllers().empty()) return nullptr;
    // The front of the stack is the root, so screens pushed later do not change the answer. A root
    // that is not a fake gives null.
    return dynamic_cast<FakeScreen*>(n->viewControllers().front().get());
  }
  FakeScreen* centerScreen() const { return container ? rootOf(container->centerViewController()) : nullptr; }

  void openMenu() {
    // Sets the state directly instead of tapping the button. The container is not checked here, so
    // the shell must be built first.
    container->setMenuState(ui::SideMenuControl::LeftMenuOpen);
    settle();
  }
  // Taps the side-menu row that shows the text.
  void tapRow(const std::string& title) {
    openMenu();
    // A failed assertion leaves only this helper; the calling test runs on.
    ASSERT_TRUE(sb.driver.tap(title)) << title;
    settle();
  }
  // Stores a fixed user whose mobile_checked flag is the argument, then asserts that the service
  // counts it as logged in.
  void signIn(bool mobileChecked) {
    UserService::sharedInstance().saveUserInfo(
        {{"userid", "42"}, {"auth", "token-42"}, {"mobile_checked", mobileChecked}, {"username", "reader"}});
    ASSERT_TRUE(UserService::sharedInstance().userInfo());
    ASSERT_TRUE(UserService::sharedInstance().isLogin());
  }
  std::vector<services::AnalyticsMirror::Event> navClicks() const {
    std::vector<services::AnalyticsMirror::Event> out;
    // Copies the matching events in the order they were recorded, leaving out those with other
    // ids.
    for (auto& e : services::AnalyticsMirror::shared().events())
      if (e.eventId == "nav_click") out.push_back(e);
    return out;
  }

  // Declared first and therefore destroyed last, after the controllers and views below it.
  testing_support::UiSandbox sb;
  std::vector<std::shared_ptr<MenuModel>> menus;
  // In order of creation, so the last element is the newest fake.
  std::vector<std::shared_ptr<FakeScreen>> made;
  std::shared_ptr<ui::SideMenuContainerViewController> container;
  std::shared_ptr<MainViewController> main;
  std::shared_ptr<ui::View> advert;
};

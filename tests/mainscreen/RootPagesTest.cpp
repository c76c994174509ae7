// The application's own root pages in the side-menu shell, driven through the simulator shell as a
// person drives them: the menu button or a pan opens the side menu, and every row is reached.
#include "support/AlertTaps.h"
#include "support/UiSandbox.h"

#include "lib/DataCenter/MenuModel.h"
#include "lib/DataCenter/NotificationNames.h"
#include "program/MainViewController.h"
#include "view/common/SideMenuAccess.h"
#include "view/common/WebController.h"
#include "view/news/NewsCenterController.h"
#include "view/services/CountyController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/net/HttpClient.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/SideMenuContainerViewController.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::shared_ptr<MenuModel> entry(const std::string& type, const std::string& name) {
  auto menu = std::make_shared<MenuModel>();
  menu->type = type;
  menu->name = name;
  menu->type_value = "1";
  return menu;
}

class RootPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pages by interface-file name are the application's own (other tests of this program
    // put fakes in their place).
    ui::Nib::registerController(NewsCenterController::kInterfaceFile,
                                [] { return std::make_shared<NewsCenterController>(); });
    ui::Nib::registerController(WebController::kInterfaceFile, [] { return std::make_shared<WebController>(); });
    for (const char* name :
         {"ZhiBoPageViewController", "LifeCenterController", "SearchController", "ScreenPageViewController",
          "ShiShiJiaoTongViewController", "MingRenTangPageViewController", "CountyController"})
      ui::Nib::registerController(name, {});
    MainViewController::setDelegateAccess(
        {[this] { return menus; },
         [this](const std::shared_ptr<ui::SideMenuContainerViewController>& c) { container = c; }});
    // The screens' menu buttons reach the container the fixture keeps, as the program's reach the
    // delegate's.
    SideMenuAccess::setSource([this]() -> std::shared_ptr<ui::SideMenuControl> { return container; });
  }

  void buildShell() {
    main = std::make_shared<MainViewController>();
    sb.window->setRootViewController(main);
    foundation::NotificationCenter::defaultCenter().post(notifications::kConfigMenuNotification);
    settle();
  }
  void settle() {
    sb.advance(1);
    // The pages' requests fail on the network thread (no server here), in real time: their answers,
    // and the alerts they bring, are in before the next step looks at the screen.
    sb.loop.runUntil([] { return net::HttpClient::shared().pendingRequests() == 0; }, 10);
    sb.loop.drain();
    sb.window->layoutIfNeeded();
  }
  ui::ViewController* centerPage() const {
    auto* nav = container ? dynamic_cast<ui::NavigationController*>(container->centerViewController()) : nullptr;
    return nav && !nav->viewControllers().empty() ? nav->viewControllers().front().get() : nullptr;
  }

  testing_support::UiSandbox sb;
  std::vector<std::shared_ptr<MenuModel>> menus;
  std::shared_ptr<ui::SideMenuContainerViewController> container;
  std::shared_ptr<MainViewController> main;
};

TEST_F(RootPagesTest, EveryRootPageOpensTheSideMenuByButtonOrPanAndEveryRowIsReached) {
  struct Row {
    const char* type;
    const char* name;
    const char* page;
  };
  const std::vector<Row> rows = {{"menu0", "要闻", "NewsCenterController"},
                                 {"menu2", "电视", "ZhiBoPageViewController"},
                                 {"menu4", "论坛", "WebController"},
                                 {"menu5", "生活圈", "LifeCenterController"},
                                 {"menu7", "找一找", "SearchController"},
                                 {"menu8", "栏目", "ScreenPageViewController"},
                                 {"menu11", "路况", "ShiShiJiaoTongViewController"},
                                 {"menu34", "名人", "MingRenTangPageViewController"},
                                 {"menu35", "推荐", "NewsCenterController"},
                                 {"site", "县区", "CountyController"}};
  for (const auto& row : rows) menus.push_back(entry(row.type, row.name));
  buildShell();
  ASSERT_TRUE(container);
  ASSERT_EQ(main->controllers()->size(), rows.size());

  std::ostringstream out;
  shell::Shell shell(out);
  shell.setPrintAfterEachCommandForTesting(false);
  // From the first page to every other row and back to the first, the menu opened in turn by the
  // menu button and by a pan on the page.
  for (size_t step = 1; step <= rows.size(); ++step) {
    const Row& row = rows[step % rows.size()];
    const std::string from = centerPage() ? centerPage()->className() : "";
    // A page that asks a server says so in an alert when the request fails (no server here).
    for (int i = 0; i < 5 && ui::AlertView::frontAlert(); ++i)
      ui::AlertView::frontAlert()->dismissWithClickedButtonIndex(0, false);
    ASSERT_TRUE(shell.execute(step % 2 ? "tap menu_toggle" : "pan 200 0"));
    settle();
    ASSERT_EQ(container->menuState(), ui::SideMenuControl::LeftMenuOpen) << "from " << from << "\n" << out.str();
    ASSERT_TRUE(shell.execute(std::string("tap ") + row.name));
    settle();
    EXPECT_EQ(container->menuState(), ui::SideMenuControl::Closed) << row.name;
    ASSERT_TRUE(centerPage());
    EXPECT_EQ(centerPage()->className(), row.page) << row.name;
  }
  EXPECT_EQ(out.str().find("tap: "), std::string::npos) << out.str();

  // A pan on the open menu closes it again.
  ASSERT_TRUE(shell.execute("tap menu_toggle"));
  settle();
  ASSERT_EQ(container->menuState(), ui::SideMenuControl::LeftMenuOpen);
  ASSERT_TRUE(shell.execute("pan -200 0"));
  settle();
  EXPECT_EQ(container->menuState(), ui::SideMenuControl::Closed);
}

// The side menu covers the page beside it: a back (the shell's, Escape's) closes it first and
// leaves the page as it was; a back with the menu closed has no screen to leave.
TEST_F(RootPagesTest, ABackWithTheSideMenuOpenClosesTheMenu) {
  menus = {entry("menu0", "要闻"), entry("menu5", "生活圈")};
  buildShell();
  ASSERT_TRUE(container);
  std::ostringstream out;
  shell::Shell shell(out);
  shell.setPrintAfterEachCommandForTesting(false);
  for (const char* open : {"tap menu_toggle", "pan 200 0"}) {
    SCOPED_TRACE(open);
    for (int i = 0; i < 5 && ui::AlertView::frontAlert(); ++i)
      ui::AlertView::frontAlert()->dismissWithClickedButtonIndex(0, false);
    const std::string page = centerPage() ? centerPage()->className() : "";
    ASSERT_TRUE(shell.execute(open));
    settle();
    ASSERT_EQ(container->menuState(), ui::SideMenuControl::LeftMenuOpen) << out.str();
    testing_support::closeAlerts();
    out.str("");
    ASSERT_TRUE(shell.execute("back"));
    settle();
    EXPECT_EQ(container->menuState(), ui::SideMenuControl::Closed);
    EXPECT_EQ(out.str().find("back: "), std::string::npos) << out.str();
    ASSERT_TRUE(centerPage());
    EXPECT_EQ(centerPage()->className(), page);
  }
  testing_support::closeAlerts();
  out.str("");
  ASSERT_TRUE(shell.execute("back"));
  EXPECT_NE(out.str().find("there is no screen to go back from"), std::string::npos) << out.str();
}

TEST_F(RootPagesTest, OpenedFromACountyPageAPageKeepsItsBackButton) {
  menus = {entry("site", "县区")};
  buildShell();
  auto* nav = dynamic_cast<ui::NavigationController*>(container->centerViewController());
  ASSERT_TRUE(nav);
  auto county = std::make_shared<NewsCenterController>();
  county->setIsFromCounty(true);
  county->setMenu(entry("menu0", "县里新闻"));
  nav->pushViewController(county, false);
  settle();
  ui::Driver driver;
  const std::string shown = driver.dump();
  EXPECT_NE(shown.find("\"县里新闻\""), std::string::npos) << shown;
  EXPECT_NE(shown.find("\"返回\""), std::string::npos) << shown;
  EXPECT_EQ(shown.find("image=menu_toggle"), std::string::npos) << shown;
  // A pan on it does not open the side menu.
  ASSERT_TRUE(sb.driver.pan(county->view(), 200, 0));
  settle();
  EXPECT_EQ(container->menuState(), ui::SideMenuControl::Closed);
}

}  // namespace

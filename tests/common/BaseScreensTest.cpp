/*
 * Puts the shared base screens into a simulated window and checks the behaviour that screens
 * inherit from them. Most tests build a screen, make it the root of a navigation controller
 * through showInNavigation, then act by tapping, panning or advancing the clock, and read the
 * resulting views and bar. Animated changes finish only when the sandbox clock moves, so the order
 * of tap, advance and check matters. The reporter and the user service are shared by the whole
 * process, and the fixture therefore resets both before and after each test.
 */
#include "lib/DataCenter/class/userService/UserService.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Nib.h"
#include "platform/ui/RemoteImage.h"
#include "platform/ui/TextInput.h"
#include "support/UiSandbox.h"
#include "view/common/BaseCenterController.h"
#include "view/common/PageViewReporter.h"
#include "view/common/PzNavigationController.h"
#include "view/common/SideMenuAccess.h"

#include <gtest/gtest.h>

using testing_support::UiSandbox;

namespace {

// One reported visit. Equality lets whole records be compared in a single check, and the stream
// operator makes a failed comparison readable.
struct PageView {
  std::string page, pageName;
  int64_t intoTime, endTime;
  bool operator==(const PageView&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const PageView& v) {
    return out << v.page << " '" << v.pageName << "' " << v.intoTime << "→" << v.endTime;
  }
};

// Stores reports in the order they arrive, so tests can check the sequence of visits as well as
// their times.
class RecordingReporter : public PageViewReporter {
 public:
  std::vector<PageView> views;
  void actionPageView(const std::string& page, const std::string& pageName, int64_t intoTime,
                      int64_t endDateTime) override {
    views.push_back({page, pageName, intoTime, endDateTime});
  }
};

// A side-menu container that, like the real one, records a new state only when its animation ends.
class FakeMenu : public ui::SideMenuControl {
 public:
  // Tests also write this field directly, to start from a state that no request has produced.
  MenuState state = Closed;
  std::vector<MenuState> requests;
  MenuState menuState() const override { return state; }
  void setMenuState(MenuState s, std::function<void()> completion) override {
    // Recorded at once, unlike state, so a test can tell what was asked for from what has taken
    // effect.
    requests.push_back(s);
    // The new state lands 0.3 s later. A test has to advance the clock by that much before it
    // reads state or taps again, or the old value is still seen.
    foundation::RunLoop::main().performAfter(0.3, [this, s] { state = s; });
  }
};

// Counts loads and mimics a failed first request, which makes the change between loading and
// reload visible from outside.
class ListScreen : public BaseViewController {
 public:
  int loads = 0;
  void loadData() override { ++loads; }
  // What screens do when their first request fails.
  void requestFailed() {
    // With a loading view up, the failure turns it into a reload prompt; without one there is
    // nothing to change, so an error HUD is shown instead.
    if (loadingBGView()) {
      auto button = changeLoadingView(kReloadText);
      // Marks the screen as waiting for a reload; the flag reads false again once the reload tap
      // has started loading.
      setIsReLoading(true);
      button->addTarget(this, &ListScreen::reloadDataR, ui::ControlEventTouchUpInside);
    } else {
      showErrorHUD("加载失败");
    }
  }
};

// Every test starts with a reporter, no side menu and no signed-in user.
struct BaseScreens : ::testing::Test {
  // Declared first, so it is built before the reporter and outlives the destructor body, where the
  // shared state is cleared.
  UiSandbox sandbox;
  std::shared_ptr<RecordingReporter> reporter = std::make_shared<RecordingReporter>();
  BaseScreens() {
    PageViewReporter::install(reporter);
    UserService::sharedInstance().removeUserInfo();
  }
  ~BaseScreens() override {
    // Uninstalls the recorder so that screens of a later test do not report into it.
    PageViewReporter::install(nullptr);
    UserService::sharedInstance().removeUserInfo();
  }
  // Becoming the window's root brings the screen's view into being, so whatever must be set before
  // loading has to be set before this call. The controller is returned for tests that push further
  // screens.
  std::shared_ptr<PzNavigationController> showInNavigation(const ui::ViewControllerRef& root) {
    auto nav = std::make_shared<PzNavigationController>(root);
    sandbox.window->setRootViewController(nav);
    return nav;
  }
};

}  // namespace

TEST_F(BaseScreens, LoadBuildsTheCommonBar) {
  auto screen = std::make_shared<BaseViewController>();
  screen->setTitle("本地新闻");  // given before the view exists
  auto nav = showInNavigation(screen);
  auto& bar = nav->navigationBar();
  EXPECT_EQ(bar.backgroundImage(0)->name(), "navi_bg_64.png");
  EXPECT_EQ(bar.shadowImage()->name(), "nav_shadow_clear.png");
  EXPECT_FALSE(bar.isTranslucent());
  // The view starts below the 20-point status bar and the 44-point navigation bar, which leaves
  // 667 - 64 = 603 points of height.
  EXPECT_EQ(screen->view()->frame(), ui::Rect(0, 64, 375, 603));
  auto& left = screen->navigationItem().leftBarButtonItems();
  // The entries are indexed below, so a wrong count has to end the test here.
  ASSERT_EQ(left.size(), 2u);
  // The first entry is a spacer of negative width that pulls the button towards the edge: a
  // 16-point margin less 10 gives the x of 6 checked below.
  EXPECT_EQ(left[0]->width(), -10);
  auto back = screen->backBtn();
  EXPECT_EQ(left[1]->customView(), back);
  EXPECT_EQ(back->frame(), ui::Rect(6, 0, 60, 44));  // the bar's margin less the fixed space
  EXPECT_EQ(back->currentTitle(), "返回");
  EXPECT_EQ(back->currentImage()->name(), "back_btn_normal.png");
  EXPECT_EQ(back->imageForState(ui::ControlStateHighlighted)->name(), "back_btn_selected.png");
  EXPECT_EQ(back->contentHorizontalAlignment(), ui::ContentHorizontalAlignment::Left);
  EXPECT_EQ(screen->titleLabel()->text(), "本地新闻");
  EXPECT_EQ(screen->titleLabel()->font(), ui::Font::boldSystemFont(20));
  EXPECT_EQ(screen->navigationItem().titleView(), screen->titleLabel());
  // Only the title label shows the title: the screen's own title is untouched.
  screen->setTitle("要闻");
  EXPECT_EQ(screen->title(), "");
  EXPECT_EQ(screen->titleLabel()->text(), "要闻");
  EXPECT_EQ(screen->titleLabel()->textAlignment(), ui::TextAlignment::Center);
  EXPECT_NE(sandbox.driver.find("要闻"), nullptr);
  std::string dump = sandbox.driver.dump(nullptr, true);
  // Matches the bar and its button as adjacent lines of the dump, so position, pictures and
  // nesting are checked together; the whole dump is printed on failure.
  EXPECT_NE(dump.find("  NavigationBar {0, 20, 375, 44} background=navi_bg_64.png shadow=nav_shadow_clear.png opaque\n"
                      "      Button {6, 0, 60, 44} \"返回\" image=back_btn_normal.png\n"),
            std::string::npos)
      << dump;
}

TEST_F(BaseScreens, WhiteBarAndBack) {
  auto screen = std::make_shared<BaseViewController>();
  auto nav = showInNavigation(screen);
  screen->setNagWhite();
  // The status bar style belongs to the application, not to the screen, so it stays changed until
  // resetNag puts it back.
  EXPECT_EQ(ui::Application::sharedApplication().statusBarStyle(), ui::StatusBarStyle::Default);
  EXPECT_EQ(nav->navigationBar().backgroundImage(0)->name(), "navi_white_bg_64.png");
  EXPECT_EQ(nav->navigationBar().shadowImage()->name(), "nav_shadow_gray.png");
  EXPECT_EQ(nav->navigationBar().titleColor(), ui::Color::rgb255(68, 68, 68));
  EXPECT_EQ(screen->backBtn()->imageForState(ui::ControlStateHighlighted)->name(), "back_other.png");
  EXPECT_EQ(screen->backBtn()->currentTitleColor(), ui::Color::rgb255(125, 125, 125));
  screen->resetNag();
  EXPECT_EQ(ui::Application::sharedApplication().statusBarStyle(), ui::StatusBarStyle::LightContent);
  EXPECT_EQ(nav->navigationBar().backgroundImage(0)->name(), "navi_bg_64.png");
  EXPECT_EQ(screen->backBtn()->currentTitleColor(), ui::Color::white());
}

TEST_F(BaseScreens, PushedScreenPopsWithAnimationModalOneDismisses) {
  auto root = std::make_shared<BaseViewController>();
  auto nav = showInNavigation(root);
  auto pushed = std::make_shared<BaseViewController>();
  nav->pushViewController(pushed, false);
  ASSERT_TRUE(sandbox.driver.tap(pushed->backBtn().get()));
  EXPECT_EQ(nav->viewControllers().size(), 2u);  // the slide is running
  // The screen leaves the stack only when the slide ends, so the count drops from 2 to 1 here and
  // not at the tap.
  sandbox.advance(PzNavigationController::kPopSlideDuration);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(nav->topViewController(), root.get());

  // Presented in a navigation controller of its own: the stack holds one screen.
  auto login = std::make_shared<BaseViewController>();
  // As the only screen in its own stack, login has nothing to pop to, and its back button
  // dismisses the whole controller.
  auto modalNav = std::make_shared<PzNavigationController>(login);
  root->presentViewController(modalNav, false);
  // The request was made on root, but the enclosing navigation controller is the one that
  // presents.
  EXPECT_EQ(root->navigationController()->presentedViewController(), modalNav.get());
  ASSERT_TRUE(sandbox.driver.tap(login->backBtn().get()));
  EXPECT_EQ(nav->presentedViewController(), nullptr);  // dismissed at once, without animation
  EXPECT_EQ(modalNav->view()->superview(), nullptr);
}

TEST_F(BaseScreens, EachDisappearanceReportsOnePageViewWithThatVisitsEntryTime) {
  auto root = std::make_shared<BaseViewController>();
  auto nav = showInNavigation(root);
  // HUDs are shown only while allowed; without this the later check that the HUD is gone would
  // pass without proving anything.
  sandbox.setHudAllowed(true);
  // Times are reported in whole seconds. The test advances by whole seconds too, so adding 10, 15
  // or 35 to the cut value gives exact matches.
  auto t0 = static_cast<int64_t>(sandbox.clock.now());
  auto detail = std::make_shared<ListScreen>();
  sandbox.advance(10);
  nav->pushViewController(detail, false);  // root leaves after 10 s
  root->showHUD("加载中");
  sandbox.advance(5);
  nav->popViewController(false);                        // detail leaves after 5 s
  EXPECT_FALSE(ui::ProgressHUD::shared().isVisible());  // the leaving screen dismisses the HUD
  sandbox.advance(20);
  nav->pushViewController(detail, false);  // root leaves again: its own second visit
  // Three departures give three reports; detail is still on screen for its second visit, so that
  // visit is not reported yet.
  ASSERT_EQ(reporter->views.size(), 3u);
  EXPECT_EQ(reporter->views[0], (PageView{"BaseViewController", "", t0, t0 + 10}));
  EXPECT_EQ(reporter->views[1], (PageView{"ListScreen", "", t0 + 10, t0 + 15}));
  // Entry is t0 + 15, when detail was popped, and not t0: a returning screen starts a new visit.
  EXPECT_EQ(reporter->views[2], (PageView{"BaseViewController", "", t0 + 15, t0 + 35}));
}

TEST_F(BaseScreens, LoadingViewGoesLoadingReloadLoading) {
  auto screen = std::make_shared<ListScreen>();
  showInNavigation(screen);
  screen->showLoadingView("正在加载", ui::Rect(0, 0, 375, 603));
  // Shared ownership keeps the spinner alive after the loading view is dismissed, because its
  // layer is examined once more at the end.
  auto spinnerRef = sandbox.driver.findTag(BaseViewController::kLoadingSpinnerTag)->shared_from_this();
  auto* spinner = static_cast<ui::View*>(spinnerRef.get());
  auto labelRef = sandbox.driver.findTag(BaseViewController::kLoadingLabelTag)->shared_from_this();
  auto* label = dynamic_cast<ui::Label*>(labelRef.get());
  ASSERT_NE(spinner, nullptr);
  ASSERT_NE(label, nullptr);
  // Centred across the panel: (375 - 22.5) / 2 = 176.25.
  EXPECT_EQ(spinner->frame(), ui::Rect(176.25, 0, 22.5, 22.5));
  EXPECT_EQ(spinner->superview()->frame(), ui::Rect(0, 156, 375, 135));
  EXPECT_EQ(label->frame(), ui::Rect(0, 81.5, 375, 30));
  EXPECT_EQ(label->text(), "正在加载");
  auto spin = spinner->layer().animationForKeyForTesting(BaseViewController::kRotationAnimationKey);
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->keyPath, "transform.rotation.z");
  EXPECT_TRUE(spin->cumulative);
  // The length of a load is unknown, so the rotation has to go on until the view is changed or
  // dismissed.
  EXPECT_TRUE(spin->repeatsForever());

  screen->requestFailed();  // loading → reload
  EXPECT_TRUE(spinner->isHidden());
  EXPECT_TRUE(sandbox.driver.isShowing("点击屏幕重新加载"));
  EXPECT_TRUE(screen->isReLoading());
  // The button exists only since the failure; its tap runs reloadDataR, which in turn calls
  // loadData once.
  EXPECT_TRUE(sandbox.driver.tapTag(BaseViewController::kReloadButtonTag));  // the whole view is the reload button
  EXPECT_EQ(screen->loads, 1);
  EXPECT_FALSE(spinner->isHidden());  // reload → loading, empty label
  EXPECT_EQ(label->text(), "");
  EXPECT_FALSE(screen->isReLoading());
  sandbox.driver.tapTag(BaseViewController::kReloadButtonTag);  // a second tap while loading starts nothing
  EXPECT_EQ(screen->loads, 1);

  // changeLoadingView twice: the button first, then none.
  EXPECT_NE(screen->changeLoadingView("x"), nullptr);
  // A button is handed out only on the change from loading to reload. With the prompt already up
  // the result is null, so a caller must not expect a button every time.
  EXPECT_EQ(screen->changeLoadingView("y"), nullptr);

  screen->dismissLoadingView();
  EXPECT_EQ(screen->loadingBGView(), nullptr);
  EXPECT_EQ(sandbox.driver.findTag(BaseViewController::kLoadingSpinnerTag), nullptr);
  // Taking the view down also removes the animation from the layer, which is visible because the
  // test still holds the spinner.
  EXPECT_EQ(spinner->layer().animationForKeyForTesting(BaseViewController::kRotationAnimationKey), nullptr);
  screen->dismissLoadingView();  // harmless without a loading view

  // Without a loading view a failure is an error HUD (shown only when HUDs may show).
  sandbox.setHudAllowed(true);
  // The same failure now takes the other branch, since the loading view is gone.
  screen->requestFailed();
  EXPECT_EQ(ui::ProgressHUD::shared().display(), ui::ProgressHUD::Display::Error);
}

TEST_F(BaseScreens, MenuButtonAndPanToggleTheSideMenu) {
  auto menu = std::make_shared<FakeMenu>();
  // The source captures the shared pointer by value, so the menu lives as long as the source does.
  SideMenuAccess::setSource([menu] { return menu; });
  auto page = std::make_shared<BaseViewController>();
  showInNavigation(page);
  page->addBackAndPanGenstureToTurnOnLeftView();
  EXPECT_TRUE(page->backBtn()->isHidden());
  auto& left = page->navigationItem().leftBarButtonItems();
  // The spacer comes first, as with the back button, so the menu button is the second entry.
  ASSERT_EQ(left.size(), 2u);
  auto menuButton = std::dynamic_pointer_cast<ui::Button>(left[1]->customView());
  EXPECT_EQ(menuButton->frame().size, (ui::Size{44, 44}));
  EXPECT_EQ(menuButton->currentBackgroundImage()->name(), "menu_toggle");

  sandbox.driver.tap(menuButton.get());  // closed → open
  sandbox.advance(0.3);
  EXPECT_EQ(menu->state, ui::SideMenuControl::LeftMenuOpen);
  sandbox.driver.tap(menuButton.get());  // open → closed (the re-read still sees "open")
  sandbox.advance(0.3);
  EXPECT_EQ(menu->state, ui::SideMenuControl::Closed);
  // Exactly one request per tap: a tap that asked twice would show up here even if the final state
  // were right.
  EXPECT_EQ(menu->requests, (std::vector<ui::SideMenuControl::MenuState>{ui::SideMenuControl::LeftMenuOpen,
                                                                         ui::SideMenuControl::Closed}));
  sandbox.driver.pan(page->view(), -30, 0);  // any ended pan toggles, whatever its direction
  sandbox.advance(0.3);
  EXPECT_EQ(menu->state, ui::SideMenuControl::LeftMenuOpen);
  menu->state = ui::SideMenuControl::RightMenuOpen;  // a right-menu state is left alone
  // Clears the earlier requests, so that anything left in the list can only come from the call
  // below.
  menu->requests.clear();
  page->backBtnClick();
  EXPECT_TRUE(menu->requests.empty());
}

TEST_F(BaseScreens, CloseKeyboardTapEndsEditing) {
  auto screen = std::make_shared<BaseViewController>();
  showInNavigation(screen);
  auto holder = std::make_shared<ui::View>(ui::Rect(0, 0, 375, 100));
  auto field = std::make_shared<ui::TextField>(ui::Rect(10, 10, 200, 30));
  // Nesting the field inside another view makes findFirstResponder search deeper than the screen's
  // direct children.
  holder->addSubview(field);
  screen->view()->addSubview(holder);
  screen->addCloseKeyBoardGes();
  field->becomeFirstResponder();
  EXPECT_EQ(screen->findFirstResponder(screen->view()), field.get());
  // A point well below the holder, which is 100 points high, so the tap lands on the screen's own
  // view and not on the field.
  sandbox.driver.tapAt({300, 500});
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_EQ(screen->findFirstResponder(screen->view()), nullptr);
}

TEST_F(BaseScreens, CentrePageShowsTheAvatarUnlessFromCounty) {
  auto centre = std::make_shared<BaseCenterController>();
  showInNavigation(centre);
  auto avatar = centre->avatarButton();
  ASSERT_NE(avatar, nullptr);
  EXPECT_TRUE(centre->backBtn()->isHidden());
  EXPECT_EQ(avatar->frame().size, (ui::Size{29, 29}));
  // Half of the 29-point side, which turns the square button into a circle.
  EXPECT_EQ(avatar->layer().cornerRadius, 14.5);
  EXPECT_EQ(avatar->layer().borderWidth, 0.5);
  EXPECT_EQ(avatar->currentBackgroundImage()->name(), "uc_default_head");
  auto& right = centre->navigationItem().rightBarButtonItems();
  ASSERT_EQ(right.size(), 2u);
  EXPECT_EQ(right[0]->width(), -6);

  // Signed in: the placeholder shows until the picture arrives; a sign-in ended elsewhere rebuilds it.
  std::vector<std::string> fetched;
  // Notes the address and never calls back, so the picture stays on its way and the placeholder
  // can be checked.
  ui::setImageFetcher([&](const std::string& url, std::function<void(ui::ImageRef)>) { fetched.push_back(url); });
  UserService::sharedInstance().saveUserInfo(Json{{"userid", "7"}, {"auth", "token"}, {"avatar", "http://img/7.jpg"}});
  ASSERT_NE(UserService::sharedInstance().userInfo(), nullptr);  // reading the session loads the record
  foundation::NotificationCenter::defaultCenter().post("pushedOffNotification");
  // The old button is still held by avatar, so a different pointer proves that a new one was
  // built.
  EXPECT_NE(centre->avatarButton(), avatar);
  // The rebuild asks for the picture once only.
  EXPECT_EQ(fetched, (std::vector<std::string>{"http://img/7.jpg"}));
  EXPECT_EQ(centre->avatarButton()->currentBackgroundImage()->name(), "uc_default_head");

  // The avatar opens the user centre, once that screen is registered.
  ui::Nib::registerController(BaseCenterController::kUserCenterInterfaceFile,
                              [] { return std::make_shared<BaseViewController>(); });
  sandbox.driver.tap(centre->avatarButton().get());
  EXPECT_EQ(centre->navigationController()->viewControllers().size(), 2u);

  auto county = std::make_shared<BaseCenterController>();
  // Set before the screen is shown, because the bar is built when the view loads. Such a page
  // keeps the ordinary back button and gets no avatar.
  county->setIsFromCounty(true);
  showInNavigation(county);
  EXPECT_EQ(county->avatarButton(), nullptr);
  EXPECT_FALSE(county->backBtn()->isHidden());
}

#include "platform/render/ViewRenderer.h"
#include "platform/ui/Button.h"
#include "support/UiSandbox.h"
#include "view/comments/CommentPublishView.h"
#include "view/common/BaseViewController.h"
#include "view/common/PzNavigationController.h"
#include "view/common/ShareModalView.h"
#include "view/media/timingView.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Keyboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

using testing_support::UiSandbox;

namespace {

ui::ViewControllerRef screenTitled(const std::string& title) {
  auto screen = std::make_shared<ui::ViewController>();
  screen->setTitle(title);
  return screen;
}

struct PanBack : ::testing::Test {
  UiSandbox sandbox;
  std::shared_ptr<PzNavigationController> nav = std::make_shared<PzNavigationController>(screenTitled("一"));
  PanBack() { sandbox.window->setRootViewController(nav); }
  // A drag to the right from the middle of the screen; the finger lifts `dx` points further right.
  void drag(double dx) { sandbox.driver.pan(ui::Point{40, 300}, dx, 0, 5); }
  std::string lastSnapshot() const {
    auto shots = nav->mScreenShots();
    return shots.empty() ? "" : shots.back()->name();
  }
};

struct PanRecorder : PzNavigationControllerDelegate {
  int panBacks = 0;
  void onDidPanBack() override { ++panBacks; }
};

}  // namespace

TEST_F(PanBack, ShortPanSlidesBackLongerOnePops) {
  auto recorder = std::make_shared<PanRecorder>();
  nav->setPzDelegate(recorder);
  nav->pushViewController(screenTitled("二"), false);
  EXPECT_EQ(lastSnapshot(), "snapshot:ViewController:一");
  EXPECT_EQ(nav->view()->layer().shadowOpacity, 0.2);

  drag(100);  // exactly 100 pt: back
  EXPECT_FALSE(nav->mIsMoving());
  EXPECT_FALSE(nav->mBgView()->isHidden());
  sandbox.advance(PzNavigationController::kPanSlideDuration);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_EQ(nav->view()->frame().x(), 0);
  EXPECT_TRUE(nav->mBgView()->isHidden());
  EXPECT_EQ(recorder->panBacks, 0);

  drag(101);  // past the commit distance: pops when the slide ends
  EXPECT_EQ(recorder->panBacks, 1);
  EXPECT_EQ(nav->view()->frame().x(), 375);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  sandbox.advance(PzNavigationController::kPanSlideDuration);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_TRUE(nav->mScreenShots().empty());
  EXPECT_EQ(nav->view()->frame().x(), 0);
  EXPECT_TRUE(nav->mBgView()->isHidden());
  // The backdrop lies in the window directly below the navigation view.
  auto& subs = sandbox.window->subviews();
  EXPECT_EQ(subs[0], nav->mBgView());
  EXPECT_EQ(subs[1].get(), nav->view());

  // Popping in code uses the slide but does not tell the delegate.
  nav->pushViewController(screenTitled("三"), false);
  EXPECT_EQ(nav->popViewController(true), nullptr);
  sandbox.advance(0.39);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  sandbox.advance(0.01);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(recorder->panBacks, 1);
}

TEST_F(PanBack, TheSlideFollowsTheFingerWithParallax) {
  nav->pushViewController(screenTitled("二"), false);
  sandbox.driver.touchDown({40, 300});
  sandbox.driver.touchMove({40, 300});
  sandbox.driver.touchMove({190, 300});
  EXPECT_TRUE(nav->mIsMoving());
  EXPECT_EQ(nav->mStartPoint(), (ui::Point{40, 300}));
  EXPECT_EQ(nav->view()->frame().x(), 150);
  auto shot = nav->mLastScreenShotView();
  EXPECT_EQ(shot->image()->name(), "snapshot:ViewController:一");
  EXPECT_DOUBLE_EQ(shot->frame().x(), 0.65 * 150 - 0.65 * 375);
  EXPECT_DOUBLE_EQ(shot->alpha(), 0.85);  // 150/375 is below the minimum
  sandbox.driver.touchMove({365, 300});
  EXPECT_DOUBLE_EQ(shot->alpha(), 325.0 / 375);
  // Left of the start point the view stays at 0.
  sandbox.driver.touchMove({0, 300});
  EXPECT_EQ(nav->view()->frame().x(), 0);
  EXPECT_DOUBLE_EQ(shot->frame().x(), -0.65 * 375);
  sandbox.driver.touchCancel();
  EXPECT_FALSE(nav->mIsMoving());
  sandbox.advance(PzNavigationController::kPanSlideDuration);
  EXPECT_TRUE(nav->mBgView()->isHidden());
  EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(PanBack, OneScreenIgnoresPanAndAnimatedPop) {
  drag(200);
  EXPECT_EQ(nav->mBgView(), nullptr);
  EXPECT_EQ(nav->popViewController(true), nullptr);
  sandbox.advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(nav->view()->frame().x(), 0);
}

TEST_F(PanBack, SnapshotsFollowTheStackThroughEveryKindOfPop) {
  for (auto title : {"二", "三", "四"}) nav->pushViewController(screenTitled(title), false);
  EXPECT_EQ(nav->mScreenShots().size(), 3u);
  EXPECT_NE(nav->popViewController(false), nullptr);  // without animation: returns the screen at once
  EXPECT_EQ(nav->mScreenShots().size(), 2u);
  EXPECT_EQ(lastSnapshot(), "snapshot:ViewController:二");
  nav->popToRootViewController(false);
  EXPECT_TRUE(nav->mScreenShots().empty());
  nav->pushViewController(screenTitled("五"), false);
  // A later slide uncovers the screen below, not an older picture.
  sandbox.driver.touchDown({40, 300});
  sandbox.driver.touchMove({40, 300});
  sandbox.driver.touchMove({60, 300});
  EXPECT_EQ(nav->mLastScreenShotView()->image()->name(), "snapshot:ViewController:一");
  sandbox.driver.touchUp({60, 300});
  sandbox.advance(1);

  auto keep = nav->viewControllers();
  nav->setViewControllers({keep[0], screenTitled("六"), screenTitled("七")});
  ASSERT_EQ(nav->mScreenShots().size(), 2u);
  EXPECT_EQ(nav->mScreenShots()[0]->name(), "snapshot:ViewController:一");
  EXPECT_EQ(lastSnapshot(), "snapshot:ViewController:六");
  drag(150);
  sandbox.advance(1);
  EXPECT_EQ(nav->topViewController()->title(), "六");
  EXPECT_EQ(lastSnapshot(), "snapshot:ViewController:一");
}

TEST_F(PanBack, StatusBarStyleIsTheTopScreens) {
  struct Light : ui::ViewController {
    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }
  };
  EXPECT_EQ(nav->preferredStatusBarStyle(), ui::StatusBarStyle::Default);
  nav->pushViewController(std::make_shared<Light>(), false);
  EXPECT_EQ(nav->preferredStatusBarStyle(), ui::StatusBarStyle::LightContent);
}

// Two quick back taps take one screen away: the second lands while the first slide still runs.
TEST_F(PanBack, ASecondBackDuringTheSlideIsIgnored) {
  nav->pushViewController(screenTitled("二"), false);
  auto third = std::make_shared<BaseViewController>();
  nav->pushViewController(third, false);
  third->setTitle("三");
  sandbox.advance(0.01);
  auto* back = sandbox.driver.find("返回");
  ASSERT_TRUE(back);
  ASSERT_TRUE(sandbox.driver.tap(back));
  EXPECT_TRUE(nav->isSliding());
  sandbox.advance(0.1);
  // The button has slid off with its screen; the second tap reaches it all the same (as the
  // shell's back does), and nothing else goes.
  auto* button = dynamic_cast<ui::Control*>(back);
  ASSERT_TRUE(button);
  button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  nav->popViewController(true);
  sandbox.advance(PzNavigationController::kPopSlideDuration);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_EQ(nav->topViewController()->title(), "二");
  EXPECT_FALSE(nav->isSliding());
  EXPECT_EQ(nav->mScreenShots().size(), 1u);

  // A pan that begins while a released pan settles back is ignored to its end, and so is a back.
  nav->pushViewController(screenTitled("四"), false);
  drag(50);
  ASSERT_TRUE(nav->isSliding());
  sandbox.advance(0.1);
  drag(150);
  nav->popViewController(true);
  sandbox.advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 3u);
  EXPECT_EQ(nav->topViewController()->title(), "四");
  EXPECT_EQ(nav->view()->frame().x(), 0);
  EXPECT_TRUE(nav->mBgView()->isHidden());

  // Once the slide has ended, back works again.
  nav->popViewController(true);
  sandbox.advance(PzNavigationController::kPopSlideDuration);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
}

// The model draws no snapshot: during a slide the snapshot view shows the uncovered screen itself,
// under a bar with its items, and gives both back when the slide ends, whichever way it ends.
TEST_F(PanBack, TheSlideShowsTheScreenBelowUnderItsBar) {
  auto first = std::make_shared<BaseViewController>();
  first->setTitle("要闻");
  nav = std::make_shared<PzNavigationController>(first);
  sandbox.window->setRootViewController(nav);
  first->view()->setBackgroundColor(ui::Color::white());
  const ui::Rect shownFrame = first->view()->frame();
  nav->pushViewController(screenTitled("二"), false);
  sandbox.advance(0.5);
  ASSERT_EQ(first->view()->window(), nullptr);

  // A pan that falls back: the screen below shows while the finger drags, and leaves again.
  sandbox.driver.touchDown({40, 300});
  sandbox.driver.touchMove({40, 300});
  sandbox.driver.touchMove({190, 300});
  ASSERT_TRUE(nav->belowBar());
  EXPECT_EQ(first->view()->superview(), nav->mLastScreenShotView().get());
  EXPECT_EQ(first->view()->frame(), shownFrame);
  EXPECT_EQ(nav->belowBar()->topItem().get(), &first->navigationItem());
  EXPECT_EQ(first->titleLabel()->superview(), nav->belowBar().get());
  sandbox.driver.touchUp({100, 300});
  sandbox.advance(PzNavigationController::kPanSlideDuration);
  EXPECT_EQ(nav->belowBar(), nullptr);
  EXPECT_EQ(first->view()->window(), nullptr);
  EXPECT_EQ(nav->viewControllers().size(), 2u);

  // A back in code: the same, and at the end the screen and its title are the navigation's again.
  nav->popViewController(true);
  EXPECT_EQ(first->view()->superview(), nav->mLastScreenShotView().get());
  sandbox.advance(PzNavigationController::kPopSlideDuration);
  EXPECT_EQ(nav->topViewController(), first.get());
  EXPECT_EQ(first->view()->superview(), nav->view());
  EXPECT_EQ(nav->belowBar(), nullptr);
  EXPECT_EQ(first->titleLabel()->superview(), &nav->navigationBar());
}

// A picture taken while a screen slides away shows the screen coming back, not a black backdrop.
TEST_F(PanBack, APictureTakenDuringABackIsNotBlack) {
  auto whiteScreen = [](const std::string& title) {
    auto screen = std::make_shared<BaseViewController>();
    screen->setTitle(title);
    screen->view()->setBackgroundColor(ui::Color::white());
    return screen;
  };
  nav = std::make_shared<PzNavigationController>(whiteScreen("要闻"));
  sandbox.window->setRootViewController(nav);
  nav->pushViewController(whiteScreen("二"), true);
  sandbox.advance(1);
  nav->popViewController(true);
  sandbox.advance(0.1);
  ASSERT_TRUE(nav->isSliding());
  const render::Canvas picture = render::ViewRenderer().renderApplication();
  const auto rgba = picture.rgba();
  size_t black = 0;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4)
    black += rgba[i] == 0 && rgba[i + 1] == 0 && rgba[i + 2] == 0 && rgba[i + 3] == 255;
  EXPECT_LT(static_cast<double>(black), 0.01 * static_cast<double>(rgba.size() / 4));
  const render::Color middle = picture.pixelAtPointForTesting(180, 300);
  EXPECT_EQ(middle.red8() + middle.green8() + middle.blue8(), 3 * 255);
  // The bar over the screen coming back is drawn too.
  const render::Color bar = picture.pixelAtPointForTesting(180, 40);
  EXPECT_GT(bar.red8() + bar.green8() + bar.blue8(), 0);
  sandbox.advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

namespace {
struct SheetRecorder : ui::ActionSheetDelegate {
  std::vector<int64_t> dismissed;
  void actionSheetDidDismissWithButtonIndex(ui::ActionSheet&, int64_t index) override { dismissed.push_back(index); }
};
}  // namespace

// A pop-up or an action sheet covers the screen and takes the drag: the pan-back closes it, as a
// back does, and the screen beneath stays; a drag that would not take a screen back closes nothing.
TEST_F(PanBack, APanBackOnAPopUpOrASheetClosesItAndKeepsTheScreen) {
  nav->pushViewController(screenTitled("二"), false);
  sandbox.advance(PzNavigationController::kPushTransitionDuration);
  const std::vector<std::pair<const char*, std::function<std::shared_ptr<ModalWindowView>()>>> popUps = {
      {"share sheet", [] { return std::static_pointer_cast<ModalWindowView>(ShareModalView::loadFromNib()); }},
      {"comment box", [] { return std::static_pointer_cast<ModalWindowView>(CommentPublishView::loadFromNib()); }},
  };
  for (const auto& [name, make] : popUps) {
    SCOPED_TRACE(name);
    auto popUp = make();
    ASSERT_TRUE(popUp);
    popUp->show(false);
    sandbox.loop.drain();
    ASSERT_EQ(popUp->superview(), sandbox.window.get());
    drag(60);  // short of the way back
    EXPECT_EQ(popUp->superview(), sandbox.window.get());
    drag(200);
    sandbox.loop.drain();
    EXPECT_EQ(popUp->superview(), nullptr);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(nav->view()->frame().x(), 0);
    ui::Keyboard::shared().dismissByUser();
  }

  // The sleep timer closes on any touch outside its panel, a short drag too; the pan-back closes
  // it as well, leaves the timer as it was set (the drag crosses its list) and the screen where it was.
  {
    SCOPED_TRACE("sleep timer");
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setString(timingView::kRowKey, "2");
    defaults.setString(timingView::kTitleKey, "交通广播");
    auto timer = timingView::loadFromNib();
    ASSERT_TRUE(timer);
    timer->setTitle("交通广播");
    timer->show(false);
    sandbox.loop.drain();
    ASSERT_EQ(timer->superview(), sandbox.window.get());
    drag(200);
    sandbox.loop.drain();
    sandbox.advance(PzNavigationController::kPanSlideDuration);
    EXPECT_EQ(timer->superview(), nullptr);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(nav->view()->frame().x(), 0);
    EXPECT_EQ(defaults.stringForKey(timingView::kRowKey), "2");
    EXPECT_EQ(defaults.stringForKey(timingView::kTitleKey), "交通广播");
    defaults.removeObjectForKey(timingView::kRowKey);
    defaults.removeObjectForKey(timingView::kTitleKey);
  }

  auto recorder = std::make_shared<SheetRecorder>();
  auto sheet = std::make_shared<ui::ActionSheet>("", recorder, std::string("取消"), std::nullopt,
                                                 std::vector<std::string>{"拍照", "从相册选择"});
  sheet->showInView(nav->view());
  drag(60);
  EXPECT_EQ(ui::ActionSheet::visibleSheets().size(), 1u);
  drag(200);
  EXPECT_TRUE(ui::ActionSheet::visibleSheets().empty());
  EXPECT_EQ(recorder->dismissed, std::vector<int64_t>{sheet->cancelButtonIndex()});
  sandbox.advance(PzNavigationController::kPanSlideDuration);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
}

// A back while the push still runs (a picture opened and left at once): the screen that stays is
// on the window when everything has ended, never a window with nothing on it.
TEST_F(PanBack, ABackWhileThePushRunsLeavesTheScreenBelowShown) {
  auto first = std::make_shared<BaseViewController>();
  first->setTitle("要闻");
  nav = std::make_shared<PzNavigationController>(first);
  sandbox.window->setRootViewController(nav);
  for (const double after : {0.0, 0.1, 0.3}) {
    SCOPED_TRACE(after);
    auto viewer = std::make_shared<BaseViewController>();
    nav->pushViewController(viewer, true);
    sandbox.advance(after);
    ui::goBack();
    sandbox.advance(2);
    ASSERT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(nav->view()->window(), sandbox.window.get());
    EXPECT_EQ(first->view()->window(), sandbox.window.get());
    EXPECT_EQ(viewer->view()->window(), nullptr);
    EXPECT_EQ(nav->view()->frame().x(), 0);
  }
}

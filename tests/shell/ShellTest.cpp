#include "platform/net/Reachability.h"
#include "platform/services/ShareClient.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "support/UiSandbox.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

using testing_support::UiSandbox;

namespace {
// A screen with one button that pushes a second screen.
class Home : public ui::ViewController {
 public:
  int taps = 0;
  void viewDidLoad() override {
    setTitle("首页");
    auto button = ui::Button::withType(ui::ButtonType::Custom);
    button->setFrame(ui::Rect(20, 100, 200, 44));
    button->setTitle("打开详情", ui::ControlStateNormal);
    button->setTag(7);
    button->addTarget(
        this,
        [this](ui::Control*, const ui::Event*) {
          ++taps;
          auto detail = std::make_shared<ui::ViewController>();
          detail->setTitle("详情");
          navigationController()->pushViewController(detail, false);
        },
        ui::ControlEventTouchUpInside);
    view()->addSubview(button);
  }
};
// A home screen in a navigation controller, and a shell that drives it.
class ShellOnAHomeScreen : public ::testing::Test {
 protected:
  UiSandbox sandbox;
  std::shared_ptr<Home> home = std::make_shared<Home>();
  std::shared_ptr<ui::NavigationController> nav = std::make_shared<ui::NavigationController>(home);
  std::ostringstream out;
  shell::Shell shell{out};

  ShellOnAHomeScreen() { sandbox.window->setRootViewController(nav); }
};
}  // namespace

TEST_F(ShellOnAHomeScreen, CommandsDriveTheScreenAndBadInputGetsAMessage) {
  EXPECT_TRUE(shell.execute("tap 打开详情"));
  EXPECT_EQ(home->taps, 1);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_NE(out.str().find("详情"), std::string::npos);  // the screen on top is printed

  EXPECT_TRUE(shell.execute("back"));
  sandbox.advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_TRUE(shell.execute("tap #7"));
  EXPECT_EQ(home->taps, 2);
  sandbox.advance(1);
  shell.execute("back");
  sandbox.advance(1);

  out.str("");
  for (const char* line : {"tap 不存在的按钮", "frobnicate", "pan 10", "swipe sideways", "wait", "push not-json",
                           "network 7", "screenshot x.png", "type 你好", "tap #999"})
    EXPECT_TRUE(shell.execute(line)) << line;
  std::string said = out.str();
  for (const char* message :
       {"nothing on screen shows \"不存在的按钮\"", "unknown command \"frobnicate\"", "pan: usage", "swipe: usage",
        "wait: usage", "push: the notification must be a JSON object", "network: usage", "cannot draw screens",
        "no text field is being edited", "no view with tag 999"})
    EXPECT_NE(said.find(message), std::string::npos) << message;
  EXPECT_FALSE(shell.execute("quit"));
}

TEST(Shell, AlertButtonsNetworkAndPushReachTheApplication) {
  UiSandbox sandbox;
  sandbox.window->setRootViewController(std::make_shared<Home>());
  Json received;
  std::ostringstream out;
  shell::Shell shell(out, {.push = [&](const Json& payload) { received = payload; }, .screenshot = {}});

  struct Recorder : ui::AlertViewDelegate {
    int64_t dismissedWith = -1;
    void alertViewDidDismissWithButtonIndex(ui::AlertView&, int64_t index) override { dismissedWith = index; }
  };
  auto recorder = std::make_shared<Recorder>();
  auto alert = ui::AlertView::make("温馨提示", "网络中断，请检查网络", recorder, "取消", {"好的"});
  alert->show();
  shell.execute("tap 好的");
  sandbox.advance(1);
  EXPECT_EQ(recorder->dismissedWith, 1);

  shell.execute("push {\"type\":\"vod\",\"value\":\"12;;34\"}");
  EXPECT_EQ(received, (Json{{"type", "vod"}, {"value", "12;;34"}}));

  int reported = -9;
  net::Reachability::shared().setStatusCallback([&](int status) { reported = status; });
  net::Reachability::shared().startMonitoring();
  shell.execute("network 1");
  sandbox.advance(0.1);
  EXPECT_EQ(reported, 1);
}

TEST_F(ShellOnAHomeScreen, ScriptRunsEachCommandInTurnAndStopsAtQuit) {
  std::istringstream script("tap 打开详情\nwait 1\nback\nwait 1\nquit\ntap 打开详情\n");
  shell.run(script, /*echo=*/true);
  EXPECT_EQ(home->taps, 1);  // nothing after quit ran
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_NE(out.str().find("> wait 1"), std::string::npos);
}

// A button that shows only a picture (the side-menu toggle) is shown and tapped by the picture's
// name; a button with a title is still found by its title first.
TEST(Shell, PictureButtonIsShownAndTappedByItsPictureName) {
  UiSandbox sandbox;
  auto home = std::make_shared<Home>();
  auto nav = std::make_shared<ui::NavigationController>(home);
  sandbox.window->setRootViewController(nav);
  int toggles = 0;
  auto toggle = ui::Button::withType(ui::ButtonType::Custom);
  toggle->setFrame(ui::Rect(0, 0, 44, 44));
  toggle->setBackgroundImage(ui::Image::named("menu_toggle"), ui::ControlStateNormal);
  toggle->addTarget(
      home.get(), [&](ui::Control*, const ui::Event*) { ++toggles; }, ui::ControlEventTouchUpInside);
  home->navigationItem().setLeftBarButtonItems({ui::BarButtonItem::withCustomView(toggle)});
  sandbox.advance(0.1);
  std::ostringstream out;
  shell::Shell shell(out);

  EXPECT_TRUE(shell.execute("dump"));
  EXPECT_NE(out.str().find("image=menu_toggle"), std::string::npos) << out.str();
  EXPECT_TRUE(shell.execute("tap menu_toggle"));
  EXPECT_EQ(toggles, 1) << out.str();
  EXPECT_TRUE(shell.execute("tap 打开详情"));
  EXPECT_EQ(home->taps, 1);

  // A picture loaded by its file's name (the chat's voice key): the name the view tree prints
  // after image= taps it, as does the name without its extension.
  int voices = 0;
  auto voice = ui::Button::withType(ui::ButtonType::Custom);
  voice->setFrame(ui::Rect(100, 300, 44, 44));
  voice->setImage(ui::Image::named("ico_multimedia_nor.png"), ui::ControlStateNormal);
  voice->addTarget(
      home.get(), [&](ui::Control*, const ui::Event*) { ++voices; }, ui::ControlEventTouchUpInside);
  sandbox.window->addSubview(voice);
  sandbox.advance(0.1);
  out.str("");
  EXPECT_TRUE(shell.execute("dump"));
  const std::string tree = out.str();
  const size_t at = tree.find(" image=ico_multimedia_nor");
  ASSERT_NE(at, std::string::npos) << tree;
  const std::string printed = tree.substr(at + 7, tree.find_first_of(" \n", at + 7) - (at + 7));
  for (const std::string& name : {printed, std::string("ico_multimedia_nor")}) {
    SCOPED_TRACE(name);
    const int before = voices;
    out.str("");
    EXPECT_TRUE(shell.execute("tap " + name));
    EXPECT_EQ(voices, before + 1) << out.str();
    // `waitfor` finds it as `tap` does (a player's button that turns to play at the movie's end).
    out.str("");
    EXPECT_TRUE(shell.execute("waitfor " + name + " 1"));
    EXPECT_EQ(out.str().find("nothing on screen shows"), std::string::npos) << out.str();
  }
  out.str("");
  EXPECT_TRUE(shell.execute("tap no_such_picture"));
  EXPECT_NE(out.str().find("nothing on screen shows \"no_such_picture\""), std::string::npos);
}

TEST(Shell, TapScrollsToAViewBelowTheFoldAndFollowsPageLinks) {
  UiSandbox sandbox;
  auto screen = std::make_shared<ui::ViewController>();
  auto nav = std::make_shared<ui::NavigationController>(screen);
  sandbox.window->setRootViewController(nav);
  sandbox.window->layoutIfNeeded();
  auto scroll = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, 375, 300));
  scroll->setContentSize({375, 2000});
  int taps = 0;
  auto far = ui::Button::withType(ui::ButtonType::Custom);
  far->setFrame(ui::Rect(20, 1500, 200, 44));
  far->setTitle("远处的按钮", ui::ControlStateNormal);
  far->addTarget(
      screen.get(), [&taps](ui::Control*, const ui::Event*) { ++taps; }, ui::ControlEventTouchUpInside);
  scroll->addSubview(far);
  screen->view()->addSubview(scroll);
  std::ostringstream out;
  shell::Shell shell(out);
  EXPECT_TRUE(shell.execute("tap 远处的按钮"));
  EXPECT_EQ(taps, 1) << out.str();
  EXPECT_GT(scroll->contentOffset().y, 1000);

  auto web = std::make_shared<ui::WebView>(ui::Rect(0, 300, 375, 300));
  screen->view()->addSubview(web);
  web->loadHTMLString("<p>看 <a href=\"http://h.cn/more\">更多报道</a></p>", "");
  web->showPage(html::readPage(web->html()));
  // `waitfor` sees the page's text as `tap` does.
  out.str("");
  EXPECT_TRUE(shell.execute("waitfor 更多报道 1"));
  EXPECT_EQ(out.str().find("nothing on screen shows"), std::string::npos) << out.str();
  EXPECT_TRUE(shell.execute("tap 更多报道"));
  ASSERT_FALSE(web->loadedRequestsForTesting().empty());
  EXPECT_EQ(web->loadedRequestsForTesting().back().url, "http://h.cn/more");
}

namespace {
// Remembers what the field held when the return key was pressed.
class ReturnProbe : public ui::TextFieldDelegate {
 public:
  std::vector<std::string> returned;
  bool textFieldShouldReturn(ui::TextField& field) override {
    returned.push_back(field.text());
    field.resignFirstResponder();
    return true;
  }
};

// A search field on the page (placeholder 关键字), and the probe that hears its returns.
struct ReturnField {
  std::shared_ptr<ui::TextField> field;
  std::shared_ptr<ReturnProbe> probe;
};
ReturnField addReturnField(ui::ViewController& page) {
  auto field = std::make_shared<ui::TextField>(ui::Rect(20, 100, 200, 34));
  field->setPlaceholder("关键字");
  auto probe = std::make_shared<ReturnProbe>();
  field->setDelegate(probe);
  page.view()->addSubview(field);
  return {field, probe};
}
}  // namespace

// A tap by text goes to the control that shows it before a title of the same words (the
// registration page's "注册" is its title and its button).
TEST(Shell, ATapByTextPrefersAControl) {
  UiSandbox sandbox;
  auto screen = std::make_shared<ui::ViewController>();
  screen->setTitle("注册");
  auto nav = std::make_shared<ui::NavigationController>(screen);
  sandbox.window->setRootViewController(nav);
  int taps = 0;
  auto button = ui::Button::withType(ui::ButtonType::Custom);
  button->setFrame(ui::Rect(20, 400, 200, 44));
  button->setTitle("注册", ui::ControlStateNormal);
  button->addTarget(
      screen.get(), [&taps](ui::Control*, const ui::Event*) { ++taps; }, ui::ControlEventTouchUpInside);
  screen->view()->addSubview(button);
  sandbox.window->layoutIfNeeded();
  std::ostringstream out;
  shell::Shell shell(out);
  EXPECT_TRUE(shell.execute("tap 注册"));
  EXPECT_EQ(taps, 1) << out.str() << ui::Driver().dump();
}

TEST(Shell, ReturnPressesTheKeyboardsReturnKeyOfTheFieldBeingEdited) {
  UiSandbox sandbox;
  auto page = std::make_shared<ui::ViewController>();
  sandbox.window->setRootViewController(page);
  auto [field, probe] = addReturnField(*page);
  std::ostringstream out;
  shell::Shell shell(out);

  EXPECT_TRUE(shell.execute("tap 关键字"));
  EXPECT_TRUE(shell.execute("type 公交"));
  EXPECT_TRUE(shell.execute("return"));
  EXPECT_EQ(probe->returned, std::vector<std::string>{"公交"});
  // The field has given up the keyboard: nothing is being edited.
  out.str("");
  EXPECT_TRUE(shell.execute("return"));
  EXPECT_NE(out.str().find("return: no text field is being edited"), std::string::npos) << out.str();
  EXPECT_EQ(probe->returned.size(), 1u);
}

// Over an alert, Return is the alert's as the window's Return is: it presses the alert's default
// button, or, where the alert wants a choice, nothing; the field being edited behind it never
// returns.
TEST(Shell, ReturnOverAnAlertAnswersTheAlertAndNotTheFieldBehindIt) {
  UiSandbox sandbox;
  auto page = std::make_shared<ui::ViewController>();
  sandbox.window->setRootViewController(page);
  auto [field, probe] = addReturnField(*page);
  std::ostringstream out;
  shell::Shell shell(out);
  shell.setPrintAfterEachCommandForTesting(false);
  struct Recorder : ui::AlertViewDelegate {
    int64_t clicked = -1;
    void alertViewClickedButtonAtIndex(ui::AlertView&, int64_t index) override { clicked = index; }
  };
  struct Case {
    std::optional<std::string> cancel;
    std::vector<std::string> others;
    int64_t pressed;  // -1: none, the alert stays
  };
  for (const Case& c :
       {Case{"取消", {"确定"}, 1}, Case{std::nullopt, {"好的"}, 0}, Case{std::nullopt, {"拍照", "相册"}, -1}}) {
    SCOPED_TRACE(c.others.front());
    ASSERT_TRUE(shell.execute("tap 关键字"));
    ASSERT_TRUE(shell.execute("type 公交"));
    auto recorder = std::make_shared<Recorder>();
    auto alert = ui::AlertView::make("温馨提示", "网络中断", recorder, c.cancel, c.others);
    alert->show();
    out.str("");
    EXPECT_TRUE(shell.execute("return"));
    sandbox.advance(1);
    EXPECT_TRUE(probe->returned.empty());
    EXPECT_EQ(recorder->clicked, c.pressed);
    EXPECT_EQ(alert->isVisible(), c.pressed < 0);
    EXPECT_EQ(out.str(), c.pressed < 0 ? "return: the alert waits for one of its buttons\n" : "");
    if (alert->isVisible()) alert->dismissWithClickedButtonIndex(0, false);
    field->setText("");
  }
}

// An overlay window at the top of the screen, made key as the now-playing strip's is, leaves the
// screen below in reach: its input box by name, its picture buttons, typing and `back`;
// the strip itself still takes a tap on what it covers.
TEST(Shell, AKeyOverlayWindowLeavesTheScreenBelowInReach) {
  UiSandbox sandbox;
  auto home = std::make_shared<Home>();
  auto nav = std::make_shared<ui::NavigationController>(home);
  sandbox.window->setRootViewController(nav);
  sandbox.window->layoutIfNeeded();
  auto box = std::make_shared<ui::TextView>(ui::Rect(20, 600, 280, 36));
  box->setAccessibilityIdentifier("messageText");
  int pictureTaps = 0;
  auto picture = ui::Button::withType(ui::ButtonType::Custom);
  picture->setFrame(ui::Rect(310, 600, 40, 36));
  picture->setImage(ui::Image::named("pic_send.png"), ui::ControlStateNormal);
  picture->addTarget(
      home.get(), [&](ui::Control*, const ui::Event*) { ++pictureTaps; }, ui::ControlEventTouchUpInside);
  home->view()->addSubview(box);
  home->view()->addSubview(picture);

  auto strip = std::make_shared<ui::Window>(ui::Rect(0, 0, 375, 20));
  strip->setWindowLevel(ui::kWindowLevelAlert);
  auto label = std::make_shared<ui::Button>(strip->bounds());
  label->setTitle("正在播放：新闻广播", ui::ControlStateNormal);
  int stripTaps = 0;
  label->addTarget(
      strip.get(), [&](ui::Control*, const ui::Event*) { ++stripTaps; }, ui::ControlEventTouchUpInside);
  strip->addSubview(label);
  strip->makeKeyAndVisible();
  std::ostringstream out;
  shell::Shell shell(out);
  shell.setPrintAfterEachCommandForTesting(false);

  EXPECT_TRUE(shell.execute("tap #messageText"));
  EXPECT_TRUE(box->isFirstResponder()) << out.str();
  EXPECT_TRUE(shell.execute("type 你好"));
  EXPECT_EQ(box->text(), "你好");
  EXPECT_TRUE(shell.execute("tap pic_send"));
  EXPECT_EQ(pictureTaps, 1) << out.str();
  EXPECT_TRUE(shell.execute("tap 正在播放：新闻广播"));
  EXPECT_EQ(stripTaps, 1) << out.str();

  EXPECT_TRUE(shell.execute("tap 打开详情"));
  sandbox.advance(1);
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  strip->makeKeyWindow();
  EXPECT_TRUE(shell.execute("back"));
  sandbox.advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 1u) << out.str();
  EXPECT_EQ(out.str().find("covered"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("nothing"), std::string::npos) << out.str();
}

// A number a script cannot mean ("nan", "inf", an overflow, a word) gets the command's usage line
// and does nothing: no wait that never ends, no network turned off.
TEST(Shell, NumbersThatAreNoNumbersGetTheUsageLine) {
  UiSandbox sandbox;
  sandbox.window->setRootViewController(std::make_shared<Home>());
  std::ostringstream out;
  shell::Shell shell(out);
  ASSERT_TRUE(net::Reachability::shared().setStatus(2));
  struct Case {
    const char* line;
    const char* says;
  };
  for (const auto& c : std::initializer_list<Case>{{"wait nan", "wait: usage"},
                                                   {"wait inf", "wait: usage"},
                                                   {"wait 1e30", "wait: usage"},
                                                   {"wait abc", "wait: usage"},
                                                   {"wait 2x", "wait: usage"},
                                                   {"wait 0x10", "wait: usage"},
                                                   {"idle 0x1", "idle: usage"},
                                                   {"wait -1", "wait: usage"},
                                                   {"idle inf", "idle: usage"},
                                                   {"idle nan", "idle: usage"},
                                                   {"hold 打开详情 nan", "hold: usage"},
                                                   {"network abc", "network: usage"},
                                                   {"network 1.5", "network: usage"},
                                                   {"network 1e30", "network: usage"},
                                                   {"pan 0 nan", "pan: usage"},
                                                   {"pan 1e30 0", "pan: usage"},
                                                   {"pan 0 -100 abc", "pan: usage"},
                                                   {"pan 0 -100 0", "pan: usage"},
                                                   {"pan 0 -100 inf", "pan: usage"},
                                                   {"waitfor 详情 0", "waitfor: usage"},
                                                   {"waitfor 详情 1e30", "waitfor: usage"},
                                                   {"waitfor", "waitfor: usage"}}) {
    SCOPED_TRACE(c.line);
    out.str("");
    const double before = sandbox.clock.now();
    EXPECT_TRUE(shell.execute(c.line));
    EXPECT_NE(out.str().find(c.says), std::string::npos) << out.str();
    EXPECT_EQ(sandbox.clock.now(), before);
    EXPECT_EQ(net::Reachability::shared().status(), 2);
  }
  out.str("");
  EXPECT_TRUE(shell.execute("wait 1.5"));
  EXPECT_EQ(out.str().find("wait: usage"), std::string::npos);
}

// `pan DX DY` is a slow drag: what it moves stays where the finger left it. With a duration it is
// a fling, and the list goes on past the finger.
TEST(Shell, APanDragsSlowlyAndAPanWithADurationFlings) {
  UiSandbox sandbox;
  auto screen = std::make_shared<ui::ViewController>();
  sandbox.window->setRootViewController(screen);
  auto list = std::make_shared<ui::ScrollView>(ui::Rect(0, 0, 375, 667));
  list->setContentSize({375, 20000});
  screen->view()->addSubview(list);
  sandbox.window->layoutIfNeeded();
  std::ostringstream out;
  shell::Shell shell(out);

  EXPECT_TRUE(shell.execute("pan 0 -100"));
  sandbox.advance(3);
  EXPECT_NEAR(list->contentOffset().y, 100, 1) << out.str();
  EXPECT_TRUE(shell.execute("pan 0 -100 0.1"));
  sandbox.advance(3);
  EXPECT_GT(list->contentOffset().y, 250);
  EXPECT_EQ(out.str().find("pan: "), std::string::npos) << out.str();
}

// `skip` goes past a cover that leaves by its button or by itself: it taps the button as soon as
// the cover is up, and once the cover has gone by itself it ends without a word as the screen
// settles.
TEST_F(ShellOnAHomeScreen, SkipTapsACoverStillUpAndPassesOneAlreadyGone) {
  shell.setPrintAfterEachCommandForTesting(false);
  auto cover = std::make_shared<ui::View>(ui::Rect(0, 0, 375, 667));
  auto button = ui::Button::withType(ui::ButtonType::Custom);
  button->setFrame(ui::Rect(280, 20, 70, 28));
  button->setTitle("跳过 3", ui::ControlStateNormal);
  int skipped = 0;
  std::weak_ptr<ui::View> weakCover = cover;
  button->addTarget(
      cover.get(),
      [&skipped, weakCover](ui::Control*, const ui::Event*) {
        ++skipped;
        if (auto shown = weakCover.lock()) shown->removeFromSuperview();
      },
      ui::ControlEventTouchUpInside);
  cover->addSubview(button);
  // The cover comes up a moment after the command, as the advert with its reply.
  ui::ViewController::performScreenChangeAfter(0.5, [&] { sandbox.window->addSubview(cover); });
  EXPECT_TRUE(shell.execute("skip 跳过"));
  EXPECT_EQ(skipped, 1);
  EXPECT_EQ(cover->superview(), nullptr);
  EXPECT_EQ(out.str(), "");

  EXPECT_TRUE(shell.execute("skip 跳过"));
  EXPECT_EQ(skipped, 1);
  EXPECT_EQ(out.str(), "");
}

// A push says where it went: taken in the foreground (where nothing shows) or in the background.
TEST(Shell, APushSaysWhatItDid) {
  UiSandbox sandbox;
  sandbox.window->setRootViewController(std::make_shared<Home>());
  std::ostringstream out;
  shell::Shell shell(out, {.push = [](const Json&) {}, .screenshot = {}});
  auto& app = ui::Application::sharedApplication();
  app.enterForeground();
  EXPECT_TRUE(shell.execute("push {\"type\":\"vod\",\"value\":\"12;;34\"}"));
  EXPECT_NE(out.str().find("push: delivered to the application in the foreground"), std::string::npos) << out.str();
  out.str("");
  app.enterBackground();
  EXPECT_TRUE(shell.execute("push {\"type\":\"vod\",\"value\":\"12;;34\"}"));
  EXPECT_NE(out.str().find("push: delivered to the application in the background"), std::string::npos) << out.str();
  app.enterForeground();
}

// `idle` returns on a settled screen: not while a presentation still comes up, nor while a screen
// is about to close on a timer of its own.
TEST_F(ShellOnAHomeScreen, IdleWaitsForAPresentationAndAScreenChangeToCome) {
  shell.setPrintAfterEachCommandForTesting(false);

  nav->presentViewController(std::make_shared<ui::ViewController>(), true);
  EXPECT_TRUE(shell.execute("idle"));
  EXPECT_FALSE(nav->presentedViewController()->isBeingPresentedForTesting());
  EXPECT_EQ(nav->view()->window(), nullptr);  // covered, once the presentation has ended
  nav->dismissViewController(true);

  ui::ViewController::performScreenChangeAfter(0.8, [&] {
    auto detail = std::make_shared<ui::ViewController>();
    detail->setTitle("详情");
    nav->pushViewController(detail, true);
  });
  EXPECT_TRUE(shell.execute("idle"));
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_EQ(ui::NavigationController::runningTransitions(), 0);
  EXPECT_EQ(out.str(), "");

  // `waitfor` returns once the text is on screen, and says so when it never comes.
  ui::ViewController::performScreenChangeAfter(0.5, [&] {
    auto third = std::make_shared<ui::ViewController>();
    third->setTitle("第三屏");
    nav->pushViewController(third, false);
  });
  const double before = sandbox.clock.now();
  EXPECT_TRUE(shell.execute("waitfor 第三屏"));
  EXPECT_NEAR(sandbox.clock.now() - before, 0.5, 0.15);
  EXPECT_EQ(out.str(), "");
  EXPECT_TRUE(shell.execute("waitfor 不在屏幕上 0.3"));
  EXPECT_NE(out.str().find("waitfor: nothing on screen shows \"不在屏幕上\" after 0.3 seconds"), std::string::npos)
      << out.str();

  // An alert's words are on screen as any view's: its title, a part of its message, its button.
  for (const std::string words : {"无法打开", "连接服务器", "重试"}) {
    SCOPED_TRACE(words);
    ui::ViewController::performScreenChangeAfter(
        0.5, [] { ui::AlertView::make("无法打开", "无法连接服务器。", nullptr, "重试")->show(); });
    out.str("");
    const double asked = sandbox.clock.now();
    EXPECT_TRUE(shell.execute("waitfor " + words + " 5"));
    EXPECT_NEAR(sandbox.clock.now() - asked, 0.5, 0.15);
    EXPECT_EQ(out.str(), "");
    ASSERT_NE(ui::AlertView::frontAlert(), nullptr);
    ui::AlertView::frontAlert()->dismissWithClickedButtonIndex(0, false);
  }
}

// The shell's machine, as the desktop, has no program a share reaches: a share there ends at once
// as one with no program, which the application says, and never waits for an answer.
TEST_F(ShellOnAHomeScreen, AShareFindsNoProgramAndEndsAtOnce) {
  std::vector<services::ShareClient::State> states;
  for (int platform : {services::ShareClient::SMS, services::ShareClient::WechatSession,
                       services::ShareClient::WechatTimeline, services::ShareClient::SinaWeibo}) {
    services::ShareClient::shared().share(
        platform, Json::object(),
        [&](services::ShareClient::State state, const std::string&) { states.push_back(state); });
  }
  sandbox.loop.drain();
  EXPECT_EQ(states, std::vector<services::ShareClient::State>(4, services::ShareClient::State::NoProgram));
  EXPECT_TRUE(services::ShareClient::shared().pendingSharesForTesting().empty());
}

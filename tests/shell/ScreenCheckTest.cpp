// The shell's look over a screen (`check`): the touch targets in sight that a finger cannot reach,
// the pictures and videos on screen, an alert over it; and `idle`, which waits for the replies.
#include "platform/media/CaptureSession.h"
#include "platform/media/Player.h"
#include "platform/net/HttpClient.h"
#include "platform/shell/ScreenCheck.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "support/HoldingHttpServer.h"
#include "support/UiSandbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::shared_ptr<ui::Button> button(const std::string& title, const ui::Rect& frame, ui::View& parent) {
  auto b = std::make_shared<ui::Button>(frame);
  b->setTitle(title, ui::ControlStateNormal);
  parent.addSubview(b);
  return b;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ScreenCheck, FindsTargetsInSightThatAFingerCannotReach) {
  testing_support::UiSandbox sb;
  ui::Window& window = *sb.window;
  button("能点", {20, 80, 100, 44}, window);
  // Under a clear view laid over it: seen, but a tap lands on the view.
  button("被挡", {20, 150, 100, 44}, window);
  auto glass = std::make_shared<ui::View>(ui::Rect(0, 140, 375, 80));
  window.addSubview(glass);
  // Out of sight in a scroll view: not a target now.
  auto scroll = std::make_shared<ui::ScrollView>(ui::Rect(0, 240, 375, 100));
  scroll->setContentSize({375, 2000});
  window.addSubview(scroll);
  button("滚动之外", {20, 1000, 100, 44}, *scroll);
  // Reaching out of its container over a view behind it: the touch goes through to that view.
  auto behind = std::make_shared<ui::View>(ui::Rect(0, 360, 375, 100));
  window.insertSubview(behind, 0);
  auto box = std::make_shared<ui::View>(ui::Rect(0, 360, 100, 20));
  window.addSubview(box);
  button("出界", {200, 40, 100, 40}, *box);
  // A picture and a video, for the checks of a screen picture.
  auto picture = std::make_shared<ui::ImageView>(ui::Rect(20, 500, 80, 60));
  picture->setImage(ui::Image::filled(160, 120, 0x00ff00ff, 2));
  window.addSubview(picture);
  auto video = std::make_shared<media::PlayerLayerView>();
  video->setFrame({120, 500, 160, 90});
  window.addSubview(video);
  // A full-screen player turns its view a quarter: the video is where it is drawn, upright.
  auto turned = std::make_shared<ui::View>(ui::Rect(250, 560, 100, 40));
  turned->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
  window.addSubview(turned);
  auto turnedVideo = std::make_shared<media::PlayerLayerView>();
  turnedVideo->setFrame({0, 0, 100, 40});
  turned->addSubview(turnedVideo);

  std::ostringstream out;
  shell::Shell shell(out);
  shell.setPrintAfterEachCommandForTesting(false);
  ASSERT_TRUE(shell.execute("check"));
  const std::string said = out.str();
  EXPECT_TRUE(has(said, "check: 3 touch targets\n")) << said;
  EXPECT_TRUE(has(said, "check: Button \"被挡\" at 70,172 is covered by View\n")) << said;
  EXPECT_TRUE(has(said, "check: Button \"出界\" at 250,420 lets the touch through to View\n")) << said;
  EXPECT_FALSE(has(said, "能点")) << said;
  EXPECT_FALSE(has(said, "滚动之外")) << said;
  EXPECT_TRUE(has(said, "check: picture 20 500 80 60 ImageView\n")) << said;
  EXPECT_TRUE(has(said, "check: video 120 500 160 90 AVPlayerLayer\n")) << said;
  EXPECT_TRUE(has(said, "check: video 280 530 40 100 AVPlayerLayer\n")) << said;

  // A dimmed backdrop over the whole screen (a pop-up's) hides what lies beneath: nothing there is
  // a target a person expects to reach.
  auto backdrop = std::make_shared<ui::View>(window.bounds());
  backdrop->setBackgroundColor(ui::Color(0, 0, 0, 0.2));
  window.addSubview(backdrop);
  auto check = shell::checkScreen();
  EXPECT_TRUE(check.covered.empty()) << shell::describe(check);

  // An alert takes every touch: the check says what it says.
  ui::AlertView::make("温馨提示", "菜单不存在", nullptr, "好的", {})->show();
  check = shell::checkScreen();
  EXPECT_TRUE(check.alert);
  EXPECT_EQ(check.targets, 0);
  EXPECT_TRUE(has(shell::describe(check), "; an alert covers the screen: 温馨提示 菜单不存在\n"))
      << shell::describe(check);
}

TEST(ScreenCheck, IdleWaitsUntilNoRequestIsInFlight) {
  testing_support::UiSandbox sb;
  testing_support::HoldingHttpServer server;
  std::ostringstream out;
  shell::Shell shell(out);
  shell.setPrintAfterEachCommandForTesting(false);
  bool answered = false;
  net::HttpRequest request;
  request.url = server.url("/held");
  auto handle = net::HttpClient::shared().send(request, [&](const net::HttpResult&) { answered = true; });
  ASSERT_TRUE(shell.execute("idle 0.5"));
  EXPECT_TRUE(has(out.str(), "idle: requests still in flight after 0.5 seconds")) << out.str();
  EXPECT_FALSE(answered);

  server.release();
  out.str("");
  ASSERT_TRUE(shell.execute("idle"));
  EXPECT_TRUE(answered);
  EXPECT_EQ(out.str(), "");
  ASSERT_TRUE(shell.execute("idle nothing"));
  EXPECT_TRUE(has(out.str(), "idle: usage")) << out.str();
}

// A movie still being written (or joined, or saved) keeps the screen from being settled, as a
// reply in flight does: a script's next tap waits for the recorder to hand its movie over.
TEST(ScreenCheck, IdleWaitsForTheMovieBeingWritten) {
  testing_support::UiSandbox sb;
  std::ostringstream out;
  shell::Shell shell(out);
  shell.setPrintAfterEachCommandForTesting(false);
  std::atomic<bool> release{false}, written{false};
  {
    media::SerialQueue queue("movie");
    queue.async([&] {
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      written = true;
    });
    ASSERT_TRUE(shell.execute("idle 0.5"));
    EXPECT_TRUE(has(out.str(), "idle: requests still in flight after 0.5 seconds")) << out.str();
    EXPECT_FALSE(written);

    release = true;
    out.str("");
    ASSERT_TRUE(shell.execute("idle 60"));
    EXPECT_TRUE(written);
    EXPECT_EQ(out.str(), "");
  }
}

}  // namespace

// The channel draw on the game page: what each reply shows, the rate limit, the request, the cues
// and the animation in time, the usage record, and which shakes reach the draw.
#include "GameFixture.h"

#include "view/store/PrizeCenerController.h"
#include "view/store/StoreCenterController.h"

#include "lib/DataCenter/NotificationNames.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TextInput.h"

#include <limits>

namespace game_test {
namespace {

// A draw runs from a shake through the checks for a channel, the network and the ten-second limit
// to a request, and its reply ends in an alert or an error message. While an alert is up the draw
// still counts as shaking, so a test has to tap a button before it draws again. Tests that draw
// more than once also move the clock by 11 s or set it, to get past the limit. Replies are set
// with serveDraw where the content matters, and the requests logged by the station show which
// shakes got through.
class ShakeDrawTest : public GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    signIn();
  }
  // The reference points into the page's shake view, so the page must outlive it.
  ShakeDraw& drawOf(GameCenterController& page) { return *page.gameShakeView()->draw(); }
};

TEST_F(ShakeDrawTest, EachReplyShowsItsAlert) {
  struct Case {
    const char* name;
    Json body;
    int64_t tag;
    // An empty cancel title stands for an alert whose second button is hidden.
    std::string title, content, submit, cancel;
  };
  // The kind of alert depends on the exact text of the type: "gold" gives 102 or 103, while "Gold"
  // is treated as an item and gives 104. For a gold win the content is built from the count, so
  // the reply's "x" is not shown; the other alerts show the message sent. The count -1e20 lies
  // below the range of int64_t and must still come out as no prize.
  const Case cases[] = {
      {"gold, nothing won",
       {{"code", 0}, {"message", "ok"}, {"data", {{"num", 0}, {"type", "gold"}, {"message", "很遗憾，再接再厉！"}}}},
       102,
       "很遗憾！",
       "很遗憾，再接再厉！",
       "继续摇奖",
       ""},
      {"gold won",
       {{"code", 0}, {"message", "ok"}, {"data", {{"num", 5}, {"type", "gold"}, {"message", "x"}}}},
       103,
       "恭喜您！摇到小Pemmo了",
       "恭喜获得5个小Pemmo",
       "继续摇奖",
       "查看奖品"},
      {"item, nothing won",
       {{"code", 0}, {"message", "ok"}, {"data", {{"num", 0}, {"type", "Gold"}, {"message", "下次好运"}}}},
       104,
       "很遗憾！",
       "下次好运",
       "继续摇奖",
       ""},
      {"item won",
       {{"code", 0},
        {"message", "ok"},
        {"data", {{"num", 1}, {"type", "item"}, {"message", "恭喜获得雨伞"}, {"itemimg", "http://127.0.0.1:1/u.png"}}}},
       105,
       "恭喜您！摇到奖品了",
       "恭喜获得雨伞",
       "继续摇奖",
       "查看奖品"},
      // A count of 0 or less is no prize, whatever the type.
      {"gold, a negative count",
       {{"code", 0}, {"message", "ok"}, {"data", {{"num", -5}, {"type", "gold"}, {"message", "很遗憾，再接再厉！"}}}},
       102,
       "很遗憾！",
       "很遗憾，再接再厉！",
       "继续摇奖",
       ""},
      {"gold, a count far below 0",
       {{"code", 0}, {"message", "ok"}, {"data", {{"num", -1e20}, {"type", "gold"}, {"message", "再接再厉"}}}},
       102,
       "很遗憾！",
       "再接再厉",
       "继续摇奖",
       ""},
      {"gold, a negative count as text",
       {{"code", 0}, {"message", "ok"}, {"data", {{"num", "-5"}, {"type", "gold"}, {"message", "再接再厉"}}}},
       102,
       "很遗憾！",
       "再接再厉",
       "继续摇奖",
       ""},
      {"item, a negative count",
       {{"code", 0}, {"message", "ok"}, {"data", {{"num", -1}, {"type", "item"}, {"message", "下次好运"}}}},
       104,
       "很遗憾！",
       "下次好运",
       "继续摇奖",
       ""},
      {"day's draws used up",
       {{"code", 25000}, {"message", "今日摇奖次数已用完，去Zolla掌柜看看吧"}, {"data", {{"message", "d"}}}},
       106,
       "很遗憾！",
       "今日摇奖次数已用完，去Zolla掌柜看看吧",
       "去Zolla掌柜",
       "取消"},
  };
  auto page = openGamePage();
  auto& draw = drawOf(*page);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    serveDraw(GameShakeView::kAction, c.body);
    // Eleven seconds pass so that the limit does not answer in place of the served reply.
    sb.clock.advance(11);
    shakeAndWait(*page);
    ASSERT_TRUE(alertUp(draw));
    auto& alert = *draw.alertModalView();
    EXPECT_EQ(alert.tag(), c.tag);
    EXPECT_EQ(alert.titLabel->text(), c.title);
    EXPECT_EQ(alert.contentLabel->text(), c.content);
    EXPECT_EQ(alert.submitBtn->currentTitle(), c.submit);
    EXPECT_EQ(alert.cancelBtn->isHidden(), c.cancel.empty());
    if (!c.cancel.empty()) {
      EXPECT_EQ(alert.cancelBtn->currentTitle(), c.cancel);
    }
    // The draw is not over when the reply arrives; closing the alert ends it.
    EXPECT_TRUE(draw.isShakeing());
    // The first button only closes these alerts, and ends the draw.
    if (c.tag != 106) {
      ASSERT_TRUE(sb.driver.tap("继续摇奖"));
      EXPECT_FALSE(alertUp(draw));
      EXPECT_FALSE(draw.isShakeing());
    } else {
      ASSERT_TRUE(sb.driver.tap("取消"));
      EXPECT_FALSE(draw.isShakeing());
      EXPECT_EQ(nav->topViewController(), page.get());
    }
  }
}

TEST_F(ShakeDrawTest, TheWinAlertLeadsToThePrizesAndTheLimitAlertToTheStore) {
  auto page = openGamePage();
  // The reply carries no message at all, and a gold win must still be announced, since its text
  // needs only the count.
  serveDraw(GameShakeView::kAction, {{"code", 0}, {"data", {{"num", 5}, {"type", "gold"}}}});
  shakeAndWait(*page);
  ASSERT_TRUE(sb.driver.tap("查看奖品"));
  sb.loop.advance(0.5);
  EXPECT_NE(dynamic_cast<PrizeCenerController*>(nav->topViewController()), nullptr);
  // The game page has to be on screen again, because a covered page takes no shakes.
  nav->popViewController(false);
  sb.loop.advance(0.5);

  serveDraw(GameShakeView::kAction, {{"code", 25000}, {"message", "用完了"}, {"data", {{"message", "d"}}}});
  sb.clock.advance(11);
  shakeAndWait(*page);
  ASSERT_TRUE(sb.driver.tap("去Zolla掌柜"));
  sb.loop.advance(0.5);
  EXPECT_NE(dynamic_cast<StoreCenterController*>(nav->topViewController()), nullptr);
}

// The start is stored without its fraction, but the present time is compared with it. A draw begun
// at S + 0.7 is stored as S. At S + 10.0 the difference is exactly 10 and the shake is refused; at
// S + 10.001 it is let through, although just 9.301 s have really passed.
TEST_F(ShakeDrawTest, TheRateLimitCountsFromTheWholeSecondOfTheLastStart) {
  auto page = openGamePage();
  auto& draw = drawOf(*page);
  const double second = 1.8e9;
  sb.clock.setWallTime(second + 0.7);
  shakeAndWait(*page);
  EXPECT_EQ(draw.startShakeTime(), static_cast<int64_t>(second));
  ASSERT_TRUE(sb.driver.tap("继续摇奖"));

  sb.clock.setWallTime(second + 10.0);
  // No request is expected, so the test drains the loop; shakeAndWait would wait for one.
  page->shake();
  sb.loop.drain();
  EXPECT_EQ(draw.alertModalView()->tag(), ShakeDraw::TooFast);
  EXPECT_TRUE(sb.driver.isShowing("亲，您摇的太快了！"));
  EXPECT_EQ(requests(GameShakeView::kAction).size(), 1u);
  // A refused shake must not move the stored start, or repeated shaking would keep pushing the
  // limit forward.
  EXPECT_EQ(draw.startShakeTime(), static_cast<int64_t>(second));
  ASSERT_TRUE(sb.driver.tap("好的"));

  sb.clock.setWallTime(second + 10.001);
  shakeAndWait(*page);
  EXPECT_EQ(requests(GameShakeView::kAction).size(), 2u);
  EXPECT_EQ(draw.startShakeTime(), static_cast<int64_t>(second + 10));
}

TEST_F(ShakeDrawTest, TheRequestTheCuesAndTheAnimationInTime) {
  auto page = openGamePage();
  auto& draw = drawOf(*page);
  shakeAndWait(*page);
  // The channel goes out as the text "7" and dosubmit as the number 1.
  EXPECT_EQ(withoutCommonParameters(requests(GameShakeView::kAction).back().params),
            Json({{"channel", "7"}, {"dosubmit", 1}}));
  // The station's first draw of a user: 5 小Pemmo.
  EXPECT_EQ(draw.alertModalView()->tag(), ShakeDraw::GoldWon);
  EXPECT_EQ(CueToneService::sharedInstance().currentCue(), "shake");
  EXPECT_TRUE(draw.gameShakeAnimationView()->isAnimating());
  // From the reply on, the steps add up to 0.49, 0.51, 0.99 and 1.01 s. They bracket the two
  // changes closely: the coin cue replaces the shake cue at half a second, and the animation stops
  // on its first frame at one second.
  sb.loop.advance(0.49);
  EXPECT_EQ(CueToneService::sharedInstance().currentCue(), "shake");
  sb.loop.advance(0.02);
  EXPECT_EQ(CueToneService::sharedInstance().currentCue(), "coin");
  EXPECT_TRUE(draw.gameShakeAnimationView()->isAnimating());
  sb.loop.advance(0.48);
  EXPECT_TRUE(draw.gameShakeAnimationView()->isAnimating());
  sb.loop.advance(0.02);
  EXPECT_FALSE(draw.gameShakeAnimationView()->isAnimating());
  EXPECT_EQ(draw.gameShakeAnimationView()->index(), 1);
}

TEST_F(ShakeDrawTest, TheUsageRecordNamesTheChannelAndTheReplyMessage) {
  auto page = openGamePage();
  const int64_t into = page->gameShakeView()->draw()->intoTime();
  serveDraw(GameShakeView::kAction, {{"code", 0}, {"message", "摇奖成功"}, {"data", {{"num", 0}, {"type", "gold"}}}});
  // A shake 3.6 s after entering is recorded as into + 3, so the part of a second is dropped, not
  // rounded.
  sb.clock.advance(3.6);
  shakeAndWait(*page);
  auto records = events("shake");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].properties["ctx"], "GameShakeView");
  EXPECT_EQ(records[0].properties["pagename"], "");
  const Json extra = extras(records[0]);
  EXPECT_EQ(extra["shake_channel"], "7");
  // The outer message of the reply is what gets recorded, even when nothing was won.
  EXPECT_EQ(extra["shake_gift"], "摇奖成功");
  EXPECT_EQ(extra["shake_time"], into + 3);
}

TEST_F(ShakeDrawTest, WithoutNetworkOrChannelNothingIsSent) {
  // The statuses -1 and 0 both count as no network, while 2 lets draws through.
  for (int64_t status : {-1, 0}) {
    SCOPED_TRACE(status);
    auto page = openGamePage();
    setNetwork(status);
    page->shake();
    sb.loop.drain();
    EXPECT_EQ(hudError(), "请检查网络");
    EXPECT_EQ(requests(GameShakeView::kAction).size(), 0u);
    // The shake cue must not sound for a draw that never starts.
    EXPECT_EQ(CueToneService::sharedInstance().currentCue(), "");
    setNetwork(2);
    // The message is dismissed so that the next round cannot pass by reading the old one.
    ui::ProgressHUD::shared().dismiss();
  }
  // With no status stored at all, the draw must also refuse, as it does for -1 and 0.
  foundation::UserDefaults::standard().removeObjectForKey(NetStatusMonitor::kNetStatusKey);
  auto page = openGamePage();
  page->shake();
  sb.loop.drain();
  EXPECT_EQ(hudError(), "请检查网络");
  ui::ProgressHUD::shared().dismiss();

  // No channel chosen: the channel check comes first, so not even the network message.
  setNetwork(0);
  auto unchosen = openGamePage(std::nullopt);
  // A page opened without a preset brings up its chooser. It is closed without a pick, which
  // leaves the page with no channel.
  unchosen->gameShakeView()->gameChannelView()->hideSelf();
  unchosen->shake();
  sb.loop.drain();
  EXPECT_EQ(hudError(), "");
}

TEST_F(ShakeDrawTest, AnErrorCodeShowsTheDataMessageAndEndsTheDraw) {
  auto page = openGamePage();
  auto& draw = drawOf(*page);
  serveDraw(GameShakeView::kAction, {{"code", 3}, {"message", "m"}, {"data", {{"message", "活动未开始"}}}});
  shakeAndWait(*page);
  EXPECT_EQ(hudError(), "活动未开始");
  EXPECT_FALSE(draw.isShakeing());
  EXPECT_FALSE(alertUp(draw));
  // The usage record is written for a draw that ends in an error too.
  EXPECT_EQ(events("shake").size(), 1u);
}

// A count of coins no shake could give is a reply that cannot be read: no win is announced and the
// draw ends; the largest sane prize is still announced.
TEST_F(ShakeDrawTest, APrizeBeyondAnySaneAmountIsRefusedAsUnreadable) {
  auto page = openGamePage();
  auto& draw = drawOf(*page);
  struct Case {
    const char* name;
    Json num;
    bool announced;
  };
  // The limit is tested on both sides, kMostGoldPrize being accepted and one more refused. The
  // largest integer is sent as a number and as text, since a count may arrive either way and both
  // must meet the same limit.
  const Case cases[] = {
      {"the largest integer", std::numeric_limits<int64_t>::max(), false},
      {"as text", "9223372036854775807", false},
      {"one past the most", ShakeDraw::kMostGoldPrize + 1, false},
      {"the most", ShakeDraw::kMostGoldPrize, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An error left from an earlier case would otherwise satisfy the check on hudError below.
    ui::ProgressHUD::shared().dismiss();
    serveDraw(GameShakeView::kAction, {{"code", 0}, {"message", "ok"}, {"data", {{"num", c.num}, {"type", "gold"}}}});
    sb.clock.advance(11);
    shakeAndWait(*page);
    if (c.announced) {
      ASSERT_TRUE(alertUp(draw));
      EXPECT_EQ(draw.alertModalView()->contentLabel->text(),
                "恭喜获得" + std::to_string(ShakeDraw::kMostGoldPrize) + "个小Pemmo");
      ASSERT_TRUE(sb.driver.tap("继续摇奖"));
    } else {
      EXPECT_FALSE(alertUp(draw));
      EXPECT_EQ(hudError(), ResponseModel::kUnreadableText);
    }
    // Both outcomes must end the draw: the announced prize through the tap, the refused one by
    // itself. Otherwise the next case would start during a draw.
    EXPECT_FALSE(draw.isShakeing());
  }
}

TEST_F(ShakeDrawTest, ShakesReachTheDrawOnlyWhileThePageIsOnScreen) {
  auto page = openGamePage();
  auto cover = std::make_shared<BaseViewController>();
  nav->pushViewController(cover, false);
  sb.loop.advance(0.5);
  EXPECT_FALSE(page->isCanShake());
  // The notification and the direct call are both tried while the page is covered. The same
  // notification sends a draw once the cover is popped, so it is the page's visibility that makes
  // the difference.
  foundation::NotificationCenter::defaultCenter().post(notifications::kShakeEndNotification);
  page->shake();
  sb.loop.drain();
  EXPECT_EQ(requests(GameShakeView::kAction).size(), 0u);
  nav->popViewController(false);
  sb.loop.advance(0.5);
  EXPECT_TRUE(page->isCanShake());
  foundation::NotificationCenter::defaultCenter().post(notifications::kShakeEndNotification);
  // The total is 1, so the two shakes made under the cover were not saved up and sent later.
  waitFor(GameShakeView::kAction, 1);
}

TEST_F(ShakeDrawTest, OneShakeIsOneRequestWithOrWithoutAFirstResponder) {
  auto page = openGamePage();
  // Without a first responder the window posts the shake; the page observes it.
  foundation::NotificationCenter::defaultCenter().post(notifications::kShakeEndNotification);
  waitFor(GameShakeView::kAction, 1);
  ASSERT_TRUE(sb.driver.tap("继续摇奖"));

  // With one inside the page the event climbs to the page, which ends it there.
  auto field = std::make_shared<ui::TextField>(ui::Rect(0, 100, 100, 30));
  page->view()->addSubview(field);
  // The text field is a subview of the page's view, so an event it does not handle climbs the
  // responder chain to the page.
  ASSERT_TRUE(field->becomeFirstResponder());
  // The first draw has only just started, and without this step the second shake would meet the
  // limit and send nothing.
  sb.clock.advance(11);
  sb.driver.shake();
  waitFor(GameShakeView::kAction, 2);
  // The extra time would let a second request from the same shake show up in the log before the
  // count is checked.
  sb.loop.advance(1.5);
  EXPECT_EQ(requests(GameShakeView::kAction).size(), 2u);
  field->resignFirstResponder();
}

}  // namespace
}  // namespace game_test

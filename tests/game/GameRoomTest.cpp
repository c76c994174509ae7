// The event room: its info and looks, the code entry, the room's draw and what it sends, and the
// way out when the room does not exist.
#include "GameFixture.h"

#include "lib/DataCenter/NotificationNames.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "support/AlertTaps.h"
#include "support/SpoiledReplies.h"

namespace game_test {
namespace {

// The station serves three kinds of room here: 12 is open, 13 asks for a code and 99 does not
// exist. A room first fetches its info, and that reply decides whether it takes shakes, opens the
// code entry or says what is wrong and goes back. A code accepted by the station is kept by the
// room and sent with its draws. The fixture signs in before each test, and the tests then follow
// the requests, alerts and navigation stack while moving the loop themselves.
class GameRoomTest : public GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    signIn();
  }
  // Submits a code and returns once the station has logged the check. The log is counted under
  // both spellings of the path, with and without the leading slash, and compared with the count
  // taken before submitting, so the helper also works for a second try. A failed ASSERT in here
  // leaves only the helper; the calling test goes on.
  void enterCode(GameRoomController& room, const std::string& code) {
    auto entry = room.gameInputCodeView();
    ASSERT_TRUE(entry && entry->isShowing());
    entry->inputField->setText(code);
    const size_t before = requests("/single/chkpass").size() + requests("single/chkpass").size();
    entry->submit();
    ASSERT_TRUE(sb.loop.runUntil(
        [&] { return requests("/single/chkpass").size() + requests("single/chkpass").size() > before; }, 10));
    settle();
  }
  // Reads the latest check from whichever of the two logs has entries, preferring the first. At
  // least one must be non-empty, because back() on an empty vector is undefined.
  static Json chkpassParams(const std::vector<station::Request>& a, const std::vector<station::Request>& b) {
    return withoutCommonParameters((a.empty() ? b : a).back().params);
  }
};

TEST_F(GameRoomTest, AnOpenRoomShowsItsInfoAndChargesEachDraw) {
  auto room = openRoom("12");
  ASSERT_TRUE(room->gameRoomInfo());
  EXPECT_FALSE(room->gameInputCodeView()->isShowing());
  EXPECT_EQ(room->roomName->attributedText()->string(), "活动房间：周末音乐会");
  EXPECT_EQ(room->roomName->attributedText()->fontAt(0)->pointSize, 14);
  // The heading "活动房间：" takes characters 0 to 4, so index 5 is the first character of the room's
  // own name, set larger.
  EXPECT_EQ(room->roomName->attributedText()->fontAt(5)->pointSize, 18);
  EXPECT_EQ(room->costLabel->attributedText()->string(), "10个小Pemmo/每次");
  EXPECT_EQ(*room->costLabel->attributedText()->colorAtForTesting(0), ui::Color::rgb255(225, 18, 0));
  // Index 0 is in the figure "10" and index 2 is the "个" after it, where the colour changes from
  // red to grey.
  EXPECT_EQ(*room->costLabel->attributedText()->colorAtForTesting(2), ui::Color::rgb255(115, 115, 115));
  // The balance: the figures in 17 pt, " 个" in 14 pt.
  const auto& gold = *room->fumGoldLabel->attributedText();
  EXPECT_EQ(gold.string(), "1280 个");
  // In "1280 个" index 3 is the last digit, 4 the space and 5 the unit, so the smaller size begins
  // at the space.
  EXPECT_EQ(gold.fontAt(3)->pointSize, 17);
  EXPECT_EQ(gold.fontAt(4)->pointSize, 14);
  EXPECT_EQ(gold.fontAt(5)->pointSize, 14);
  waitFor(CycleNoticeView::kRoomAction, 1);
  EXPECT_EQ(withoutCommonParameters(requests(CycleNoticeView::kRoomAction).back().params), Json({{"roomid", "12"}}));

  room->shake();
  waitFor(GameRoomController::kAction, 1);
  // The draw sends the room id as the number 12, while the ticker above sends it as the text "12".
  // The comparison tells the two apart.
  EXPECT_EQ(withoutCommonParameters(requests(GameRoomController::kAction).back().params),
            Json({{"dosubmit", 1}, {"roomid", 12}}));
  EXPECT_EQ(room->draw()->alertModalView()->tag(), ShakeDraw::GoldWon);
  // The balance is read again after the result: 1280 − 10 + 5.
  ASSERT_TRUE(sb.loop.runUntil([&] { return room->fumGoldLabel->attributedText()->string() == "1275 个"; }, 10));
  auto records = events("shake");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].properties["ctx"], "GameRoomController");
  // For a room the usage record carries the room id where the game page puts its channel id.
  EXPECT_EQ(extras(records[0])["shake_channel"], "12");
}

TEST_F(GameRoomTest, ALockedRoomTakesShakesOnlyAfterItsCode) {
  auto room = openRoom("13");
  auto entry = room->gameInputCodeView();
  ASSERT_TRUE(entry->isShowing());
  // The entry lives in a window of its own at status bar level, above the room's window, so it has
  // to give the key window back when it closes.
  EXPECT_EQ(entry->overlayWindow()->windowLevel(), ui::kWindowLevelStatusBar);
  room->shake();
  sb.loop.drain();
  // The shake before the code is dropped, not kept: once the code is accepted, a new shake is
  // needed to send the first draw.
  EXPECT_EQ(requests(GameRoomController::kAction).size(), 0u);

  // An empty code is refused here, without a request.
  entry->inputField->setText("");
  entry->submit();
  sb.loop.drain();
  EXPECT_EQ(alertText(), "验证码不能为空");
  EXPECT_EQ(requests("/single/chkpass").size() + requests("single/chkpass").size(), 0u);
  sb.driver.tapAlertButton(0);

  enterCode(*room, "1999");
  EXPECT_EQ(alertText(), "验证码错误");
  // A wrong code keeps the entry open for another try, and no leaving or reopening is needed
  // before the next code.
  EXPECT_TRUE(entry->isShowing());
  sb.driver.tapAlertButton(0);

  enterCode(*room, "2016");
  EXPECT_EQ(chkpassParams(requests("/single/chkpass"), requests("single/chkpass")),
            Json({{"password", "2016"}, {"dosubmit", 1}, {"roomid", "13"}}));
  EXPECT_FALSE(entry->isShowing());
  // With the entry gone the main window must be key again.
  EXPECT_TRUE(sb.window->isKeyWindow());
  EXPECT_TRUE(room->isInputPassword());
  sb.loop.advance(0.31);
  EXPECT_EQ(ui::ProgressHUD::shared().status(), "验证成功");

  room->shake();
  waitFor(GameRoomController::kAction, 1);
  // The accepted code goes along with the draw itself, in addition to the earlier check.
  EXPECT_EQ(withoutCommonParameters(requests(GameRoomController::kAction).back().params),
            Json({{"dosubmit", 1}, {"roomid", 13}, {"password", "2016"}}));
}

TEST_F(GameRoomTest, TheCodeBoxRisesAboveTheKeyboard) {
  auto room = openRoom("13");
  auto entry = room->gameInputCodeView();
  const double screenHeight = ui::Screen::mainBounds().height();
  EXPECT_EQ(entry->bgView->frame().y(), (screenHeight - GameInputCodeView::kBoxHeight) / 2);
  ASSERT_TRUE(entry->inputField->becomeFirstResponder());
  sb.loop.drain();
  const double keyboard = ui::Keyboard::shared().frame().height();
  // The top of the box ends up 150 above the keyboard's top edge: with a screen 667 high and a
  // keyboard of 216 that gives y = 301.
  EXPECT_EQ(entry->bgView->frame().y(), screenHeight - keyboard - 150);
  // The keyboard is a shared object, so it is put away before the test ends.
  entry->closeKeyBoard();
}

// The room is pushed over another screen because leaving it needs something to go back to. The
// room id is set before the push, since loading the room sends the info request.
TEST_F(GameRoomTest, CancellingTheCodeLeavesTheRoom) {
  auto first = std::make_shared<BaseViewController>();
  showInNavigation(first);
  auto room = std::make_shared<GameRoomController>();
  room->setRoomId("13");
  nav->pushViewController(room, false);
  waitFor(GameRoomController::kInfoAction, 1);
  ASSERT_TRUE(room->gameInputCodeView()->isShowing());
  room->gameInputCodeView()->cancel();
  sb.loop.advance(1);
  EXPECT_EQ(nav->topViewController(), first.get());
}

TEST_F(GameRoomTest, AnUnknownRoomSaysSoAndGoesBack) {
  auto first = std::make_shared<BaseViewController>();
  showInNavigation(first);
  auto room = std::make_shared<GameRoomController>();
  room->setRoomId("99");
  nav->pushViewController(room, false);
  waitFor(GameRoomController::kInfoAction, 1);
  EXPECT_EQ(alertText(), "活动房间不存在");
  // The room stays on top while the alert is up and goes back only after the button is tapped.
  EXPECT_EQ(nav->topViewController(), room.get());
  sb.driver.tapAlertButton(0);
  sb.loop.advance(1);
  EXPECT_EQ(nav->topViewController(), first.get());
}

// A room the station's reply does not describe is said and left, as an unknown room is; spoiled
// announcements are said over a room that stays.
TEST_F(GameRoomTest, SpoiledRoomInfoOrAnnouncementsAreSaid) {
  // Good room info is an object, so an array is handed in as the wrong shape. For the
  // announcements further down it is the reverse: a good reply is an array and an object is handed
  // in.
  for (const auto& spoiled : testing_support::spoiledReplies(Json::array({{{"fc_name", "房间"}}}))) {
    SCOPED_TRACE(spoiled.name);
    station.addAction("fun", GameRoomController::kInfoAction,
                      [reply = spoiled.reply](const station::Request&) { return reply; });
    auto first = std::make_shared<BaseViewController>();
    showInNavigation(first);
    auto room = std::make_shared<GameRoomController>();
    room->setRoomId("12");
    nav->pushViewController(room, false);
    waitFor(GameRoomController::kInfoAction, 1);
    EXPECT_EQ(sb.driver.alert() ? sb.driver.alert()->title() : "", "温馨提示");
    EXPECT_EQ(alertText(), spoiled.reads);
    ASSERT_TRUE(sb.driver.tapAlertButton(0));
    sb.loop.advance(1);
    EXPECT_EQ(nav->topViewController(), first.get());
    // Without clearing the log, waitFor with 1 would be satisfied at once by the request of the
    // round before.
    station.clearRequestLog();
  }
  // The last spoiled info reply is still registered, so a good one must replace it before rooms
  // can open again.
  station.addAction("fun", GameRoomController::kInfoAction, [](const station::Request&) {
    return station::Reply::ok({{"fc_id", "12"}, {"fc_name", "开放房间"}, {"fc_ispay", "10"}, {"fc_isauth", "0"}});
  });
  // A list of announcements in the wrong shape leaves the ticker empty; the rest are said.
  for (const auto& spoiled : testing_support::spoiledReplies({{"fra_title", "公告"}})) {
    SCOPED_TRACE(spoiled.name);
    const bool decorationOnly = spoiled.name == "data of the wrong shape";
    // An alert left from the previous round would otherwise be read as this round's message.
    testing_support::closeAlerts();
    station.addAction("fun", CycleNoticeView::kRoomAction,
                      [reply = spoiled.reply](const station::Request&) { return reply; });
    station.clearRequestLog();
    auto room = openRoom("12");
    waitFor(CycleNoticeView::kRoomAction, 1);
    EXPECT_EQ(alertText(), decorationOnly ? "" : spoiled.reads);
    EXPECT_TRUE(sb.driver.findContaining("开放房间"));
    EXPECT_EQ(nav->topViewController(), room.get());
  }
}

// The same code 25000 that brings up the store alert on the game page is shown here as a plain
// error. The text comes from the message inside data, not from the outer "m", and the draw ends
// without an alert.
TEST_F(GameRoomTest, TheDayLimitIsAnOrdinaryErrorInARoom) {
  auto room = openRoom("12");
  serveDraw(GameRoomController::kAction,
            {{"code", 25000}, {"message", "m"}, {"data", {{"message", "今日次数已用完"}}}});
  room->shake();
  waitFor(GameRoomController::kAction, 1);
  EXPECT_EQ(hudError(), "今日次数已用完");
  EXPECT_FALSE(alertUp(*room->draw()));
  EXPECT_FALSE(room->draw()->isShakeing());
}

TEST_F(GameRoomTest, ACoveredRoomTakesNoShakes) {
  auto room = openRoom("12");
  nav->pushViewController(std::make_shared<BaseViewController>(), false);
  sb.loop.advance(0.5);
  foundation::NotificationCenter::defaultCenter().post(notifications::kShakeEndNotification);
  // Both ways in are tried, the posted notification and the direct call, and neither may send a
  // draw while another screen covers the room.
  room->shake();
  sb.loop.drain();
  EXPECT_EQ(requests(GameRoomController::kAction).size(), 0u);
}

}  // namespace
}  // namespace game_test

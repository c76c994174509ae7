// One failure on the game screens, one alert: a request that fails (a status, a redirect loop, a
// reset) is asked once and said once, whether it opens the room, fills the game page's channel
// chooser or ticker, or is a draw. The alerts' own rule that one sentence is not stacked over
// itself while it is up must not be what keeps it to one: the first alert is marked as read at
// once, so a second telling of the failure would show as an alert of its own.
#include "GameFixture.h"
#include "support/AlertTaps.h"
#include "support/SpoilingProxy.h"

#include "lib/DataCenter/class/netService/FunService.h"

#include "platform/ui/Alert.h"

#include <functional>
#include <memory>

namespace game_test {
namespace {

using testing_support::SpoilingProxy;

class GameFailureAlertTest : public GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    signIn();
    proxy = std::make_unique<SpoilingProxy>(station.port());
    FunService::sharedInstance().setHostName(proxy->url("fun/"));
  }
  void TearDown() override {
    GameWorld::TearDown();
    proxy.reset();
  }
  std::unique_ptr<SpoilingProxy> proxy;
};

TEST_F(GameFailureAlertTest, OneFailureIsOneRequestAndOneAlert) {
  struct Attack {
    const char* name;
    SpoilingProxy::Attack attack;
    int status;
  };
  const Attack attacks[] = {
      {"status 500", SpoilingProxy::Attack::Status, 500},
      {"status 404", SpoilingProxy::Attack::Status, 404},
      {"redirect loop", SpoilingProxy::Attack::Redirect, 500},
      {"reset", SpoilingProxy::Attack::Reset, 500},
  };
  struct Screen {
    const char* name;
    const char* match;  // the request that fails
    std::function<void()> act;
  };
  const Screen screens[] = {
      {"room", GameRoomController::kInfoAction,
       [this] {
         auto room = std::make_shared<GameRoomController>();
         room->setRoomId("12");
         showInNavigation(room);
       }},
      {"room's draw", GameRoomController::kAction, [this] { openRoom("12")->shake(); }},
      {"game page's channels", GameChannelView::kAction,
       [this] {
         auto page = std::make_shared<GameCenterController>();
         showInNavigation(page);
       }},
      {"game page's ticker", CycleNoticeView::kGeneralAction,
       [this] {
         auto page = std::make_shared<GameCenterController>();
         page->setSwitchValue(std::string(kGoldPreset));
         showInNavigation(page);
       }},
      {"game page's draw", GameShakeView::kAction, [this] { openGamePage()->shake(); }},
  };
  for (const auto& screen : screens) {
    for (const auto& attack : attacks) {
      SCOPED_TRACE(std::string(screen.name) + ": " + attack.name);
      testing_support::closeAlerts();
      proxy->clear();
      proxy->spoil(screen.match, attack.attack, attack.status);
      const int before = proxy->arrived(screen.match);
      screen.act();
      ASSERT_TRUE(sb.loop.runUntil([&] { return proxy->spoiled(screen.match) > 0; }, 10));
      settle();
      ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u) << sb.driver.dump();
      ui::AlertView::visibleAlerts().front()->setMessage("已读");
      sb.loop.advance(3);
      settle();
      EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u) << sb.driver.dump();
      // A redirect loop is one request of many hops; every other failure is one arrival.
      if (attack.attack != SpoilingProxy::Attack::Redirect) {
        EXPECT_EQ(proxy->arrived(screen.match), before + 1);
      }
    }
  }
}

// The game page opens with two requests, its channels and its ticker; when its host fails both
// (here the one as the other comes back later), the page says so once.
TEST_F(GameFailureAlertTest, APageWhoseRequestsBothFailSaysItOnce) {
  proxy->spoil(GameChannelView::kAction, SpoilingProxy::Attack::Reset);
  proxy->spoil(CycleNoticeView::kGeneralAction, SpoilingProxy::Attack::Stall);
  auto page = std::make_shared<GameCenterController>();
  showInNavigation(page);
  ASSERT_TRUE(sb.loop.runUntil([] { return !ui::AlertView::visibleAlerts().empty(); }, 10));
  ASSERT_TRUE(sb.loop.runUntil([&] { return proxy->arrived(CycleNoticeView::kGeneralAction) > 0; }, 10));
  ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(ui::AlertView::visibleAlerts().front()->message(), NetService::kConnectionLostText);
  ui::AlertView::visibleAlerts().front()->setMessage("已读");
  proxy->release();
  settle();
  sb.loop.advance(3);
  EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u) << sb.driver.dump();
  // Asked again by the person, the channels say their failure again.
  testing_support::closeAlerts();
  page->gameShakeView()->showChannel(page->gameShakeView()->channelBtn.get());
  ASSERT_TRUE(sb.loop.runUntil([&] { return proxy->arrived(GameChannelView::kAction) > 1; }, 10));
  settle();
  EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u) << sb.driver.dump();
}

}  // namespace
}  // namespace game_test

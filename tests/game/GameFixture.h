/*
 * Shared ground for the game tests: it puts a network status into the user defaults, opens the
 * game page or a room, and waits until the expected request has been made. Tests can replace a
 * draw's reply before shaking, then read the outcome from the draw's alert or the progress HUD.
 * The defaults and the application's windows outlive a single test, so teardown resets them.
 */
#pragma once

#include "points/PointsFixture.h"

#include "lib/DataCenter/NetStatusMonitor.h"
#include "view/store/CueToneService.h"
#include "view/store/GameCenterController.h"
#include "view/store/GameRoomController.h"
#include "view/store/ShakeDraw.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ProgressHUD.h"

#include <memory>
#include <string>

namespace game_test {

inline constexpr const char* kGoldPreset = "7;;FM;;音乐广播;;1";

// The points world on Wi-Fi with the cue player forgotten, and helpers to open the game page and a
// room and to look at a draw's alert.
class GameWorld : public points_test::PointsWorld {
 protected:
  void SetUp() override {
    PointsWorld::SetUp();
    setNetwork(2);
  }
  // Hides windows above level 0 other than the sandbox's own and removes the status key before the
  // base class tears down, so neither reaches the next test.
  void TearDown() override {
    for (const auto& w : ui::Application::sharedApplication().windows())
      if (w != sb.window && w->windowLevel() > 0) w->setHidden(true);
    foundation::UserDefaults::standard().removeObjectForKey(NetStatusMonitor::kNetStatusKey);
    PointsWorld::TearDown();
  }
  static void setNetwork(int64_t status) {
    foundation::UserDefaults::standard().setInteger(NetStatusMonitor::kNetStatusKey, status);
  }

  // Passing nullopt opens the page without a preset.
  std::shared_ptr<GameCenterController> openGamePage(const std::optional<std::string>& preset = kGoldPreset) {
    auto page = std::make_shared<GameCenterController>();
    page->setSwitchValue(preset);
    showInNavigation(page);
    waitFor(CycleNoticeView::kGeneralAction, 1);
    return page;
  }
  std::shared_ptr<GameRoomController> openRoom(const std::string& roomId) {
    auto room = std::make_shared<GameRoomController>();
    // The id is set before the room is shown, since showing it leads to the info request awaited
    // below.
    room->setRoomId(roomId);
    showInNavigation(room);
    waitFor(GameRoomController::kInfoAction, 1);
    return room;
  }
  // Shakes the page and waits for the draw's reply.
  void shakeAndWait(GameCenterController& page, const std::string& action = GameShakeView::kAction) {
    // Counted before the shake, so earlier draws can't satisfy the wait: with two already made, it
    // waits for the third.
    const size_t before = requests(action).size();
    page.shake();
    waitFor(action, before + 1);
  }
  // A draw may still hold an alert view that has left the screen, so having a superview decides.
  static bool alertUp(const ShakeDraw& draw) {
    return draw.alertModalView() && draw.alertModalView()->superview() != nullptr;
  }
  // Empty unless the HUD is showing an error.
  std::string hudError() const {
    const auto& hud = ui::ProgressHUD::shared();
    return hud.display() == ui::ProgressHUD::Display::Error ? hud.status() : std::string();
  }
  static Json withoutCommonParameters(Json params) {
    for (const char* key : {"t", "v", "client", "auth"}) params.erase(key);
    return params;
  }
  // Every draw of the action answers with this reply body.
  void serveDraw(const std::string& action, Json body) {
    // The handler captures its own copy of the body, as it runs after this call has returned.
    station.addAction("fun", action, [body](const station::Request&) {
      station::Reply reply;
      reply.body = body;
      return reply;
    });
  }
};

}  // namespace game_test

/*
 * Runs one shake from the first checks to the closing of its result alert. startShakeAnimation()
 * refuses or accepts the shake and loadShake() sends the request. takeReply() then sorts the reply
 * by its code, and processGameResult() picks the alert for a played draw. The flag isShakeing_
 * blocks a second draw while one is running, and the paths that end a draw clear it. The alert's
 * tag carries the kind of result to the two button handlers. Delayed work and replies hold the
 * draw weakly, so they do nothing to a draw that is gone.
 */
#include "view/store/ShakeDraw.h"

#include "lib/DataCenter/DeviceResolution.h"
#include "lib/DataCenter/NetStatusMonitor.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/FunService.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "service/StatisticsService.h"
#include "view/common/AlertTool.h"
#include "view/common/ScreenFactory.h"
#include "view/store/CueToneService.h"
#include "view/store/PrizeCenerController.h"
#include "view/store/StoreCenterController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace {

// Rounds down to whole seconds, so 1700.9 becomes 1700.
int64_t shakeWholeSeconds() { return static_cast<int64_t>(std::floor(foundation::Clock::current().now())); }

}  // namespace

std::shared_ptr<ShakeDraw> ShakeDraw::make(ShakeDrawSettings settings, std::weak_ptr<ShakeDrawHost> host,
                                           int64_t intoTime) {
  // The constructor is private, so std::make_shared cannot reach it. The object must be in a
  // shared_ptr before use, because the requests and timers depend on weak_from_this(), and the
  // alert's delegate is set from that same pointer.
  std::shared_ptr<ShakeDraw> draw(new ShakeDraw(std::move(settings), std::move(host), intoTime));
  draw->alertModalView_ = GameResultAlertlView::loadFromNib();
  if (draw->alertModalView_) draw->alertModalView_->setDelegate(draw);
  return draw;
}

ShakeDraw::ShakeDraw(ShakeDrawSettings settings, std::weak_ptr<ShakeDrawHost> host, int64_t intoTime)
    : settings_(std::move(settings)), host_(std::move(host)), intoTime_(intoTime) {}

// The two small screen classes replace the area's bounds with a fixed square at its origin.
// Without an area the animation view is still made, but it is not added to any parent.
void ShakeDraw::placeAnimation(ui::View* area, double smallSide) {
  ui::Rect frame = area ? area->bounds() : ui::Rect();
  const unsigned resolution = DeviceResolution::currentResolution();
  if (resolution == 1) frame = ui::Rect(0, 0, smallSide, smallSide);
  if (resolution == 2) frame = ui::Rect(0, 0, 200, 200);
  gameShakeAnimationView_ = GameShakeAnimationView::initWithFrame(frame);
  if (area) area->addSubview(gameShakeAnimationView_);
}

// The width runs to the screen's edge, not the strip's: a screen 375 wide gives 375 - 105 = 270.
// Without a strip the ticker has height 0 and no parent.
std::shared_ptr<CycleNoticeView> ShakeDraw::placeTicker(ui::View* strip) {
  const double height = strip ? strip->frame().height() : 0;
  auto ticker =
      CycleNoticeView::initWithFrame(ui::Rect(kTickerLeft, 0, ui::Screen::mainBounds().width() - kTickerLeft, height));
  if (strip) strip->addSubview(ticker);
  return ticker;
}

void ShakeDraw::startShakeAnimation() {
  auto host = host_.lock();
  // These checks run from silent to visible: no target is ignored without a word, while a network
  // state other than 1 or 2 shows a message. None of them changes the draw's state.
  if (!host || !host->shakeDrawHasTarget()) return;
  const int64_t net = foundation::UserDefaults::standard().integerForKey(NetStatusMonitor::kNetStatusKey);
  if (net != 1 && net != 2) {
    AlertTool::showErrorHUD("请检查网络");
    return;
  }
  // Tested before the rate limit, so shaking on during a running draw is ignored quietly and does
  // not raise the "too fast" alert.
  if (isShakeing_) return;
  // The device clock with its fraction against the start cut to whole seconds: a shake in second
  // S + 10 is still refused.
  const double now = foundation::Clock::current().now();
  // A start at 100.7 is kept as 100. At 109.9 the test is 99.9 <= 100, so the shake is refused; at
  // 110.5 it is 100.5 <= 100, so it goes on. A start of 0 means no draw has been made yet. A
  // refused shake leaves the stored start alone, so it does not lengthen the wait.
  if (startShakeTime_ != 0 && now - kRateLimitSeconds <= static_cast<double>(startShakeTime_)) {
    showAlert(TooFast, "亲，您摇的太快了！", "您摇的太快了，请稍候", "好的", std::nullopt,
              ui::Image::named("game_shake_none"));
    return;
  }
  startShakeTime_ = static_cast<int64_t>(std::floor(now));
  // Set before the request goes out, so further shakes are turned away while the reply is pending.
  isShakeing_ = true;
  if (gameShakeAnimationView_) gameShakeAnimationView_->startAnimation();
  loadShake();
}

void ShakeDraw::loadShake() {
  auto host = host_.lock();
  if (!host) return;
  CueToneService::sharedInstance().playShaketone();
  std::weak_ptr<ShakeDraw> weak = weak_from_this();
  FunService::sharedInstance().modelRequestWithInfo(
      host->shakeDrawParameters(), settings_.action, "POST", modelClass<GameResult>(),
      [weak](const ResponseModel& reply) {
        if (auto self = weak.lock()) self->takeReply(reply);
      },
      [weak](const std::string& error) {
        // The message is shown even when the draw is already gone; only the reset below needs it
        // alive. The animation stops at once here, without the delay that follows a reply.
        AlertTool::showMessage(error);
        if (auto self = weak.lock()) {
          self->stopShakeAnimation();
          self->isShakeing_ = false;
        }
      });
}

void ShakeDraw::takeReply(const ResponseModel& reply) {
  std::weak_ptr<ShakeDraw> weak = weak_from_this();
  // Scheduled before the code is examined, so the animation ends one second after any reply,
  // whether it is a prize, a refusal or a sign-in elsewhere.
  foundation::RunLoop::main().performAfter(kAnimationStopDelay, [weak] {
    if (auto self = weak.lock()) self->stopShakeAnimation();
  });
  const int64_t code = reply.code();
  if (code == 0) {
    gameResult_ = reply.model<GameResult>();
    processGameResult();
  } else if (SingleUserService::isPushedOff(code)) {
    // Only releases the draw and shows no message here. The test comes before the general branch,
    // which would otherwise show the refusal text.
    isShakeing_ = false;
  } else if (code == kDayLimitCode && settings_.dayLimitAlert) {
    // The flag stays set while this alert is open; its buttons clear it. When the setting is off,
    // the same code falls through to the plain error below.
    gameResult_ = reply.model<GameResult>();
    scheduleCoinCue();
    showAlert(DayLimit, "很遗憾！", reply.message().value_or(""), "去Zolla掌柜", std::string("取消"),
              ui::Image::named("game_shake_none"));
  } else {
    AlertTool::showErrorHUD(reply.refusalText());
    isShakeing_ = false;
  }
  // The record is made for every reply, refusals included, but not for a transport failure, which
  // does not come through here. If the host has gone, the channel is left empty.
  std::string channel;
  if (auto host = host_.lock()) channel = host->shakeDrawRecordChannel();
  StatisticsService::sharedInstance().actionShake(settings_.recordClass, "", intoTime_, shakeWholeSeconds(), channel,
                                                  reply.message().value_or(""));
}

void ShakeDraw::scheduleCoinCue() {
  std::weak_ptr<ShakeDraw> weak = weak_from_this();
  foundation::RunLoop::main().performAfter(kCoinCueDelay, [weak] {
    if (auto self = weak.lock()) self->playCointone();
  });
}

void ShakeDraw::processGameResult() {
  // Stands in when no result could be read, so the code below needs no null checks. A missing type
  // counts as not gold and takes the item branches.
  const GameResult empty;
  const GameResult& result = gameResult_ ? *gameResult_ : empty;
  const bool gold = result.type.value_or("") == "gold";
  // The limit itself still passes: 1000000 coins are announced, 1000001 are not. It applies to
  // gold only. This path opens no alert whose button could clear the flag, so it is cleared here,
  // and the balance is still read again.
  if (gold && result.num > kMostGoldPrize) {
    foundation::log::error("shake: a prize of " + std::to_string(result.num) + " coins is no prize");
    AlertTool::showErrorHUD(ResponseModel::kUnreadableText);
    isShakeing_ = false;
    updateGold();
    return;
  }
  // Comes before the branches, so the cue also plays for a draw that won nothing.
  scheduleCoinCue();
  // Nothing is won by a count of 0, nor by a count below it, which no draw can give.
  const bool won = result.num > 0;
  const std::string message = result.message.value_or("");
  if (gold && !won) {
    showAlert(GoldNone, "很遗憾！", message, "继续摇奖", std::nullopt, ui::Image::named("game_shake_none"));
  } else if (gold) {
    showAlert(GoldWon, "恭喜您！摇到小Pemmo了", "恭喜获得" + std::to_string(result.num) + "个小Pemmo", "继续摇奖",
              std::string("查看奖品"), ui::Image::named("game_shake_gold"));
  } else if (!won) {
    showAlert(ItemNone, "很遗憾！", message, "继续摇奖", std::nullopt, ui::Image::named("game_shake_none"));
  } else {
    // An item's picture is given as the address from the reply, while the other alerts use a
    // bundled image.
    showAlert(ItemWon, "恭喜您！摇到奖品了", message, "继续摇奖", std::string("查看奖品"), result.itemimg.value_or(""));
  }
  updateGold();
}

void ShakeDraw::showAlert(int64_t tag, const std::string& title, const std::string& content, const std::string& submit,
                          const std::optional<std::string>& cancel, const GameResultAlertlView::Picture& picture) {
  if (!alertModalView_) return;
  // Set before the alert is shown, because the button handlers read the tag to learn which result
  // they are closing.
  alertModalView_->setTag(tag);
  alertModalView_->show(title, content, submit, cancel, picture);
}

void ShakeDraw::stopShakeAnimation() {
  if (gameShakeAnimationView_) gameShakeAnimationView_->stopAnimation();
}

void ShakeDraw::playCointone() { CueToneService::sharedInstance().playCointone(); }

// Reads the user's profile again and tells the host only on code 0. Other codes and transport
// failures are dropped silently, so a failed refresh does not disturb the result alert.
void ShakeDraw::updateGold() {
  std::weak_ptr<ShakeDraw> weak = weak_from_this();
  UserService::sharedInstance().profile(
      [weak](const ResponseModel& reply) {
        auto self = weak.lock();
        if (!self || reply.code() != 0) return;
        if (auto host = self->host_.lock()) host->shakeDrawBalanceRefreshed();
      },
      [](const std::string&) {});
}

void ShakeDraw::onDidTouchSubmit() {
  // Frees the draw for a new shake, but the ten-second limit still counts from the last start.
  isShakeing_ = false;
  if (alertModalView_ && alertModalView_->tag() == DayLimit) openStoreCentre();
}

void ShakeDraw::onDidTouchCancel() {
  isShakeing_ = false;
  // The room's second button always leads to the prizes; it shows only with the two win alerts
  // there, so both hosts behave alike.
  const int64_t tag = alertModalView_ ? alertModalView_->tag() : 0;
  // With the day-limit setting off, the second button opens the prizes whatever the tag is. With
  // it on, only the win tags do, so the cancel button of the day-limit alert just closes it. The
  // fallback tag 0 matches no alert.
  if (!settings_.dayLimitAlert || tag == GoldWon || tag == ItemWon) openPrizeCentre();
}

void ShakeDraw::openPrizeCentre() {
  auto host = host_.lock();
  // The locked host is kept for the whole function, since the navigation pointer it hands out is a
  // plain one.
  auto* nav = host ? host->shakeDrawNavigation() : nullptr;
  if (nav) nav->pushViewController(std::make_shared<PrizeCenerController>(), true);
}

void ShakeDraw::openStoreCentre() {
  auto host = host_.lock();
  auto* nav = host ? host->shakeDrawNavigation() : nullptr;
  auto store = screenFromInterfaceFile<StoreCenterController>();
  if (nav && store) nav->pushViewController(store, true);
}

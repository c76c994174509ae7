#pragma once

#include "lib/DataCenter/models/store/GameResult.h"
#include "view/store/CycleNoticeView.h"
#include "view/store/GameResultAlertDelegate.h"
#include "view/store/GameResultAlertlView.h"
#include "view/store/GameShakeAnimationView.h"

#include "platform/foundation/Json.h"

#include <cstdint>
#include <memory>
#include <string>

class ResponseModel;

namespace ui {
class NavigationController;
}

// What a draw asks of the screen it runs on.
class ShakeDrawHost {
 public:
  virtual ~ShakeDrawHost() = default;
  // Whether the draw has something to play against (the channel host needs a chosen channel).
  virtual bool shakeDrawHasTarget() const { return true; }
  // The request's parameters.
  virtual Json shakeDrawParameters() const = 0;
  // The channel value of the usage record.
  virtual std::string shakeDrawRecordChannel() const = 0;
  // Where the prize centre and the store centre are pushed.
  virtual ui::NavigationController* shakeDrawNavigation() const = 0;
  // The user's record was read again with code 0.
  virtual void shakeDrawBalanceRefreshed() {}
};

// How one host's draw differs from the other's.
struct ShakeDrawSettings {
  std::string action;       // "game/shake" or "single/game"
  std::string recordClass;  // the usage record's page class
  // Code 25000 (the day's draws used up) shows its own alert with the coin cue and a way to the
  // store; without this it is an error like any other code.
  bool dayLimitAlert = false;
};

// One draw of the shake game, the same on both hosts: the checks (channel, network, a draw in
// progress, at most one draw per 10 s), the animation and the shake cue, the request, the result
// alert with the coin cue, the balance refresh and the usage record. A draw runs from its start
// until its result alert is closed, or until a refusal, a sign-in elsewhere or a transport failure.
class ShakeDraw : public GameResultAlertDelegate, public std::enable_shared_from_this<ShakeDraw> {
 public:
  enum AlertTag : int64_t {
    TooFast = 101,
    GoldNone = 102,
    GoldWon = 103,
    ItemNone = 104,
    ItemWon = 105,
    DayLimit = 106
  };
  static constexpr int64_t kDayLimitCode = 25000;
  // More coins than one shake could ever give: a count above it is a reply that cannot be read,
  // not a prize to announce.
  static constexpr int64_t kMostGoldPrize = 1000000;
  static constexpr double kRateLimitSeconds = 10;
  static constexpr double kAnimationStopDelay = 1.0;
  static constexpr double kCoinCueDelay = 0.5;
  // Where the hosts' tickers start in their notice strips.
  static constexpr double kTickerLeft = 105;

  // The host owns the draw; the draw holds the host weakly. `intoTime` is when the host was set up.
  static std::shared_ptr<ShakeDraw> make(ShakeDrawSettings settings, std::weak_ptr<ShakeDrawHost> host,
                                         int64_t intoTime);

  void startShakeAnimation();
  void loadShake();
  void stopShakeAnimation();
  void processGameResult();
  void playCointone();
  void updateGold();
  void onDidTouchSubmit() override;
  void onDidTouchCancel() override;

  bool isShakeing() const { return isShakeing_; }
  int64_t startShakeTime() const { return startShakeTime_; }
  int64_t intoTime() const { return intoTime_; }
  const std::shared_ptr<GameResultAlertlView>& alertModalView() const { return alertModalView_; }
  const std::shared_ptr<GameShakeAnimationView>& gameShakeAnimationView() const { return gameShakeAnimationView_; }
  // Makes the draw's animation in the host's shake area: `smallSide` square on the smallest
  // screens, 200 on the next class, the area's bounds otherwise.
  void placeAnimation(ui::View* area, double smallSide);
  // The announcement ticker of a host's notice strip: from x 105 to the screen's right edge.
  static std::shared_ptr<CycleNoticeView> placeTicker(ui::View* strip);

 private:
  ShakeDraw(ShakeDrawSettings settings, std::weak_ptr<ShakeDrawHost> host, int64_t intoTime);
  void takeReply(const ResponseModel& reply);
  void showAlert(int64_t tag, const std::string& title, const std::string& content, const std::string& submit,
                 const std::optional<std::string>& cancel, const GameResultAlertlView::Picture& picture);
  void scheduleCoinCue();
  void openPrizeCentre();
  void openStoreCentre();

  ShakeDrawSettings settings_;
  std::weak_ptr<ShakeDrawHost> host_;
  bool isShakeing_ = false;
  int64_t startShakeTime_ = 0;
  int64_t intoTime_ = 0;
  std::shared_ptr<GameResult> gameResult_;
  std::shared_ptr<GameResultAlertlView> alertModalView_;
  std::shared_ptr<GameShakeAnimationView> gameShakeAnimationView_;
};

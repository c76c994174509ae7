#pragma once

#include "lib/DataCenter/models/store/GameRoomInfo.h"
#include "view/common/BaseViewController.h"
#include "view/store/CycleNoticeView.h"
#include "view/store/GameInputCodeDelegate.h"
#include "view/store/GameInputCodeView.h"
#include "view/store/ShakeDraw.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// An event room of the shake game ("活动房间"), named by its id: the room's name and cost, the
// user's avatar, name and balance, the room's announcements and links to the store, the prizes and
// the rules; each shake runs one draw in the room. A room that needs an access code opens the code
// entry as soon as its info arrives, and shakes do nothing until a code is accepted.
class GameRoomController : public BaseViewController,
                           public GameInputCodeDelegate,
                           public ShakeDrawHost,
                           public ui::AlertViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "GameRoomController";
  static constexpr const char* kInfoAction = "single/getroominfo";
  static constexpr const char* kAction = "single/game";

  GameRoomController() : BaseViewController(kInterfaceFile) {}
  ~GameRoomController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void motionEnded(ui::EventSubtype motion, const ui::Event& event) override;

  const std::string& roomId() const { return roomId_; }
  void setRoomId(const std::string& value) { roomId_ = value; }

  void shake();
  void refreshView();
  void refreshGold();
  void onDidTouchAvatar(ui::Control* sender = nullptr);
  void store(ui::Control* sender = nullptr);
  void userPrize(ui::Control* sender = nullptr);
  void rule(ui::Control* sender = nullptr);
  void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int64_t buttonIndex) override;

  // GameInputCodeDelegate
  void onCheckCodeSuccess(const std::string& code) override;
  void onCancelCheck() override;

  // The draw.
  void startShakeAnimation() { draw_->startShakeAnimation(); }
  void stopShakeAnimation() { draw_->stopShakeAnimation(); }
  void loadShake() { draw_->loadShake(); }
  void processGameResult() { draw_->processGameResult(); }
  void updateGold() { draw_->updateGold(); }
  void playCointone() { draw_->playCointone(); }
  const std::shared_ptr<ShakeDraw>& draw() const { return draw_; }

  // ShakeDrawHost
  Json shakeDrawParameters() const override;
  std::string shakeDrawRecordChannel() const override { return roomId_; }
  ui::NavigationController* shakeDrawNavigation() const override { return navigationController(); }
  void shakeDrawBalanceRefreshed() override { refreshGold(); }

  const std::shared_ptr<GameRoomInfo>& gameRoomInfo() const { return gameRoomInfo_; }
  bool isInputPassword() const { return isInputPassword_; }
  const std::optional<std::string>& code() const { return code_; }
  const std::shared_ptr<GameInputCodeView>& gameInputCodeView() const { return gameInputCodeView_; }

  // From the interface file.
  std::shared_ptr<ui::Button> avatarBtn, storeBtn, userPrizeBtn, ruleBtn;
  std::shared_ptr<ui::Label> usernameLabel, fumGoldLabel, costLabel, roomName;
  std::shared_ptr<ui::View> animationView, gameNoticeView;
  double animationViewHeightConstraint = 220, animationViewWidthConstraint = 220, roomNameLableTopConstraint = 0,
         roomNameLableBottomConstraint = 10, ruleBtnBottomConstraint = 30;

 private:
  void loadRoomInfo();
  void layoutRoom();

  std::string roomId_;
  std::shared_ptr<ShakeDraw> draw_;
  std::shared_ptr<CycleNoticeView> cycleNoticeView_;
  std::shared_ptr<GameInputCodeView> gameInputCodeView_;
  std::shared_ptr<GameRoomInfo> gameRoomInfo_;
  bool isInputPassword_ = false;
  bool isCanShake_ = false;
  std::optional<std::string> code_;
};

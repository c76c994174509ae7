#pragma once

#include "view/common/BaseViewController.h"
#include "view/store/GameShakeView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/ImageView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The game page: a header with the user's avatar, a pop-up menu (game rules, merchant sign-up) and
// a link to more games, over the channel shake view. Shakes reach the draw only while the page is
// on screen. The main screen keeps one page for the process and hands it the preset channel of
// each "shake" jump: at once once the view has loaded, else through switchValue.
class GameCenterController : public BaseViewController {
 public:
  static constexpr const char* kInterfaceFile = "GameCenterController";
  static constexpr const char* kPageName = "摇Zolla乐";
  static constexpr const char* kMoreGames = "Morvane游戏";
  static constexpr const char* kMerchantForm = "index.php?m=formguide&c=index&a=show&formid=64&siteid=1";
  static constexpr double kMenuLeft = 9;
  static constexpr double kMenuTop = 56;

  GameCenterController() : BaseViewController(kInterfaceFile) {}
  ~GameCenterController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void motionEnded(ui::EventSubtype motion, const ui::Event& event) override;

  bool isLoadView() const { return isLoadView_; }
  const std::optional<std::string>& switchValue() const { return switchValue_; }
  void setSwitchValue(const std::optional<std::string>& value) { switchValue_ = value; }
  void reloadGameCenterView(const std::optional<std::string>& preset);
  // The preset last handed to the shake view ("" for none).
  const std::string& gameChannel() const { return gameChannel_; }

  void shake();
  void setupUserAvatar();
  void showMenu(ui::Control* sender = nullptr);
  void onDidTouchRule(ui::Control* sender = nullptr);
  void onDidTouchBuiness(ui::Control* sender = nullptr);
  void onDidiTouchAvatar(ui::Control* sender = nullptr);
  void moreGame(ui::Control* sender = nullptr);
  void chnageView();

  bool isCanShake() const { return isCanShake_; }
  bool isShowMenu() const { return isShowMenu_; }
  const std::shared_ptr<GameShakeView>& gameShakeView() const { return gameShakeView_; }
  // The merchant form's and the game portal's addresses (edition settings, the maker's host by default).
  static std::string merchantFormUrl();
  static std::string gamePortalUrl();

  // From the interface file.
  std::shared_ptr<ui::ImageView> addBUtton;
  std::shared_ptr<ui::Button> avatarBtn, ruleBtn, buinessBtn, moreGameBtn, shakeGameBtn, menuBtn, backBtn;
  std::shared_ptr<ui::View> contentView, menuView, menuBorderView, topChangeView, menuBGView;

 private:
  bool isCanShake_ = false;
  bool isShowMenu_ = false;
  bool isLoadView_ = false;
  bool menuAdded_ = false;
  std::optional<std::string> switchValue_;
  std::string gameChannel_;
  std::shared_ptr<GameShakeView> gameShakeView_;
  std::shared_ptr<ui::TapGestureRecognizer> menuTap_;
};

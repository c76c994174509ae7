#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The base of nearly every screen: the common navigation-bar look with a back button and a title
// label, a page-view report each time the screen goes away, HUD shortcuts, a full-screen loading
// view that turns into a tap-to-reload view, a keyboard-closing tap, and, for the pages of the
// side-menu shell, a menu button and a pan that toggle the side menu.
class BaseViewController : public ui::ViewController {
 public:
  // Tags inside the loading view; no other view of a screen may use them.
  static constexpr int64_t kLoadingSpinnerTag = 1101;
  static constexpr int64_t kLoadingLabelTag = 1102;
  static constexpr int64_t kReloadButtonTag = 1103;
  static constexpr int64_t kLoadFailureScrollTag = 1104;
  static constexpr const char* kReloadText = "点击屏幕重新加载";
  static constexpr const char* kRotationAnimationKey = "rotationAnimation";

  BaseViewController() = default;
  explicit BaseViewController(std::string nibName) : ui::ViewController(std::move(nibName)) {}

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // Sets the title label's text (centred, sized to fit); the platform's own title stays as it was.
  void setTitle(const std::string& title) override;

  // The back action: dismisses a screen whose navigation stack holds fewer than two screens
  // (without animation), otherwise pops it with animation.
  virtual void backBtnPre(ui::Control* sender);
  // The back button: the one way back (ui::goBack), which closes what lies over the screen first
  // and asks mayGoBack before the screen's back action runs.
  void backTapped(ui::Control* sender);
  // Whether the screen may be left now by any back. A screen that says no has already told the
  // user why (or offered a choice); the pan then settles where it began.
  bool mayGoBack() override { return true; }
  // The last step of the way back: the screen's back action, when there is somewhere to go back to.
  bool goBack() override;
  void setBackBtnHidden(bool hidden);
  void setBackBtnGrey();
  void resetBackBtn();
  void setNagWhite();
  void resetNag();

  void showHUD(const std::optional<std::string>& text);
  void dismissHUD();
  void showErrorHUD(const std::string& text);
  void showSuccessHUD(const std::string& text);

  void showLoadingView(const std::string& text, const ui::Rect& frame);
  // Loading → reload state (returns the reload button) or reload → loading state (returns null).
  std::shared_ptr<ui::Button> changeLoadingView(const std::optional<std::string>& text);
  void dismissLoadingView();
  void startLoadingViewAnimation(ui::ImageView* imageView);
  void stopLoadingViewAnimation();
  // The screen's first request.
  virtual void loadData() {}
  void reloadDataR();
  // A load that failed: the loading view (laid over `frame` when none is shown) stops its spinner
  // and says why above "点击屏幕重新加载"; a tap on it, or a pull down on it, asks again through
  // loadData() with the spinner back. Every screen whose load can fail shows its failure this
  // way, so none is left black, blank or spinning.
  void showLoadFailure(const std::string& sentence, const ui::Rect& frame);
  // Whether the failure state is on show (a retry has not yet been asked for).
  bool isShowingLoadFailure() const { return loadingBGView_ && isReLoading_; }
  // What the failure state says; empty when none is shown.
  std::string loadFailureText() const;
  void retryLoad();

  void addCloseKeyBoardGes();
  void closeKeyBoard();
  ui::View* findFirstResponder(ui::View* view);

  void setback();
  void backBtnClick();
  void addPanGenstureToTurnOnLeftView();
  void pan(ui::PanGestureRecognizer* recognizer);
  void addBackAndPanGenstureToTurnOnLeftView();

  bool isFromCounty() const { return isFromCounty_; }
  void setIsFromCounty(bool value) { isFromCounty_ = value; }
  const std::shared_ptr<ui::Button>& backBtn() const { return backBtn_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::View>& loadingBGView() const { return loadingBGView_; }
  bool isReLoading() const { return isReLoading_; }
  void setIsReLoading(bool value) { isReLoading_ = value; }
  int64_t intoTime() const { return intoTime_; }

 private:
  std::shared_ptr<ui::Button> backBtn_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::View> loadingBGView_;
  std::optional<std::string> pendingTitle_;
  int64_t intoTime_ = 0;
  bool isReLoading_ = false;
  bool isFromCounty_ = false;
};

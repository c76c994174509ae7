#pragma once

#include "view/common/CustomWindow.h"
#include "view/store/GameInputCodeDelegate.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

// The access code entry of a locked event room: a box with the code field over the whole screen,
// in a window of its own at the status bar's level, above every screen and alert. The server
// checks the code; an accepted code closes the entry and goes to the delegate.
class GameInputCodeView : public ui::View {
 public:
  static constexpr const char* kInterfaceFile = "GameInputCodeView";
  static constexpr const char* kAction = "/single/chkpass";
  static constexpr double kBoxHeight = 140;
  static constexpr double kAboveKeyboard = 150;

  using ui::View::View;
  ~GameInputCodeView() override;
  static std::shared_ptr<GameInputCodeView> loadFromNib();

  void awakeFromNib() override;
  void setRoomid(const std::string& roomid) { roomid_ = roomid; }
  const std::string& roomid() const { return roomid_; }
  void setDelegate(const std::shared_ptr<GameInputCodeDelegate>& d) { delegate_ = d; }

  void show();
  void dismiss();
  void submit(ui::Button* sender = nullptr);
  void cancel(ui::Button* sender = nullptr);
  void closeKeyBoard();
  void keyboardWillShow(const foundation::Notification& notification);

  bool isShowing() const { return window_ != nullptr; }
  double bgViewTopConstraint() const { return bgViewTopConstraint_; }
  const std::shared_ptr<CustomWindow>& overlayWindow() const { return window_; }

  // From the interface file.
  std::shared_ptr<ui::View> bgView;
  std::shared_ptr<ui::TextField> inputField;
  std::shared_ptr<ui::Button> submitBtn, cancelBtn;

 private:
  void placeBox();
  void observeKeyboard();

  std::string roomid_;
  std::weak_ptr<GameInputCodeDelegate> delegate_;
  std::shared_ptr<CustomWindow> window_;
  std::shared_ptr<ui::TapGestureRecognizer> tap_;
  double bgViewTopConstraint_ = 0;
  double keyHeight_ = 0;
  bool observing_ = false;
};

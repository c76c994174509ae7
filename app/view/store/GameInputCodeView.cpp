/*
 * Asks for a room's access code in a window of its own and has the server check it. The builder
 * makes the box, awakeFromNib styles it and starts listening for the keyboard, and show puts the
 * view into a fresh window. submit posts the typed code with the room id, so setRoomid has to come
 * before it. An accepted code and a cancel both go through dismiss first, and then the weakly held
 * delegate is told. dismiss undoes what show set up, which lets the same view be shown again.
 */
#include "view/store/GameInputCodeView.h"

#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/FunService.h"
#include "view/common/AlertTool.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kCodeBoxWidth = 270;

// The interface file: a white box with a caption, the code field and the cancel and confirm buttons.
ui::Nib::Objects buildGameInputCode(ui::Responder*) {
  // This frame is provisional: awakeFromNib stretches the view to the real screen.
  auto view = std::make_shared<GameInputCodeView>(ui::Rect(0, 0, 320, 568));
  view->bgView = std::make_shared<ui::View>(ui::Rect(0, 0, kCodeBoxWidth, GameInputCodeView::kBoxHeight));
  view->bgView->setBackgroundColor(ui::Color::white());
  auto caption = std::make_shared<ui::Label>(ui::Rect(0, 10, kCodeBoxWidth, 22));
  caption->setText("请输入活动验证码");
  caption->setFont(ui::Font::boldSystemFont(16));
  caption->setTextAlignment(ui::TextAlignment::Center);
  caption->setTextColor(ui::Color::rgb255(51, 51, 51));
  view->inputField = std::make_shared<ui::TextField>(ui::Rect(15, 42, kCodeBoxWidth - 30, 36));
  view->inputField->setPlaceholder("验证码");
  view->inputField->setFont(ui::Font::systemFont(15));
  // The 45 points are three margins of 15: left, between the buttons and right. Each button gets
  // (270 - 45) / 2 = 112.5, so the second starts at 142.5 and ends at 255, 15 short of the edge.
  const double buttonWidth = (kCodeBoxWidth - 45) / 2;
  view->cancelBtn = std::make_shared<ui::Button>(ui::Rect(15, 90, buttonWidth, 36));
  view->cancelBtn->setTitle("取消", ui::ControlStateNormal);
  view->cancelBtn->setTitleColor(ui::Color::rgb255(85, 85, 85), ui::ControlStateNormal);
  view->submitBtn = std::make_shared<ui::Button>(ui::Rect(30 + buttonWidth, 90, buttonWidth, 36));
  view->submitBtn->setTitle("确定", ui::ControlStateNormal);
  view->submitBtn->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
  view->submitBtn->setBackgroundColor(ui::Color::rgb255(219, 51, 54));
  for (ui::ViewRef v : std::initializer_list<ui::ViewRef>{caption, view->inputField, view->cancelBtn, view->submitBtn})
    view->bgView->addSubview(v);
  view->addSubview(view->bgView);
  view->submitBtn->addTarget(view.get(), &GameInputCodeView::submit, ui::ControlEventTouchUpInside);
  view->cancelBtn->addTarget(view.get(), &GameInputCodeView::cancel, ui::ControlEventTouchUpInside);
  return {view};
}

}  // namespace

std::shared_ptr<GameInputCodeView> GameInputCodeView::loadFromNib() {
  return ui::Nib::loadFirst<GameInputCodeView>(kInterfaceFile);
}

// The observer is filed under this pointer, so it has to go with the view, also when dismiss was
// not called.
GameInputCodeView::~GameInputCodeView() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

void GameInputCodeView::awakeFromNib() {
  ui::View::awakeFromNib();
  const ui::Rect screen = ui::Screen::mainBounds();
  // The window made in show is clear, so the dimming of the screen behind comes from this colour.
  setBackgroundColor(ui::Color::rgb255(0, 0, 0, 0.3));
  // Centres the box until a keyboard comes up: on a 568-point screen its top is (568 - 140) / 2 =
  // 214. It must be set before placeBox, which reads it.
  bgViewTopConstraint_ = (screen.height() - kBoxHeight) / 2;
  if (submitBtn) {
    submitBtn->layer().cornerRadius = 4;
    submitBtn->setClipsToBounds(true);
  }
  if (cancelBtn) {
    cancelBtn->layer().cornerRadius = 4;
    cancelBtn->layer().borderWidth = 1;
    cancelBtn->layer().borderColor = ui::Color::rgb255(240, 240, 240);
  }
  if (inputField) {
    inputField->layer().cornerRadius = 4;
    inputField->layer().borderWidth = 0.5;
    inputField->layer().borderColor = ui::Color::rgb255(221, 221, 221);
  }
  if (bgView) bgView->layer().cornerRadius = 4;
  setFrame(screen);
  placeBox();
  tap_ = std::make_shared<ui::TapGestureRecognizer>();
  // The recognizer covers the whole view, box included. Touches are not cancelled, so a tap on a
  // button still reaches the button as well as closing the keyboard.
  tap_->setCancelsTouchesInView(false);
  tap_->addTarget(this, &GameInputCodeView::closeKeyBoard);
  addGestureRecognizer(tap_);
  observeKeyboard();
}

// Called from awakeFromNib and again from show, because dismiss drops the observer. The flag keeps
// a second call from registering twice.
void GameInputCodeView::observeKeyboard() {
  if (observing_) return;
  observing_ = true;
  // The handler holds the view weakly; a strong reference would let the notification centre keep
  // it alive until the observer was removed.
  std::weak_ptr<GameInputCodeView> weak = sharedAs<GameInputCodeView>();
  foundation::NotificationCenter::defaultCenter().addObserver(
      ui::Keyboard::kWillShowNotification,
      [weak](const foundation::Notification& n) {
        if (auto self = weak.lock()) self->keyboardWillShow(n);
      },
      this);
}

// Moves the box without resizing it: centred across the screen, with its top at
// bgViewTopConstraint_. Whoever changes that value has to call this for the box to move.
void GameInputCodeView::placeBox() {
  if (!bgView) return;
  const ui::Rect box = bgView->frame();
  bgView->setFrame(
      ui::Rect((ui::Screen::mainBounds().width() - box.width()) / 2, bgViewTopConstraint_, box.width(), box.height()));
}

void GameInputCodeView::show() {
  observeKeyboard();
  window_ = std::make_shared<CustomWindow>(ui::Screen::mainBounds());
  window_->setWindowLevel(ui::kWindowLevelStatusBar);
  window_->setBackgroundColor(ui::Color::clear());
  // The view holds the window and is a subview of it; dismiss undoes both ends. Until then
  // isShowing is true, as it tests window_.
  window_->addSubview(sharedAs<GameInputCodeView>());
  window_->makeKeyAndVisible();
}

void GameInputCodeView::keyboardWillShow(const foundation::Notification& notification) {
  const Json& end =
      notification.userInfo.is_object() ? notification.userInfo.value(ui::Keyboard::kFrameEndKey, Json()) : Json();
  // A notification without an end frame falls back to the standard keyboard height, while a frame
  // that lacks a height counts as 0.
  keyHeight_ = end.is_object() ? end.value("height", 0.0) : ui::Keyboard::kHeight;
  // The box is 140 high and its top goes 150 above the keyboard, which leaves a gap of 10. With a
  // 568-point screen and a keyboard of 253 the top is 165, the box ends at 305 and the keyboard
  // starts at 315.
  bgViewTopConstraint_ = ui::Screen::mainBounds().height() - keyHeight_ - kAboveKeyboard;
  placeBox();
}

void GameInputCodeView::closeKeyBoard() {
  if (inputField) inputField->resignFirstResponder();
}

void GameInputCodeView::submit(ui::Button*) {
  const std::string code = inputField ? inputField->text() : std::string();
  // An empty code is refused here without a request. Other text goes to the server untrimmed.
  if (code.empty()) {
    AlertTool::showMessage("验证码不能为空");
    return;
  }
  std::weak_ptr<GameInputCodeView> weak = sharedAs<GameInputCodeView>();
  // The code is captured by value, so the delegate gets the very text the server checked, even if
  // the field was edited while the request ran.
  FunService::sharedInstance().requestWithInfo(
      {{"password", code}, {"dosubmit", 1}, {"roomid", roomid_}}, kAction, "POST",
      [weak, code](const ResponseModel& reply) {
        auto self = weak.lock();
        if (!self) return;
        // A refusal leaves the entry open for another try, and so does a failed request.
        if (reply.code() != 0) {
          AlertTool::showMessage(reply.refusalText());
          return;
        }
        // The entry is closed first, so the delegate runs with the app's own window in front
        // again.
        self->dismiss();
        if (auto d = self->delegate_.lock()) d->onCheckCodeSuccess(code);
      },
      [](const std::string& error) { AlertTool::showMessage(error); });
}

void GameInputCodeView::cancel(ui::Button*) {
  // dismiss takes the view out of its window and its own hold ends when it returns. This one keeps
  // the view alive while delegate_ is read and the delegate runs.
  auto keep = sharedAs<GameInputCodeView>();
  dismiss();
  if (auto d = delegate_.lock()) d->onCancelCheck();
}

// The one way out for an accepted code, a cancel and a room that goes away. Clearing observing_
// along with the observer is what lets a later show register again. A second call finds no window
// and does no harm to the state.
void GameInputCodeView::dismiss() {
  auto keep = sharedAs<GameInputCodeView>();
  closeKeyBoard();
  removeFromSuperview();
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
  observing_ = false;
  if (window_) window_->setHidden(true);
  window_.reset();
  auto* delegate = ui::Application::sharedApplication().delegate();
  // The entry's window was the key window, so the app's window has to be made key again to get
  // input back.
  if (auto window = delegate ? delegate->window() : nullptr) window->makeKeyAndVisible();
}

TVAPP_INTERFACE_REGISTRATIONS(GameInputCodeView) {
  ui::Nib::registerBuilder(GameInputCodeView::kInterfaceFile, buildGameInputCode);
}

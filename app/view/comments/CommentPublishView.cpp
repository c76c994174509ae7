/*
 * Runs the sheet in which a comment is typed, and posts it to a thread or, with isLiveImage_ set,
 * to the live-report service. Showing it notes the page on top, starts listening for the keyboard
 * and focuses the text view; the keyboard's height then lifts the input area from below the
 * screen. Publishing sends the text and gets its answer through weak pointers, so a sheet that is
 * gone by then is left alone. Hiding stops the listening and drops the reply target, and the same
 * sheet can then be shown again.
 */
#include "view/comments/CommentPublishView.h"

#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/LiveImageService.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "view/common/AlertTool.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "view/common/PageRefusal.h"

namespace {

// The interface file: a full-screen sheet with a dimmed background and, below the screen until the
// keyboard brings it up, the input area with the text view and the send button.
ui::Nib::Objects buildCommentPublishView(ui::Responder*) {
  const ui::Rect screen = ui::Screen::mainBounds();
  auto view = std::make_shared<CommentPublishView>(screen);
  view->bgView = std::make_shared<ui::View>(screen);
  view->bgView->setBackgroundColor(ui::Color::clear());
  // Added before the input area and so lies beneath it; the tap that closes the sheet is attached
  // to this view alone.
  view->addSubview(view->bgView);
  view->commentView =
      std::make_shared<ui::View>(ui::Rect(0, screen.height(), screen.width(), CommentPublishView::kInputAreaHeight));
  view->commentView->setBackgroundColor(ui::Color::rgb255(244, 244, 244));
  view->addSubview(view->commentView);
  // Ends at 86, which leaves 6 points above the send button at 92.
  view->commentTextView = std::make_shared<ui::TextView>(ui::Rect(10, 10, screen.width() - 20, 76));
  view->commentTextView->setFont(ui::Font::systemFont(15));
  view->commentTextView->setBackgroundColor(ui::Color::white());
  view->commentTextView->layer().borderWidth = 0.5;
  view->commentTextView->layer().borderColor = ui::Color::rgb255(223, 223, 223);
  view->commentView->addSubview(view->commentTextView);
  view->publishBtn = std::make_shared<ui::Button>(ui::Rect(screen.width() - 80, 92, 70, 30));
  view->publishBtn->setTitle(std::string("发送"), ui::ControlStateNormal);
  view->publishBtn->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
  view->publishBtn->setBackgroundColor(ui::Color::rgb255(234, 25, 22));
  view->publishBtn->layer().cornerRadius = 4;
  view->commentView->addSubview(view->publishBtn);
  view->publishBtn->addTarget(view.get(), &CommentPublishView::publish, ui::ControlEventTouchUpInside);
  return {view};
}

}  // namespace

// The sheet can be destroyed without hide having run, so the observer is removed here too.
CommentPublishView::~CommentPublishView() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<CommentPublishView> CommentPublishView::loadFromNib() {
  return ui::Nib::loadFirst<CommentPublishView>(kInterfaceFile);
}

// The controls are checked because a sheet can also be constructed directly, without the interface
// file.
void CommentPublishView::awakeFromNib() {
  if (commentTextView) {
    commentTextView->layer().cornerRadius = 4;
    commentTextView->setClipsToBounds(true);
  }
  if (bgView) {
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(this, &CommentPublishView::hideSelf);
    bgView->addGestureRecognizer(tap);
  }
  // Below the visible screen until the keyboard brings it up.
  commentViewTopConstraint = ui::Screen::mainBounds().height();
  applyTop();
}

void CommentPublishView::show(bool animated) {
  const ui::Rect screen = ui::Screen::mainBounds();
  setFrame(ui::Rect(0, 0, screen.width(), screen.height()));
  if (bgView) bgView->setFrame(bounds());
  // The page the comment is written on: a sheet left behind by that page sends nothing.
  auto* page = ui::screenOnTop();
  // Held weakly, so the sheet does not keep the page alive.
  page_ = page ? std::dynamic_pointer_cast<ui::ViewController>(page->weak_from_this().lock()) : nullptr;
  // Tells a sheet shown over no page from one whose page has since gone; only the second is
  // stopped in publish.
  hasPage_ = page_.lock() != nullptr;
  ModalWindowView::show(animated);
  // Showing a sheet that is already up must not register a second observer.
  if (!observing_) {
    observing_ = true;
    std::weak_ptr<CommentPublishView> weak = std::static_pointer_cast<CommentPublishView>(shared_from_this());
    foundation::NotificationCenter::defaultCenter().addObserver(
        ui::Keyboard::kWillShowNotification,
        [weak](const foundation::Notification& note) {
          auto self = weak.lock();
          if (!self) return;
          // The current keyboard frame is the fallback; the end height from the notification
          // replaces it when present and numeric.
          double height = ui::Keyboard::shared().frame().height();
          if (note.userInfo.is_object())
            if (auto end = note.userInfo.find(ui::Keyboard::kFrameEndKey);
                end != note.userInfo.end() && end->is_object())
              if (auto h = end->find("height"); h != end->end() && h->is_number()) height = h->get<double>();
          self->keyboardWillShow(height);
        },
        this);
  }
  // Comes after the observer is registered, since taking focus can raise the keyboard and its
  // announcement has to be heard.
  if (commentTextView) commentTextView->becomeFirstResponder();
  // A keyboard that is already up announces nothing: stand on it at once.
  if (ui::Keyboard::shared().isVisible()) keyboardWillShow(ui::Keyboard::shared().frame().height());
}

void CommentPublishView::hide(bool animated) {
  if (observing_) {
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    observing_ = false;
  }
  // A reply target belongs to one showing: a later plain comment must not carry it.
  pid_.clear();
  ModalWindowView::hide(animated);
}

// Editing ends first, so the keyboard is dismissed while the text view is still on screen.
void CommentPublishView::hideSelf(ui::Control*) {
  endEditing(true);
  hide(false);
}

void CommentPublishView::keyboardWillShow(double keyboardHeight) {
  keyHeight_ = keyboardHeight;
  changeCommentViewTop();
}

// The screen height is read afresh each time; only the keyboard height is remembered.
void CommentPublishView::changeCommentViewTop() {
  commentViewTopConstraint = commentViewTop(ui::Screen::mainBounds().height(), keyHeight_);
  applyTop();
}

// Moves the area vertically only; its left edge and size stay as they are.
void CommentPublishView::applyTop() {
  if (!commentView) return;
  const ui::Rect f = commentView->frame();
  commentView->setFrame(ui::Rect(f.x(), commentViewTopConstraint, f.width(), f.height()));
}

// The keys depend on the service. For a thread with direction 2, id "content_12-345-1" and text
// "hi", the result holds directOion 2, that commentid and content "hi". Empty text gives an empty
// object.
Json CommentPublishView::publishParameters(const std::string& text) const {
  if (text.empty()) return Json::object();
  Json params = Json::object();
  // Any direction other than 1 or 2 means no side was chosen, and the key is left out.
  if (direction_ == 1 || direction_ == 2) params["directOion"] = direction_;
  if (isLiveImage_) {
    params["id"] = id_;
    params["pid"] = pid_;
    params["comment"] = text;
    if (auto auth = UserService::sharedInstance().auth(); auth && !auth->empty()) params["auth"] = *auth;
  } else {
    params["commentid"] = commentid_;
    params["content"] = text;
  }
  return params;
}

// When the page it was opened on is gone, unloaded or off the window, the sheet closes without
// sending.
void CommentPublishView::publish(ui::Control*) {
  if (auto page = page_.lock(); hasPage_ && (!page || !page->isViewLoaded() || !page->view()->window())) {
    // The page may have been the sheet's last owner but for the window.
    auto keep = shared_from_this();
    hideSelf(nullptr);
    return;
  }
  const std::string text = commentTextView ? commentTextView->text() : std::string();
  // Only text of length zero is stopped; spaces alone are sent.
  if (text.empty()) return;
  // Stays up until the answer: onFailed takes it down, and a success message is shown in onPosted.
  AlertTool::showHUD(std::string());
  const Json params = publishParameters(text);
  std::weak_ptr<CommentPublishView> weak = std::static_pointer_cast<CommentPublishView>(shared_from_this());
  auto done = [weak](const ResponseModel& reply) {
    if (auto self = weak.lock()) self->onPosted(reply);
  };
  auto failed = [weak](const std::string& error) {
    if (auto self = weak.lock()) self->onFailed(error);
  };
  // The same flag chooses the keys in publishParameters, so parameters, action and service have to
  // change together.
  if (isLiveImage_)
    LiveImageService::sharedInstance().requestWithInfo(params, kLiveAction, "POST", done, failed);
  else
    MobService::sharedInstance().requestWithInfo(params, kThreadAction, "POST", done, failed);
}

// The listener or hide may release the last other owner, so the sheet holds itself until this
// method ends.
void CommentPublishView::onPosted(const ResponseModel& reply) {
  auto keep = shared_from_this();
  // A refusal does not clear the text or close the sheet here, so the user can change the comment
  // and send it again.
  if (reply.code() != 0) {
    sayRefusal(reply);
    return;
  }
  if (isLiveImage_) {
    AlertTool::showSuccessHUD(reply.replyText());
    if (commentTextView) commentTextView->setText(std::string());
    if (auto listener = delegate())
      listener->onDidPublishSuccess(commentid_, commentTextView ? commentTextView->text() : "");
    endEditing(true);
    hide(false);
    return;
  }
  if (commentTextView) commentTextView->setText(std::string());
  AlertTool::showSuccessHUD(reply.replyText());
  if (auto listener = delegate()) {
    listener->onDidPublishSuccess(commentid_, commentTextView ? commentTextView->text() : "");
    endEditing(true);
    hide(false);
  }
}

// The waiting indicator goes before the message appears; the typed text stays for another try.
void CommentPublishView::onFailed(const std::string& error) {
  AlertTool::dismissHUD();
  AlertTool::showMessage(error);
}

// Closes just as a tap on the background does, and returns true in every case.
bool CommentPublishView::closeOnBack() {
  hideSelf(nullptr);
  return true;
}

// Must use the name that loadFromNib asks for.
TVAPP_INTERFACE_REGISTRATIONS(CommentPublishView) {
  ui::Nib::registerBuilder(CommentPublishView::kInterfaceFile, buildCommentPublishView);
}

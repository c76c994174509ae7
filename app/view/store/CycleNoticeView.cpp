/*
 * Scrolls announcement text through a clipped label. initWithFrame builds the label and registers
 * the observer, which the constructor alone does not do, so views have to be made through it.
 * loadWithRoom fetches the notices and joins their titles into noticeStr_; addNotice then measures
 * that text and starts the animation. The notification leads to the same addNotice, so a restart
 * reuses the stored text without a new request.
 */
#include "view/store/CycleNoticeView.h"

#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/FunService.h"
#include "view/common/AlertTool.h"
#include "view/common/ViewTool.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Screen.h"

#include <cmath>

CycleNoticeView::CycleNoticeView(const ui::Rect& frame) : ui::View(frame) {}

// The observer was registered under this view's address, so the same pointer takes it out again.
CycleNoticeView::~CycleNoticeView() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<CycleNoticeView> CycleNoticeView::initWithFrame(const ui::Rect& frame) {
  auto view = std::make_shared<CycleNoticeView>(frame);
  view->cycleLabel_ = std::make_shared<ui::Label>(view->bounds());
  view->cycleLabel_->setBackgroundColor(ui::Color::clear());
  view->cycleLabel_->setFont(ui::Font::systemFont(14));
  view->cycleLabel_->setTextColor(ui::Color::rgb255(118, 118, 118));
  view->addSubview(view->cycleLabel_);
  view->setClipsToBounds(true);
  view->setBackgroundColor(ui::Color::clear());
  // A weak pointer keeps the notification centre from owning the view; a strong one would stop the
  // destructor, and so the removal of the observer, from ever running.
  std::weak_ptr<CycleNoticeView> weak = view;
  foundation::NotificationCenter::defaultCenter().addObserver(
      notifications::kAddCycNoticeNotification,
      [weak](const foundation::Notification&) {
        if (auto self = weak.lock()) self->addNotice();
      },
      view.get());
  return view;
}

void CycleNoticeView::loadWithRoom(const std::optional<std::string>& roomId) {
  // A missing id and an empty one count the same: the request then carries an empty object instead
  // of a roomid.
  const bool general = !roomId || roomId->empty();
  const Json info = general ? Json::object() : Json{{"roomid", *roomId}};
  std::weak_ptr<CycleNoticeView> weak = sharedAs<CycleNoticeView>();
  FunService::sharedInstance().requestWithInfo(
      info, general ? kGeneralAction : kRoomAction, "POST",
      [weak](const ResponseModel& reply) {
        auto self = weak.lock();
        if (!self) return;
        if (reply.code() != 0) {
          self->sayFailure(reply.refusalText());
          return;
        }
        std::string text;
        // Titles "A" and "B" become "A    B    ", with the gap after the last one too. Data that
        // is not an array gives an empty text, which still replaces the previous notice.
        if (reply.data().is_array())
          for (const auto& notice : reply.data()) text += foundation::jsonString(notice, "fra_title") + "    ";
        self->noticeStr_ = text;
        self->addNotice();
      },
      [weak](const std::string& error) {
        // An error is still told by an alert when the view has gone, whereas a reply that arrives
        // too late is dropped silently.
        if (auto self = weak.lock())
          self->sayFailure(error);
        else
          AlertTool::showMessage(error);
      });
}

void CycleNoticeView::sayFailure(const std::string& sentence) {
  if (failureSink_)
    failureSink_(sentence);
  else
    AlertTool::showMessage(sentence);
}

void CycleNoticeView::addNotice() {
  // A notification can arrive before the first reply; there is no text to scroll then.
  if (!noticeStr_ || !cycleLabel_) return;
  cycleLabel_->setText(*noticeStr_);
  const double height = cycleLabel_->frame().height();
  const double width =
      std::trunc(ViewTool::widthNSString(*noticeStr_, static_cast<float>(height), cycleLabel_->font()));
  const double screenWidth = ui::Screen::mainBounds().width();
  cycleLabel_->setFrame(ui::Rect(screenWidth, cycleLabel_->frame().y(), width, height));
  // The label's left edge runs from the screen's width to minus its own width, endlessly.
  auto animation = ui::Animation::basic("position.x");
  // position.x is the layer's centre, hence the half widths. With a screen of 320 and a text of
  // 200 it runs from 420 to -100, which takes the left edge from 320 to -200.
  animation.fromValue = screenWidth + width / 2;
  animation.toValue = -width / 2;
  animation.timingFunction = "linear";
  // Time depends on the length of the text and not on the distance: 20 UTF-16 units take 4 seconds
  // on any screen width.
  animation.duration = kSecondsPerCharacter * static_cast<double>(foundation::utf16Length(*noticeStr_));
  animation.autoreverses = false;
  animation.repeatCount = 1e9f;
  // The running animation is dropped first, so the new one starts from the right edge with the new
  // width and duration.
  cycleLabel_->layer().removeAnimationForKey(kAnimationKey);
  cycleLabel_->layer().addAnimation(animation, kAnimationKey);
}

// The question about a page that stopped answering: wait for it, or end it.
#include "platform/ui/SilentPageQuestion.h"

#include "platform/foundation/LogMask.h"
#include "platform/foundation/Logger.h"
#include "platform/ui/Alert.h"
#include "platform/ui/QuestionAnswer.h"

#include <utility>

namespace ui {

namespace {

constexpr const char* kSilentTitle = "网页没有响应";
constexpr const char* kWaitTitle = "等待";
constexpr const char* kEndPageTitle = "结束网页";

}  // namespace

SilentPageQuestion::SilentPageQuestion(Page& page) : page_(page), self_(std::make_shared<SilentPageQuestion*>(this)) {}

SilentPageQuestion::~SilentPageQuestion() { forget(); }

void SilentPageQuestion::answering(bool answering) {
  if (answering) {
    forget();
    return;
  }
  if (timer_ || question_) return;
  std::weak_ptr<SilentPageQuestion*> weak = self_;
  timer_ = foundation::RunLoop::main().performAfter(kGrace, [weak] {
    auto self = weak.lock();
    if (!self) return;
    (*self)->timer_.reset();
    (*self)->ask();
  });
}

void SilentPageQuestion::ask() {
  // A page out of sight (an article under the screen on top) is asked about once it is shown.
  if (!page_.pageInSight()) {
    answering(false);
    return;
  }
  // Named as the page's own dialogs name it.
  const std::string host = page_.pageHost();
  answer_ = std::make_shared<QuestionAnswer<SilentPageQuestion>>(self_, &SilentPageQuestion::answer);
  question_ = AlertView::make(
      kSilentTitle,
      (host.empty() ? std::string("此网页") : host + " 的网页") + "没有响应。可以等待它响应，或结束此网页。", answer_,
      std::string(kWaitTitle), {kEndPageTitle});
  // Ending a page of ours ends every page sharing its process: Return waits, only a tap ends.
  question_->setDefaultButtonIndex(question_->cancelButtonIndex());
  foundation::log::info("web page does not answer; the person is asked: " +
                        foundation::maskAddressSecrets(page_.pageAddress()));
  question_->show();
}

void SilentPageQuestion::answer(AlertView& alert, int64_t index) {
  // A question taken down because the page answered again asks nothing.
  if (question_.get() != &alert) return;
  question_.reset();
  if (index == alert.cancelButtonIndex()) {
    // Waited for: asked again after another grace if it still does not answer.
    answering(false);
    return;
  }
  foundation::log::info("web page ended by the person: " + foundation::maskAddressSecrets(page_.pageAddress()));
  page_.endPage();
}

void SilentPageQuestion::forget() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  if (auto question = std::move(question_)) {
    question_.reset();
    question->dismissWithClickedButtonIndex(-1, false);
  }
}

}  // namespace ui

// The question before a form is sent again, and the engine's step it holds meanwhile.
#include "platform/ui/ResubmitQuestion.h"

#include "platform/ui/Alert.h"
#include "platform/ui/QuestionAnswer.h"

#include <utility>

namespace ui {

namespace {

constexpr const char* kResubmitTitle = "温馨提示";
constexpr const char* kResubmitText = "此网页需要重新提交表单，重新提交吗？";
constexpr const char* kResubmitButton = "重新提交";
constexpr const char* kResubmitCancel = "取消";

}  // namespace

ResubmitQuestion::ResubmitQuestion(std::function<void(uint64_t decision, bool send)> answered)
    : answered_(std::move(answered)), self_(std::make_shared<ResubmitQuestion*>(this)) {}

// A question still up when its view goes answers nothing.
ResubmitQuestion::~ResubmitQuestion() = default;

void ResubmitQuestion::ask(uint64_t decision, const WebRequest& asked, bool ofStep) {
  decision_ = decision;
  asked_ = asked;
  ofStep_ = ofStep;
  delegate_ = std::make_shared<QuestionAnswer<ResubmitQuestion>>(self_, &ResubmitQuestion::answer);
  alert_ = AlertView::make(kResubmitTitle, kResubmitText, delegate_, std::string(kResubmitCancel), {kResubmitButton});
  // Return sends nothing: only a tap sends the form again.
  alert_->setDefaultButtonIndex(alert_->cancelButtonIndex());
  alert_->show();
}

uint64_t ResubmitQuestion::takeDown() {
  if (auto alert = std::move(alert_)) {
    alert_.reset();
    alert->dismissWithClickedButtonIndex(-1, false);
  }
  return std::exchange(decision_, 0);
}

void ResubmitQuestion::answer(AlertView& alert, int64_t index) {
  // A question taken down because the person went on asks nothing.
  if (alert_.get() != &alert) return;
  alert_.reset();
  const uint64_t decision = std::exchange(decision_, 0);
  if (decision && answered_) answered_(decision, index >= 0 && index != alert.cancelButtonIndex());
}

}  // namespace ui

/*
 * Drives an SMS code button from the request through the countdown and back to ready. A code 0
 * reply starts a repeating timer, and its ticks rewrite the title and the tag that isReady reads.
 * The button is held weakly, so the count can run on without it.
 */
#include "view/user/SmsCodeCountdown.h"

#include "lib/DataCenter/ResponseModel.h"
#include "view/common/AlertTool.h"

#include <string>

void SmsCodeCountdown::attach(const std::shared_ptr<ui::Button>& button) {
  button_ = button;
  if (button) button->setTag(kReadyTag);
}

// A button that is gone counts as not ready, so requestCode then sends nothing.
bool SmsCodeCountdown::isReady() const {
  auto button = button_.lock();
  return button && button->tag() == kReadyTag;
}

void SmsCodeCountdown::start() {
  // Ends a count still running; otherwise two timers would both lower downTime_.
  stop();
  downTime_ = kSeconds;
  // Common modes: the count goes on while the user drags a list on the same screen.
  timer_ = foundation::RunLoop::main().scheduleTimer(
      1.0, true, [this](foundation::Timer&) { updateDownTime(); }, foundation::RunLoopMode::Common);
  timer_->fire();
}

// Leaves title and tag as they are; only the tick that reaches zero makes the button ready again.
void SmsCodeCountdown::stop() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void SmsCodeCountdown::updateDownTime() {
  --downTime_;
  auto button = button_.lock();
  if (downTime_ <= 0) {
    stop();
    if (!button) return;
    button->setTitle(std::string(kReadyTitle), ui::ControlStateNormal);
    button->setTitleColor(readyColor(), ui::ControlStateNormal);
    button->setTag(kReadyTag);
    return;
  }
  if (!button) return;
  // Colour and tag change on the first tick only; later ticks change just the title.
  if (button->tag() == kReadyTag) {
    button->setTitleColor(countingColor(), ui::ControlStateNormal);
    button->setTag(kCountingTag);
  }
  button->setTitle(std::to_string(downTime_) + "秒后获取", ui::ControlStateNormal);
}

void SmsCodeCountdown::requestCode(const CodeRequest& send, std::function<bool(const ResponseModel&)> refused) {
  // The tag turns to counting only at the first tick after a success, so a refusal or a failure
  // leaves the button ready for another try.
  if (!isReady()) return;
  AlertTool::showHUD(std::string());
  send(
      [alive = alive_.ref(), refused = std::move(refused)](const ResponseModel& response) {
        if (response.code() == 0) {
          AlertTool::showSuccessHUD("发送验证码成功");
          if (auto* self = alive.get()) self->start();
          return;
        }
        AlertTool::dismissHUD();
        if (refused && refused(response)) return;
        AlertTool::showMessage(response.refusalText());
      },
      [](const std::string& error) {
        AlertTool::showMessage(error);
        AlertTool::dismissHUD();
      });
}

/*
 * Presents a prepared text message and keeps a daily count of recipients in the user defaults.
 * Construction rolls the stored day over if needed and warns when the limit is already reached.
 * sendOnSender() then fills a composer from the body and recipients, which must be set before it,
 * and the composer's answer comes back to messageComposeViewController(), which updates the count
 * and closes the composer. The limit only warns; it does not stop a message.
 */
#include "view/common/MessageSendHelper.h"

#include "view/common/AlertTool.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UserDefaults.h"

#include <cmath>

std::shared_ptr<MessageSendHelper> MessageSendHelper::create() {
  // The constructor is private, out of std::make_shared's reach. The helper has to live in a
  // shared_ptr, because sendOnSender() calls shared_from_this().
  return std::shared_ptr<MessageSendHelper>(new MessageSendHelper());
}

MessageSendHelper::MessageSendHelper() {
  // Adding a day before the second remainder keeps the result within 0 to 86399 even for a
  // negative clock. At 90000 the remainder is 3600, so the day began at 86400.
  auto now = static_cast<int64_t>(std::floor(foundation::now()));
  // The counting day starts at midnight UTC.
  int64_t zeroTime = now - (((now % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay);
  foundation::log::console("now = " + std::to_string(now) + ";zerotime = " + std::to_string(zeroTime));
  auto& defaults = foundation::UserDefaults::standard();
  if (now - defaults.integerForKey(kDayStartKey) > kSecondsPerDay) {
    defaults.setInteger(kDayStartKey, zeroTime);
    defaults.setInteger(kSentCountKey, 0);
    defaults.synchronize();
  }
  if (defaults.integerForKey(kSentCountKey) >= kDailyLimit) showLimitWarning();
}

std::string MessageSendHelper::limitWarningText() {
  return "您今天已经发送超过" + std::to_string(kDailyLimit) +
         "条短信，再发送类似短信将有被运营商锁卡的风险，请酌情使用!";
}

void MessageSendHelper::showLimitWarning() { AlertTool::showMessage(limitWarningText()); }

void MessageSendHelper::sendOnSender(ui::ViewController* sender) {
  if (!device::MessageComposer::canSendText()) {
    AlertTool::showMessage("您的设备不能发送信息");
    return;
  }
  if (!sender) foundation::log::error("MessageSendHelper: no screen to present the message composer from");
  auto composer = device::MessageComposer::create();
  composer->setBody(body_);
  composer->setRecipients(recipients_);
  composer->disableUserAttachments();
  // The composer holds the helper until the user answers, so the answer is always counted.
  composer->setFinishHandler(
      [self = shared_from_this()](device::MessageComposer& c, device::MessageComposer::Result r) {
        self->messageComposeViewController(c, r);
      });
  composer->present(true);
}

void MessageSendHelper::messageComposeViewController(device::MessageComposer& composer,
                                                     device::MessageComposer::Result result) {
  if (result != device::MessageComposer::Result::Cancelled) {
    foundation::log::console("success or faild");
    auto& defaults = foundation::UserDefaults::standard();
    // Each recipient counts as one message, and any answer but Cancelled adds them: 38 stored and
    // 3 recipients make 41, which warns. The list is read now, not when the composer opened.
    int64_t count = defaults.integerForKey(kSentCountKey) + static_cast<int64_t>(recipients_.size());
    defaults.setInteger(kSentCountKey, count);
    defaults.synchronize();
    if (count >= kDailyLimit) showLimitWarning();
  }
  composer.dismiss(true);
}

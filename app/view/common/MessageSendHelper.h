#pragma once

#include "platform/device/MessageComposer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class ViewController;
}

// Sends a prepared text message to a list of recipients through the platform's message composer
// and counts, per day, the recipients reached. It presents the composer and shows alerts, so it
// lives with the screens, not in the data layer. From 40 on it warns the user: beyond that the
// mobile operator may block the SIM card. Made with create(); the composer keeps the helper alive
// until the user has answered it, so no sent message goes uncounted.
class MessageSendHelper : public std::enable_shared_from_this<MessageSendHelper> {
 public:
  static constexpr const char* kDayStartKey = "SomeDayZeorTime";
  static constexpr const char* kSentCountKey = "SentMessageNum";
  static constexpr int kDailyLimit = 40;
  static constexpr int64_t kSecondsPerDay = 86400;

  // Makes the helper: starts a new counting day when the stored one is over and warns when the
  // day's limit is already reached.
  static std::shared_ptr<MessageSendHelper> create();

  const std::vector<std::string>& recipients() const { return recipients_; }
  void setRecipients(std::vector<std::string> recipients) { recipients_ = std::move(recipients); }
  const std::string& body() const { return body_; }
  void setBody(std::string body) { body_ = std::move(body); }
  // Carried only; the limit is kDailyLimit.
  int32_t maxSendNum() const { return maxSendNum_; }

  // Presents the composer from the screen, or tells the user the device cannot send messages.
  void sendOnSender(ui::ViewController* sender);
  // The composer's answer.
  void messageComposeViewController(device::MessageComposer& composer, device::MessageComposer::Result result);

  // The warning shown when the day's count reaches the limit.
  static std::string limitWarningText();

 private:
  MessageSendHelper();
  static void showLimitWarning();

  std::vector<std::string> recipients_;
  std::string body_;
  int32_t maxSendNum_ = 0;
};

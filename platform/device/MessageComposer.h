#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace device {

// The text-message composer (a stand-in). The application fills it and presents it; the user's
// answer (sent, failed, cancelled) is played by tests or the shell through finish(), and reaches
// the finish handler once, on the main run loop. Main thread only.
class MessageComposer : public std::enable_shared_from_this<MessageComposer> {
 public:
  enum class Result : int { Cancelled = 0, Sent = 1, Failed = 2 };
  using FinishHandler = std::function<void(MessageComposer& composer, Result result)>;

  // Whether the device can send text messages (yes unless tests or the shell say otherwise).
  static bool canSendText();
  static void setCanSendTextForTesting(bool can);

  static std::shared_ptr<MessageComposer> create();

  void setBody(std::string body) { body_ = std::move(body); }
  const std::string& body() const { return body_; }
  void setRecipients(std::vector<std::string> recipients) { recipients_ = std::move(recipients); }
  const std::vector<std::string>& recipients() const { return recipients_; }
  void disableUserAttachments() { attachmentsDisabled_ = true; }
  bool userAttachmentsDisabledForTesting() const { return attachmentsDisabled_; }
  void setFinishHandler(FinishHandler handler) { onFinish_ = std::move(handler); }

  // Puts the composer on screen (it stays alive until dismissed); one composer at a time.
  void present(bool animated);
  void dismiss(bool animated);
  bool isPresented() const;
  bool wasAnimatedForTesting() const { return animated_; }

  // The other side: the composer on screen, if any.
  static std::shared_ptr<MessageComposer> presented();
  // The user sends (or the send fails, or the user cancels). False when this composer is not on
  // screen or has already finished.
  bool finish(Result result);

 private:
  MessageComposer() = default;

  std::string body_;
  std::vector<std::string> recipients_;
  bool attachmentsDisabled_ = false;
  bool animated_ = false;
  bool finished_ = false;
  FinishHandler onFinish_;
};

}  // namespace device

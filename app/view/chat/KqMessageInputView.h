#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "view/chat/KqMessageTextView.h"

#include <memory>

// Who the input bar's text box reports to: its text view delegate and keyboard delegate at once.
class KqMessageInputViewDelegate : public ui::TextViewDelegate, public KqDismissiveTextViewDelegate {};

// The input bar at the bottom of a chat screen: a one-line text box on a framed background, the
// green send button "发送" at the right end and a hairline along the top.
class KqMessageInputView : public ui::ImageView {
 public:
  static std::shared_ptr<KqMessageInputView> create(const ui::Rect& frame, unsigned style,
                                                    const std::shared_ptr<KqMessageInputViewDelegate>& delegate,
                                                    std::shared_ptr<ui::PanGestureRecognizer> panGestureRecognizer);
  explicit KqMessageInputView(const ui::Rect& frame);

  unsigned style() const { return style_; }
  KqMessageTextView* textView() const { return textView_.lock().get(); }
  std::shared_ptr<KqMessageTextView> textViewRef() const { return textView_.lock(); }
  ui::Button* sendButton() const { return sendButton_.lock().get(); }
  void setSendButton(const std::shared_ptr<ui::Button>& button);
  ui::Button* picButton() const { return picButton_.lock().get(); }
  ui::Button* audioButton() const { return audioButton_.lock().get(); }
  ui::ImageView* contentView() const { return contentView_.get(); }

  void setup();
  void configureInputBarWithStyle(unsigned style);
  void configureSendButtonWithStyle(unsigned style);
  bool resignFirstResponder() override;
  void adjustTextViewHeightBy(double change);

  static double textViewLineHeight() { return 44; }
  static double maxHeight() { return textViewLineHeight() - 6; }
  // The device is a phone.
  static double maxLines() { return 4; }

  std::string className() const override { return "KqMessageInputView"; }

 private:
  unsigned style_ = 0;
  std::weak_ptr<KqMessageTextView> textView_;
  std::weak_ptr<ui::Button> sendButton_, picButton_, audioButton_;
  std::shared_ptr<ui::ImageView> contentView_;
};

/*
 * Builds a chat input bar out of a text box, a framed background, a send button and a hairline,
 * and connects the box to its delegate and to a pan recogniser. Creation goes through the static
 * factory, which runs the configuring steps in order, since the box does not exist until the input
 * bar step has run. Box and button are held weakly, so the view tree is what keeps them alive.
 * Later height changes go through adjustTextViewHeightBy, which also sets the insets and scroll
 * position.
 */
#include "view/chat/KqMessageInputView.h"

#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "view/chat/KqMessagesView.h"

std::shared_ptr<KqMessageInputView> KqMessageInputView::create(
    const ui::Rect& frame, unsigned style, const std::shared_ptr<KqMessageInputViewDelegate>& delegate,
    std::shared_ptr<ui::PanGestureRecognizer> panGestureRecognizer) {
  auto bar = std::make_shared<KqMessageInputView>(frame);
  bar->style_ = style;
  bar->setup();
  bar->configureInputBarWithStyle(style);
  bar->configureSendButtonWithStyle(style);
  if (auto text = bar->textViewRef()) {
    text->setDelegate(delegate);
    text->setKeyboardDelegate(delegate);
    text->setDismissivePanGestureRecognizer(std::move(panGestureRecognizer));
  }
  return bar;
}

KqMessageInputView::KqMessageInputView(const ui::Rect& frame) : ui::ImageView(frame) {}

void KqMessageInputView::setup() {
  setBackgroundColor(ui::Color::rgb255(183, 218, 229));
  setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
  setOpaque(true);
  setUserInteractionEnabled(true);
}

void KqMessageInputView::configureInputBarWithStyle(unsigned) {
  // The widths come from the screen, not from the bar's frame. On a screen 320 wide the box spans
  // x 90 to 193 and its background 90 to 248, with the send button of an equally wide bar at 257
  // to 312.
  double width = ui::Screen::mainBounds().size.width;
  double line = textViewLineHeight();
  auto text = std::make_shared<KqMessageTextView>(ui::Rect());
  text->setFrame({90, 4, width - 217, line - 8});
  text->setBackgroundColor(ui::Color::clear());
  text->setShowsVerticalScrollIndicator(false);

  contentView_ = std::make_shared<ui::ImageView>(ui::Rect(90, 4, width - 162, 36));
  contentView_->setImage(kq_stretchableImageWithCapInsets(ui::Image::named("bg_input.png"), {10, 10, 10, 10}));
  contentView_->setClipsToBounds(true);
  contentView_->layer().borderWidth = 0.5;
  contentView_->layer().cornerRadius = 6;
  contentView_->layer().borderColor = ui::Color::rgb255(229, 229, 229);

  // The background goes in before the box, so that the text lies above it.
  addSubview(contentView_);
  addSubview(text);
  textView_ = text;

  auto separator = std::make_shared<ui::Label>(ui::Rect(0, 0, width, 0.5));
  separator->setBackgroundColor(ui::Color::rgb255(231, 231, 231));
  addSubview(separator);
}

void KqMessageInputView::configureSendButtonWithStyle(unsigned) {
  auto button = std::make_shared<ui::Button>(ui::Rect(frame().size.width - 63, 7, 55, 30));
  button->setTitle("发送", ui::ControlStateNormal);
  button->titleLabel().setFont(ui::Font::systemFont(15));
  button->setClipsToBounds(true);
  button->layer().cornerRadius = 6;
  button->setBackgroundColor(ui::Color::rgb255(34, 207, 91));
  button->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleTopMargin |
                              ui::AutoresizingFlexibleHeight | ui::AutoresizingFlexibleBottomMargin);
  setSendButton(button);
}

void KqMessageInputView::setSendButton(const std::shared_ptr<ui::Button>& button) {
  // The old button leaves the bar before the new one is recorded; after that the weak reference no
  // longer leads to it. Null leaves the bar without a send button.
  if (auto old = sendButton_.lock()) old->removeFromSuperview();
  if (button) addSubview(button);
  sendButton_ = button;
}

bool KqMessageInputView::resignFirstResponder() {
  // The text box holds the editing focus, so it must give it up itself. The returned value is the
  // bar's own and does not tell whether the box let go.
  if (auto text = textView_.lock()) text->resignFirstResponder();
  return ui::ImageView::resignFirstResponder();
}

void KqMessageInputView::adjustTextViewHeightBy(double change) {
  auto text = textView_.lock();
  if (!text) return;
  // The greater of two estimates counts: one from the text's length, one from its line breaks. 70
  // characters without a break give max(3, 2) = 3; two short lines give max(1, 3) = 3.
  unsigned lines = std::max(text->numberOfLinesOfText(), kq_numberOfLines(text->text()));
  ui::Rect f = text->frame();
  f.size.height += change;
  text->setFrame(f);
  // More than 5 lines are reached with four line breaks or 165 UTF-16 units.
  double inset = lines > 5 ? 4 : 0;
  text->setContentInset({inset, 0, inset, 0});
  text->setScrollEnabled(true);
  if (lines >= 3) {
    ui::Size content = text->contentSize();
    // Puts the end of the text at the box's lower edge. It needs the frame set above: content 60
    // high in a box of 36 gives an offset of 24.
    text->setContentOffset({0, content.height - text->bounds().size.height}, true);
  }
}

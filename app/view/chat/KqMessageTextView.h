#pragma once

#include "view/chat/KqDismissiveTextView.h"

#include <optional>

// The text box of the input bar: a grey hint while the text is empty, and line counting.
class KqMessageTextView : public KqDismissiveTextView {
 public:
  KqMessageTextView();
  explicit KqMessageTextView(const ui::Rect& frame);
  ~KqMessageTextView() override;

  const std::optional<std::string>& placeHolder() const { return placeHolder_; }
  void setPlaceHolder(std::optional<std::string> placeHolder);
  const ui::Color& placeHolderTextColor() const { return placeHolderTextColor_; }
  void setPlaceHolderTextColor(const ui::Color& color);
  // Where the hint is drawn, in the box's bounds; none while the hint is not shown (text present,
  // or no hint set).
  std::optional<ui::Rect> placeHolderRect() const;

  unsigned numberOfLinesOfText() const;
  static unsigned numberOfLinesForMessage(const std::string& text);
  // The device is a phone.
  static unsigned maxCharactersPerLine() { return 33; }

  // Each passes the change on and marks the box for redrawing, so the hint shows or goes at once.
  void setText(std::string text);
  void insertText(const std::string& text) override;
  void setAttributedText(std::optional<ui::AttributedString> text);
  void setContentInset(ui::EdgeInsets insets) override;
  void setFont(const ui::Font& font);
  void setTextAlignment(ui::TextAlignment alignment);

  std::string displayedText() const override;
  std::string className() const override { return "KqMessageTextView"; }

 private:
  void setup();
  std::optional<std::string> placeHolder_;
  ui::Color placeHolderTextColor_ = ui::Color::white(2.0 / 3);
};

#pragma once

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"

#include <optional>

namespace ui {

enum class TextAlignment { Left, Center, Right, Justified, Natural };
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

// A text on screen. Setting the text drops an attributed text; setting an attributed text sets
// the text to its characters. Not touchable unless told (taps reach the view behind it).
class Label : public View {
 public:
  Label() { setUserInteractionEnabled(false); }
  explicit Label(const Rect& frame) : Label() { setFrame(frame); }

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const std::optional<AttributedString>& attributedText() const { return attributed_; }
  void setAttributedText(std::optional<AttributedString> text);
  const Font& font() const { return font_; }
  void setFont(const Font& font) { font_ = font; }
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& color) { textColor_ = color; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  int numberOfLines() const { return lines_; }
  void setNumberOfLines(int n) { lines_ = n; }
  LineBreakMode lineBreakMode() const { return lineBreak_; }
  void setLineBreakMode(LineBreakMode m) { lineBreak_ = m; }
  bool adjustsFontSizeToFitWidth() const { return adjusts_; }
  void setAdjustsFontSizeToFitWidth(bool v) { adjusts_ = v; }
  double minimumScaleFactor() const { return minScale_; }
  void setMinimumScaleFactor(double v) { minScale_ = v; }
  const std::optional<Color>& shadowColor() const { return shadowColor_; }
  void setShadowColor(std::optional<Color> c) { shadowColor_ = std::move(c); }
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(Size s) { shadowOffset_ = s; }

  // The text's size in the label's font: one line, or wrapped to the given width when the label
  // has more than one line (0: any number).
  Size sizeThatFits(Size size) const override;
  std::string displayedText() const override { return text_; }
  std::string dumpDetails() const override;

 private:
  std::string text_;
  std::optional<AttributedString> attributed_;
  Font font_ = Font::systemFont(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  LineBreakMode lineBreak_ = LineBreakMode::TruncateTail;
  std::optional<Color> shadowColor_;
  Size shadowOffset_{0, -1};
  double minScale_ = 0;
  int lines_ = 1;
  bool adjusts_ = false;
};

}  // namespace ui

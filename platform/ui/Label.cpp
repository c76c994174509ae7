/*
 * Keeps a label's plain and attributed text in step and measures it for layout. Measuring reads
 * the plain characters, with the font at the start of an attributed text taking the place of the
 * label's own.
 */
#include "platform/ui/Label.h"

namespace ui {

void Label::setText(std::string text) {
  text_ = std::move(text);
  attributed_.reset();
}

void Label::setAttributedText(std::optional<AttributedString> text) {
  attributed_ = std::move(text);
  // Passing no attributed text empties the plain text too.
  text_ = attributed_ ? attributed_->string() : std::string();
}

Size Label::sizeThatFits(Size size) const {
  double spacing = attributed_ ? attributed_->lineSpacing() : 0;
  Font font = font_;
  if (attributed_)
    if (auto f = attributed_->fontAt(0)) font = *f;
  // A single line ignores the offered width.
  if (lines_ == 1) return TextMeasurer::size(text_, font);
  // Three lines of height 20 with spacing 4 allow 3 × 20 + 2 × 4 = 68.
  double maxHeight = lines_ > 0 ? lines_ * font.lineHeight() + (lines_ - 1) * spacing : 0;
  return TextMeasurer::boundingSize(text_, font, size.width, maxHeight, spacing);
}

std::string Label::dumpDetails() const {
  std::string s = " font=" + font_.description() + " color=" + textColor_.description();
  if (alignment_ == TextAlignment::Center)
    s += " centred";
  else if (alignment_ == TextAlignment::Right)
    s += " right";
  if (lines_ != 1) s += " lines=" + std::to_string(lines_);
  return s;
}

}  // namespace ui

#include "platform/ui/TextInput.h"

#include "platform/foundation/Text.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Pasteboard.h"

#include <algorithm>

namespace ui {

namespace {
// The text's characters one by one (UTF-8 sequences).
std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

// The UTF-16 offsets at which characters begin, the text's end included.
std::vector<size_t> characterStarts(const std::string& text) {
  std::vector<size_t> starts{0};
  size_t units = 0;
  for (const auto& ch : characters(text)) {
    units += ch.size() == 4 ? 2 : 1;
    starts.push_back(units);
  }
  return starts;
}

// The character start at or before an offset.
size_t snapped(const std::vector<size_t>& starts, size_t offset) {
  auto it = std::upper_bound(starts.begin(), starts.end(), offset);
  return it == starts.begin() ? 0 : *(it - 1);
}

std::string replaced(const std::string& text, TextRange range, const std::string& with) {
  return foundation::utf16Substring(text, 0, range.location) + with +
         foundation::utf16Substring(text, range.location + range.length);
}
}  // namespace

// TextInput

TextRange TextInput::selectedRange() const {
  const auto starts = characterStarts(editedText());
  const size_t end = starts.back();
  const size_t a = anchor_ == std::string::npos ? end : snapped(starts, std::min(anchor_, end));
  const size_t c = caret_ == std::string::npos ? end : snapped(starts, std::min(caret_, end));
  return {std::min(a, c), a > c ? a - c : c - a};
}

void TextInput::setSelectedRange(TextRange range) {
  anchor_ = range.location;
  caret_ = range.location + range.length;
  ++changes_;
}

std::string TextInput::selectedText() const {
  const TextRange range = selectedRange();
  return foundation::utf16Substring(editedText(), range.location, range.length);
}

void TextInput::selectAll() { setSelectedRange({0, foundation::utf16Length(editedText())}); }

void TextInput::placeCaret(size_t offset, bool extend) {
  if (!extend)
    anchor_ = offset;
  else if (anchor_ == std::string::npos)
    anchor_ = selectedRange().location;
  caret_ = offset;
  ++changes_;
}

size_t TextInput::movedPlace(size_t from, CaretMove move) const {
  const std::string& text = editedText();
  const auto starts = characterStarts(text);
  // The UTF-16 offsets of the line breaks, to find where lines begin and end.
  std::vector<size_t> breaks;
  {
    const auto chars = characters(text);
    for (size_t i = 0; i < chars.size(); ++i)
      if (chars[i] == "\n") breaks.push_back(starts[i]);
  }
  auto lineStart = [&](size_t at) {
    auto it = std::lower_bound(breaks.begin(), breaks.end(), at);
    return it == breaks.begin() ? size_t(0) : *(it - 1) + 1;
  };
  auto lineEnd = [&](size_t at) {
    auto it = std::lower_bound(breaks.begin(), breaks.end(), at);
    return it == breaks.end() ? starts.back() : *it;
  };
  switch (move) {
    case CaretMove::Left: {
      auto it = std::lower_bound(starts.begin(), starts.end(), from);
      return it == starts.begin() ? 0 : *(it - 1);
    }
    case CaretMove::Right: {
      auto it = std::upper_bound(starts.begin(), starts.end(), from);
      return it == starts.end() ? starts.back() : *it;
    }
    case CaretMove::LineStart: return lineStart(from);
    case CaretMove::LineEnd: return lineEnd(from);
    case CaretMove::Up:
    case CaretMove::Down: {
      // The same column on the line above or below (lines as the text breaks them); past the first
      // or the last line, the text's start or end.
      const size_t start = lineStart(from), column = from - start;
      if (move == CaretMove::Up) {
        if (start == 0) return 0;
        const size_t above = lineStart(start - 1);
        return snapped(starts, std::min(above + column, start - 1));
      }
      const size_t end = lineEnd(from);
      if (end >= starts.back()) return starts.back();
      return snapped(starts, std::min(end + 1 + column, lineEnd(end + 1)));
    }
  }
  return from;
}

void TextInput::moveCaret(CaretMove move, bool extend) {
  const TextRange range = selectedRange();
  if (!extend && range.length > 0 && (move == CaretMove::Left || move == CaretMove::Right)) {
    placeCaret(move == CaretMove::Left ? range.location : range.location + range.length);
    return;
  }
  const size_t end = foundation::utf16Length(editedText());
  const size_t caret = caret_ == std::string::npos ? end : std::min(caret_, end);
  if (extend && anchor_ == std::string::npos) anchor_ = caret;
  placeCaret(movedPlace(caret, move), extend);
}

bool TextInput::replaceSelection(const std::string& text) {
  const TextRange range = selectedRange();
  if (!replaceText(range, text)) return false;
  placeCaret(range.location + foundation::utf16Length(text));
  return true;
}

void TextInput::insertText(const std::string& text) {
  // A commit ends the composition it came from.
  if (!marked_.empty()) unmarkText();
  for (const auto& ch : characters(text)) replaceSelection(ch);
}

void TextInput::deleteBackward() {
  TextRange range = selectedRange();
  if (range.length == 0) {
    if (range.location == 0) return;
    const size_t before = movedPlace(range.location, CaretMove::Left);
    range = {before, range.location - before};
  }
  if (replaceText(range, "")) placeCaret(range.location);
}

void TextInput::deleteForward() {
  TextRange range = selectedRange();
  if (range.length == 0) {
    const size_t after = movedPlace(range.location, CaretMove::Right);
    if (after == range.location) return;
    range.length = after - range.location;
  }
  if (replaceText(range, "")) placeCaret(range.location);
}

bool TextInput::copy() {
  if (secure_ || selectedRange().length == 0) return false;
  Pasteboard::generalPasteboard().setString(selectedText());
  return true;
}

bool TextInput::cut() {
  if (!copy()) return false;
  return replaceSelection("");
}

bool TextInput::paste() {
  const std::string text = Pasteboard::generalPasteboard().string();
  if (text.empty()) return false;
  // One change, as a phone pastes: the delegate sees the whole text.
  return replaceSelection(text);
}

void TextInput::setMarkedText(std::string text, size_t cursor) {
  marked_ = std::move(text);
  markedCursor_ = std::min(cursor, foundation::utf16Length(marked_));
  ++changes_;
}

void TextInput::unmarkText() {
  marked_.clear();
  markedCursor_ = 0;
  ++changes_;
}

void TextInput::textWasSet() {
  anchor_ = caret_ = std::string::npos;
  marked_.clear();
  markedCursor_ = 0;
  ++changes_;
}

// TextField

bool TextField::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  auto d = delegate();
  if (d && !d->textFieldShouldBeginEditing(*this)) return false;
  if (!Control::becomeFirstResponder()) return false;
  Keyboard::shared().inputBecameFirstResponder(this);
  if (d) d->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(ControlEventEditingDidBegin);
  return true;
}

bool TextField::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  auto d = delegate();
  if (d && !d->textFieldShouldEndEditing(*this)) return false;
  if (!Control::resignFirstResponder()) return false;
  Keyboard::shared().inputResignedFirstResponder(this);
  if (d) d->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(ControlEventEditingDidEnd);
  return true;
}

bool TextField::replaceText(TextRange range, const std::string& text) {
  if (auto d = delegate(); d && !d->textFieldShouldChangeCharactersInRange(*this, range, text)) return false;
  text_ = replaced(text_, range, text);
  sendActionsForControlEvents(ControlEventEditingChanged);
  return true;
}

void TextField::pressReturn() {
  if (auto d = delegate(); d && !d->textFieldShouldReturn(*this)) return;
  sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
}

std::string TextField::dumpDetails() const {
  std::string s;
  if (text_.empty() && !placeholder_.empty()) s += " placeholder";
  if (isFirstResponder()) s += " editing";
  return s + Control::dumpDetails();
}

// TextView

void TextView::setText(std::string text) {
  text_ = std::move(text);
  attributed_.reset();
  textWasSet();
  changed("text");
}

void TextView::setAttributedText(std::optional<AttributedString> text) {
  attributed_ = std::move(text);
  text_ = attributed_ ? attributed_->string() : std::string();
  textWasSet();
  changed("text");
}

void TextView::setFont(const Font& f) {
  font_ = f;
  changed("font");
}

void TextView::setTextColor(const Color& c) {
  textColor_ = c;
  changed("textColor");
}

void TextView::addPropertyObserver(const void* owner, std::function<void(const std::string&)> observer) {
  observers_.emplace_back(owner, std::move(observer));
}

void TextView::removePropertyObservers(const void* owner) {
  std::erase_if(observers_, [&](auto& e) { return e.first == owner; });
}

void TextView::changed(const std::string& key) {
  auto copy = observers_;
  for (auto& [owner, fn] : copy) fn(key);
}

bool TextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  auto d = delegate();
  if (d && !d->textViewShouldBeginEditing(*this)) return false;
  if (!View::becomeFirstResponder()) return false;
  Keyboard::shared().inputBecameFirstResponder(this);
  if (d) d->textViewDidBeginEditing(*this);
  return true;
}

bool TextView::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  if (!View::resignFirstResponder()) return false;
  Keyboard::shared().inputResignedFirstResponder(this);
  if (auto d = delegate()) d->textViewDidEndEditing(*this);
  return true;
}

bool TextView::replaceText(TextRange range, const std::string& text) {
  if (auto d = delegate(); d && !d->textViewShouldChangeTextInRange(*this, range, text)) return false;
  text_ = replaced(text_, range, text);
  if (attributed_) attributed_ = AttributedString(text_);
  changed("text");
  if (auto d = delegate()) d->textViewDidChange(*this);
  return true;
}

Size TextView::sizeThatFits(Size size) const {
  Font font = font_;
  double spacing = 0;
  if (attributed_) {
    if (auto f = attributed_->fontAt(0)) font = *f;
    spacing = attributed_->lineSpacing();
  }
  double width = size.width - inset_.left - inset_.right - 2 * kLineFragmentPadding;
  Size text = text_.empty() ? Size{0, font.lineHeight()}
                            : TextMeasurer::boundingSize(text_, font, width > 0 ? width : 0, 0, spacing);
  return {size.width, text.height + inset_.top + inset_.bottom};
}

void TextView::touchesEnded(const std::vector<Touch*>& touches, const Event& event) {
  if (editable_)
    becomeFirstResponder();
  else
    View::touchesEnded(touches, event);
}

}  // namespace ui

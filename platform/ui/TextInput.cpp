#include "platform/ui/TextInput.h"

#include "platform/foundation/Text.h"
#include "platform/ui/Keyboard.h"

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

std::string dropLastCharacter(const std::string& text) {
  size_t len = foundation::utf16Length(text);
  if (len == 0) return text;
  std::string shorter = foundation::utf16Substring(text, 0, len - 1);
  // A surrogate pair counts two units; drop the whole character.
  if (foundation::utf16Length(shorter) == len - 1) return shorter;
  return foundation::utf16Substring(text, 0, len - 2);
}
}  // namespace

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

void TextField::insertText(const std::string& text) {
  for (const auto& ch : characters(text)) {
    TextRange range{foundation::utf16Length(text_), 0};
    if (auto d = delegate(); d && !d->textFieldShouldChangeCharactersInRange(*this, range, ch)) continue;
    text_ += ch;
    sendActionsForControlEvents(ControlEventEditingChanged);
  }
}

void TextField::deleteBackward() {
  if (text_.empty()) return;
  size_t len = foundation::utf16Length(text_);
  std::string shorter = dropLastCharacter(text_);
  TextRange range{foundation::utf16Length(shorter), len - foundation::utf16Length(shorter)};
  if (auto d = delegate(); d && !d->textFieldShouldChangeCharactersInRange(*this, range, "")) return;
  text_ = shorter;
  sendActionsForControlEvents(ControlEventEditingChanged);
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
  changed("text");
}

void TextView::setAttributedText(std::optional<AttributedString> text) {
  attributed_ = std::move(text);
  text_ = attributed_ ? attributed_->string() : std::string();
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

void TextView::insertText(const std::string& text) {
  for (const auto& ch : characters(text)) {
    TextRange range{foundation::utf16Length(text_), 0};
    if (auto d = delegate(); d && !d->textViewShouldChangeTextInRange(*this, range, ch)) continue;
    text_ += ch;
    if (attributed_) attributed_ = AttributedString(text_);
    changed("text");
    if (auto d = delegate()) d->textViewDidChange(*this);
  }
}

void TextView::deleteBackward() {
  if (text_.empty()) return;
  size_t len = foundation::utf16Length(text_);
  std::string shorter = dropLastCharacter(text_);
  TextRange range{foundation::utf16Length(shorter), len - foundation::utf16Length(shorter)};
  if (auto d = delegate(); d && !d->textViewShouldChangeTextInRange(*this, range, "")) return;
  text_ = shorter;
  changed("text");
  if (auto d = delegate()) d->textViewDidChange(*this);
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

/*
 * Edits UTF-8 text by UTF-16 offsets for both text inputs: caret moves, selection, typing,
 * deleting, the clipboard and undo. What a person types, deletes or pastes passes through edit(),
 * which takes a snapshot and calls the input's own replaceText(), where the delegate may refuse; a
 * refusal leaves text, caret and history as they were. edit() does not move the caret, so its
 * callers place it afterwards. Stored offsets may be stale or fall inside a character, and are
 * clamped and snapped when read.
 */
#include "platform/ui/TextInput.h"

#include "platform/foundation/Text.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Pasteboard.h"

#include <algorithm>
#include <cctype>

namespace ui {

namespace {
// The text's characters one by one (UTF-8 sequences).
std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The first byte gives the length: 0xE4 >> 4 is 14, so three bytes. A byte that cannot begin a
    // sequence counts as a character of its own, so the loop moves on even through malformed text.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

// The UTF-16 offsets at which characters begin, the text's end included.
std::vector<size_t> characterStarts(const std::string& text) {
  // There is one entry more than there are characters: starts[i] is where character i begins and
  // starts.back() is the text's length. A four-byte character takes two units, so "a😀b" gives 0,
  // 1, 3, 4 and an empty text gives just 0.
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
  // With starts 0, 1, 3, 4 an offset of 2 lies inside the emoji and goes back to 1; an offset past
  // the end gives 4.
  auto it = std::upper_bound(starts.begin(), starts.end(), offset);
  return it == starts.begin() ? 0 : *(it - 1);
}

// What a character is for word moves: spaces and punctuation lie between words, and a word is a
// run of one script.
enum class CharClass { Space, Mark, Latin, Han, Other };
CharClass classOf(const std::string& ch) {
  const std::u32string code = foundation::toUtf32(ch);
  const char32_t c = code.empty() ? 0 : code[0];
  if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x3000 || c == 0xA0) return CharClass::Space;
  // isalnum sees ASCII codes alone here, as larger values may be outside the range it accepts.
  if (c < 0x80) return (std::isalnum(static_cast<int>(c)) || c == '_') ? CharClass::Latin : CharClass::Mark;
  // CJK and general punctuation, full-width forms' punctuation.
  if ((c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFF0F) ||
      (c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65))
    return CharClass::Mark;
  if ((c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF))
    return CharClass::Han;
  // Accented letters join the ASCII ones, so "café" is one word. What is left, kana and Hangul
  // among it, shares the class Other.
  if (c < 0x250) return CharClass::Latin;
  return CharClass::Other;
}
bool isWord(CharClass c) { return c != CharClass::Space && c != CharClass::Mark; }

// Each step keeps a copy of the whole text, so this bounds memory as well as the number of steps.
constexpr size_t kMostUndoSteps = 100;

std::string replaced(const std::string& text, TextRange range, const std::string& with) {
  return foundation::utf16Substring(text, 0, range.location) + with +
         foundation::utf16Substring(text, range.location + range.length);
}
}  // namespace

// TextInput

TextRange TextInput::selectedRange() const {
  // The result is in order whichever end moves, so the direction is lost here; caretOffset() tells
  // it. In "a😀b" an anchor of 4 and a caret of 2 give location 1, length 3.
  const auto starts = characterStarts(editedText());
  const size_t end = starts.back();
  const size_t a = anchor_ == std::string::npos ? end : snapped(starts, std::min(anchor_, end));
  const size_t c = caret_ == std::string::npos ? end : snapped(starts, std::min(caret_, end));
  return {std::min(a, c), a > c ? a - c : c - a};
}

void TextInput::setSelectedRange(TextRange range) {
  // The caret takes the range's far end, so extending the selection afterwards moves that end.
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
  // Without extend both ends meet and the selection is empty. With it, an anchor still standing
  // for the text's end becomes a plain number before the caret leaves.
  if (!extend)
    anchor_ = offset;
  else if (anchor_ == std::string::npos)
    anchor_ = selectedRange().location;
  caret_ = offset;
  ++changes_;
}

// Changes nothing, so caret moves, deletions and line selection can share it. `from` must not be
// past the text's end, because the word moves index characters by it; callers clamp it first. A
// move that has nowhere to go returns the place it started from, which the delete methods then see
// as an empty range.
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
  // An offset on a line break belongs to the line that the break ends. In "ab\ncd" the break is at
  // 2: the line of offset 2 runs from 0 to 2, and that of offset 3 from 3 to 5.
  auto lineStart = [&](size_t at) {
    auto it = std::lower_bound(breaks.begin(), breaks.end(), at);
    return it == breaks.begin() ? size_t(0) : *(it - 1) + 1;
  };
  auto lineEnd = [&](size_t at) {
    auto it = std::lower_bound(breaks.begin(), breaks.end(), at);
    return it == breaks.end() ? starts.back() : *it;
  };
  switch (move) {
    case CaretMove::WordLeft:
    case CaretMove::WordRight: {
      const auto chars = characters(text);
      // The index of the character that begins at or after `from`.
      size_t i = size_t(std::lower_bound(starts.begin(), starts.end(), from) - starts.begin());
      // First the separators are passed, then one run of a single class. In "ab, 中文" WordLeft goes
      // from 6 to 4 and then to 0; WordRight goes from 0 to 2 and then to 6.
      if (move == CaretMove::WordLeft) {
        while (i > 0 && !isWord(classOf(chars[i - 1]))) --i;
        if (i > 0) {
          const CharClass word = classOf(chars[i - 1]);
          while (i > 0 && classOf(chars[i - 1]) == word) --i;
        }
      } else {
        while (i < chars.size() && !isWord(classOf(chars[i]))) ++i;
        if (i < chars.size()) {
          const CharClass word = classOf(chars[i]);
          while (i < chars.size() && classOf(chars[i]) == word) ++i;
        }
      }
      return starts[std::min(i, starts.size() - 1)];
    }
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
      // start - 1 is the break ending the line above, and the column is capped there. In
      // "abc\nd\nefgh" Up from 9 (column 3) gives 5, the end of "d". The column is measured afresh
      // at each move, so the next Up starts from column 1. Snapping is needed because the same
      // column may fall inside a character of the other line.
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
  // The move starts from the selection's moving end: with the anchor at 2 and the caret at 5,
  // extending Left selects 2 to 4.
  const size_t end = foundation::utf16Length(editedText());
  const size_t caret = caret_ == std::string::npos ? end : std::min(caret_, end);
  if (extend && anchor_ == std::string::npos) anchor_ = caret;
  placeCaret(movedPlace(caret, move), extend);
}

size_t TextInput::caretOffset() const {
  const auto starts = characterStarts(editedText());
  return caret_ == std::string::npos ? starts.back() : snapped(starts, std::min(caret_, starts.back()));
}

void TextInput::selectWordAt(size_t offset) {
  const std::string& text = editedText();
  const auto chars = characters(text);
  const auto starts = characterStarts(text);
  // With no characters, chars.size() - 1 below would wrap round to a huge index.
  if (chars.empty()) return placeCaret(0);
  // The character the offset lies on (past the end: the last one).
  size_t i = size_t(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin());
  // In "ab cd" offset 1 lies on "b" and selects 0 to 2; offset 5 is past the end, takes "d" and
  // selects 3 to 5.
  i = std::min(i == 0 ? 0 : i - 1, chars.size() - 1);
  // A line break is classed as a space, so a selected run of spaces may cross lines.
  const CharClass kind = classOf(chars[i]);
  size_t from = i, to = i + 1;
  // A mark is a word of its own; a run of spaces, or of one script, is one.
  if (kind != CharClass::Mark) {
    while (from > 0 && classOf(chars[from - 1]) == kind) --from;
    while (to < chars.size() && classOf(chars[to]) == kind) ++to;
  }
  setSelectedRange({starts[from], starts[to] - starts[from]});
}

void TextInput::selectLineAt(size_t offset) {
  const std::string& text = editedText();
  const size_t end = foundation::utf16Length(text);
  offset = std::min(offset, end);
  // The selection stops before the line's break, so replacing it does not join the line to the
  // next one.
  const size_t start = movedPlace(offset, CaretMove::LineStart);
  setSelectedRange({start, movedPlace(offset, CaretMove::LineEnd) - start});
}

TextInput::Snapshot TextInput::snapshot() const {
  // The anchor is whichever end of the range the caret is not on: range 2 to 5 with the caret at 2
  // gives anchor 5. Both are stored as numbers, never as npos, so they hold for the text saved
  // with them.
  const TextRange range = selectedRange();
  const size_t caret = caretOffset();
  return {editedText(), caret == range.location ? range.location + range.length : range.location, caret};
}

void TextInput::restore(const Snapshot& to) {
  // This goes to replaceText() directly, as edit() would clear the redo steps and record a new
  // undo step. The delegate sees the whole text replaced.
  if (!replaceText({0, foundation::utf16Length(editedText())}, to.text)) return;
  anchor_ = to.anchor;
  caret_ = to.caret;
  ++changes_;
}

bool TextInput::edit(TextRange range, const std::string& text, EditKind kind) {
  const TextRange selected = selectedRange();
  // A run of typing is one step: it goes on from where the last character went, and a word's end
  // (a space or a mark after a word) begins the next step.
  const bool endsWord = kind == EditKind::Typing && !isWord(classOf(text));
  // Typing "hi yo" makes two steps, "hi" and " yo": the space begins the second, and "y" and "o"
  // join it. Typing anywhere but at typingEnd_, or over a selection, begins a new step.
  const bool goesOn = kind == EditKind::Typing && typingEnd_ && *typingEnd_ == range.location && selected.length == 0 &&
                      range.length == 0 && !endsWord;
  // Taken before the text changes, but recorded only once the delegate has agreed, so a refused
  // edit leaves no empty step.
  Snapshot before = snapshot();
  if (!replaceText(range, text)) return false;
  if (!goesOn) {
    undo_.push_back(std::move(before));
    if (undo_.size() > kMostUndoSteps) undo_.erase(undo_.begin());
  }
  // The redo steps lead on from a text this edit has replaced.
  redo_.clear();
  typingEnd_.reset();
  if (kind == EditKind::Typing) typingEnd_ = range.location + foundation::utf16Length(text);
  return true;
}

bool TextInput::undo() {
  if (!marked_.empty()) unmarkText();
  if (undo_.empty()) return false;
  Snapshot now = snapshot();
  // Copied and removed before restore(), which runs the delegate's code: a setText() from there
  // empties both histories.
  const Snapshot back = undo_.back();
  undo_.pop_back();
  restore(back);
  redo_.push_back(std::move(now));
  // Otherwise the next character typed could pass for part of an earlier run and get no undo step
  // of its own.
  typingEnd_.reset();
  return true;
}

bool TextInput::redo() {
  if (!marked_.empty()) unmarkText();
  if (redo_.empty()) return false;
  Snapshot now = snapshot();
  const Snapshot again = redo_.back();
  redo_.pop_back();
  restore(again);
  undo_.push_back(std::move(now));
  typingEnd_.reset();
  return true;
}

bool TextInput::replaceSelection(const std::string& text) {
  const TextRange range = selectedRange();
  // A single character counts as typing, even when pasted; an empty text (a cut) or a longer one
  // is a step by itself.
  if (!edit(range, text, characters(text).size() == 1 ? EditKind::Typing : EditKind::Other)) return false;
  placeCaret(range.location + foundation::utf16Length(text));
  return true;
}

void TextInput::insertText(const std::string& text) {
  // A commit ends the composition it came from.
  if (!marked_.empty()) unmarkText();
  // A refused character is skipped and the rest still go in: if the delegate refuses digits, "a1b"
  // inserts "ab".
  for (const auto& ch : characters(text)) replaceSelection(ch);
}

bool TextInput::deleteRange(TextRange range) {
  // An empty range returns before the delegate is asked, so Delete at the text's end does nothing.
  if (range.length == 0 || !edit(range, "", EditKind::Other)) return false;
  placeCaret(range.location);
  return true;
}

void TextInput::deleteBackward() {
  TextRange range = selectedRange();
  if (range.length == 0) {
    if (range.location == 0) return;
    // The range covers a whole character: after "a😀" the caret is at 3 and units 1 to 3 go.
    const size_t before = movedPlace(range.location, CaretMove::Left);
    range = {before, range.location - before};
  }
  deleteRange(range);
}

void TextInput::deleteForward() {
  TextRange range = selectedRange();
  if (range.length == 0) {
    const size_t after = movedPlace(range.location, CaretMove::Right);
    range.length = after - range.location;
  }
  deleteRange(range);
}

void TextInput::deleteWordBackward() {
  TextRange range = selectedRange();
  if (range.length == 0) {
    // Separators before the caret go with the word: "ab cd, " becomes "ab ".
    const size_t before = movedPlace(range.location, CaretMove::WordLeft);
    range = {before, range.location - before};
  }
  deleteRange(range);
}

void TextInput::deleteWordForward() {
  TextRange range = selectedRange();
  if (range.length == 0) range.length = movedPlace(range.location, CaretMove::WordRight) - range.location;
  deleteRange(range);
}

bool TextInput::copy() {
  if (secure_ || selectedRange().length == 0) return false;
  Pasteboard::generalPasteboard().setString(selectedText());
  return true;
}

bool TextInput::cut() {
  // A secure entry stops here too, as copy() fails. If the delegate refuses the removal, the text
  // is already on the pasteboard though the result is false.
  if (!copy()) return false;
  return replaceSelection("");
}

bool TextInput::paste() {
  const std::string text = Pasteboard::generalPasteboard().string();
  // An empty pasteboard must not reach replaceSelection(), which would delete the selection.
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
  // npos is resolved to the text's length when read. The history goes because its snapshots and
  // offsets belong to the earlier text.
  anchor_ = caret_ = std::string::npos;
  undo_.clear();
  redo_.clear();
  typingEnd_.reset();
  marked_.clear();
  markedCursor_ = 0;
  ++changes_;
}

// TextField

bool TextField::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  // The delegate is asked before anything changes, and the base class may still refuse. The
  // keyboard is told before the delegate and the targets hear that editing began.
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
  // Undo and redo come through here as well, so they too can be refused and send EditingChanged;
  // setText() does neither.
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
  // A kept attributed text would no longer match text_. Observers are told last, so they read the
  // new text and caret.
  attributed_.reset();
  textWasSet();
  changed("text");
}

void TextView::setAttributedText(std::optional<AttributedString> text) {
  attributed_ = std::move(text);
  // Editing and measuring work on text_, so it mirrors the attributed string; no attributed text
  // means an empty one.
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
  // The owner is only a key for removal and is never dereferenced; one owner may add several
  // observers, which are removed together.
  observers_.emplace_back(owner, std::move(observer));
}

void TextView::removePropertyObservers(const void* owner) {
  std::erase_if(observers_, [&](auto& e) { return e.first == owner; });
}

void TextView::changed(const std::string& key) {
  // Observers may add or remove observers while they run, which would upset a loop over the list
  // itself. One removed during the round is still called in it.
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
  // Rebuilt from the plain text alone so that both hold the same characters; the old attributes
  // are not carried over.
  if (attributed_) attributed_ = AttributedString(text_);
  changed("text");
  // Fetched again because observers have just run and may have replaced the delegate.
  if (auto d = delegate()) d->textViewDidChange(*this);
  return true;
}

Size TextView::sizeThatFits(Size size) const {
  Font font = font_;
  double spacing = 0;
  if (attributed_) {
    // The first character's font stands for the whole text in the measurement.
    if (auto f = attributed_->fontAt(0)) font = *f;
    spacing = attributed_->lineSpacing();
  }
  // A width of 320 with no side insets leaves 310 for the text. A width too small for the padding
  // is passed on as 0, not as a negative number.
  double width = size.width - inset_.left - inset_.right - 2 * kLineFragmentPadding;
  // An empty text still takes one line's height.
  Size text = text_.empty() ? Size{0, font.lineHeight()}
                            : TextMeasurer::boundingSize(text_, font, width > 0 ? width : 0, 0, spacing);
  return {size.width, text.height + inset_.top + inset_.bottom};
}

void TextView::touchesEnded(const std::vector<Touch*>& touches, const Event& event) {
  // A touch on an editable view starts editing and is not passed on to the base class.
  if (editable_)
    becomeFirstResponder();
  else
    View::touchesEnded(touches, event);
}

}  // namespace ui

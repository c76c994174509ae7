#pragma once

#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace ui {

class TextField;
class TextView;

// Text inputs raise and lower the keyboard (Keyboard.h) as they become and stop being first
// responder.

// The desktop's editing keys for the field being edited, whether one of ours or a web page's: the
// caret moves by characters, words and lines, Delete deletes forwards, the word keys delete a word,
// undo and redo, Tab goes to the next field, and the clipboard's keys act on the selection.
enum class EditKey {
  Left,
  Right,
  Up,
  Down,
  Home,
  End,
  Delete,
  Tab,
  SelectAll,
  Copy,
  Cut,
  Paste,
  WordLeft,
  WordRight,
  DeleteWordBackward,
  DeleteWordForward,
  Undo,
  Redo
};

// A text range in UTF-16 units.
struct TextRange {
  size_t location = 0, length = 0;
};

class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
  virtual void textFieldDidBeginEditing(TextField&) {}
  virtual bool textFieldShouldEndEditing(TextField&) { return true; }
  virtual void textFieldDidEndEditing(TextField&) {}
  virtual bool textFieldShouldChangeCharactersInRange(TextField&, TextRange, const std::string&) { return true; }
  virtual bool textFieldShouldReturn(TextField&) { return true; }
};

// The keyboard's input: what a text field or text view does when the user types. Typing goes
// through the delegate's should-change answer one character at a time, as a keyboard does.
//
// Text goes where the caret is, replacing the selection; the caret and the selection count UTF-16
// units, as the delegates' ranges do, and never fall inside a character. A text set from outside
// puts the caret at its end. What the input method composes (marked text) is shown at the caret
// until it is committed (insertText) or dropped; the text itself holds it only once committed.
class TextInput {
 public:
  virtual ~TextInput() = default;
  virtual void insertText(const std::string& text);
  virtual void deleteBackward();
  // The character after the caret, or the selection.
  void deleteForward();
  // The word before the caret (up to where Ctrl+Left goes) or after it (up to where Ctrl+Right
  // goes), or the selection.
  void deleteWordBackward();
  void deleteWordForward();
  // Undo and redo what the person typed or deleted here: a run of typing is one step, broken where
  // a word ends or the caret was moved. A text set from outside starts the history anew. False when
  // there was nothing to undo or redo.
  bool undo();
  bool redo();
  // The return key.
  virtual void pressReturn() = 0;
  const std::shared_ptr<View>& inputAccessoryView() const { return accessory_; }
  void setInputAccessoryView(std::shared_ptr<View> v) { accessory_ = std::move(v); }
  void setKeyboardType(int t) { keyboardType_ = t; }
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool s) { secure_ = s; }

  // The text as it is edited.
  virtual const std::string& editedText() const = 0;

  // The selection; an empty range is the caret. Both ends stay inside the text.
  TextRange selectedRange() const;
  void setSelectedRange(TextRange range);
  std::string selectedText() const;
  void selectAll();
  // WordLeft goes to the start of the word before the caret, WordRight to the end of the word after
  // it; a word is a run of letters and digits of one script (a run of Han characters is one word),
  // and spaces and punctuation lie between words.
  enum class CaretMove { Left, Right, LineStart, LineEnd, Up, Down, WordLeft, WordRight };
  // Moves the caret; with `extend`, the selection's moving end (the other end stays). Without it a
  // selection collapses towards the move (Left to its start, Right to its end).
  void moveCaret(CaretMove move, bool extend);
  // The place `offset` (UTF-16 units) as a click puts it; with `extend` the selection reaches it.
  void placeCaret(size_t offset, bool extend = false);
  // The selection's moving end: where the caret is drawn and kept in sight.
  size_t caretOffset() const;
  // A double click selects the word at an offset (or the spaces or the mark there), a triple click
  // the line.
  void selectWordAt(size_t offset);
  void selectLineAt(size_t offset);

  // The general pasteboard: copy and cut take the selection (a secure entry gives nothing away),
  // paste replaces it. False when there was nothing to do.
  bool copy();
  bool cut();
  bool paste();

  // The input method's composition, shown at the caret; `cursor` counts UTF-16 units into it.
  const std::string& markedText() const { return marked_; }
  size_t markedCursor() const { return markedCursor_; }
  void setMarkedText(std::string text, size_t cursor);
  void unmarkText();

  // Counts every change of the text, the caret, the selection or the marked text: a caret blinks
  // from its last change, and a picture of the field is stale when it moved.
  uint64_t editingChanges() const { return changes_; }

 protected:
  // Replaces a range with a text when the delegate agrees (and tells whom the change concerns);
  // false when refused.
  virtual bool replaceText(TextRange range, const std::string& text) = 0;
  // A text set from outside: the caret goes to its end.
  void textWasSet();
  // The caret or text moved where the input holds neither itself (a page's own field).
  void editingChanged() { ++changes_; }

 private:
  // The place of the caret in the text after a move (UTF-16 units).
  size_t movedPlace(size_t from, CaretMove move) const;
  bool replaceSelection(const std::string& text);
  // Every edit a person makes goes through here, to be undone.
  enum class EditKind { Typing, Other };
  bool edit(TextRange range, const std::string& text, EditKind kind);
  struct Snapshot {
    std::string text;
    size_t anchor, caret;
  };
  Snapshot snapshot() const;
  void restore(const Snapshot& to);
  bool deleteRange(TextRange range);

  std::shared_ptr<View> accessory_;
  int keyboardType_ = 0;
  bool secure_ = false;
  // The selection's fixed end and the caret's (moving) end; npos: the end of the text.
  size_t anchor_ = std::string::npos, caret_ = std::string::npos;
  std::string marked_;
  size_t markedCursor_ = 0;
  uint64_t changes_ = 0;
  std::vector<Snapshot> undo_, redo_;
  // Where the last typing left the caret, while a run of typing may still grow its undo step.
  std::optional<size_t> typingEnd_;
};

class TextField : public Control, public TextInput {
 public:
  TextField() = default;
  explicit TextField(const Rect& frame) { setFrame(frame); }

  const std::string& text() const { return text_; }
  void setText(std::string text) {
    text_ = std::move(text);
    textWasSet();
  }
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string p) { placeholder_ = std::move(p); }
  const Font& font() const { return font_; }
  void setFont(const Font& f) { font_ = f; }
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& c) { textColor_ = c; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  int borderStyle() const { return borderStyle_; }
  void setBorderStyle(int s) { borderStyle_ = s; }
  void setDelegate(const std::shared_ptr<TextFieldDelegate>& d) { delegate_ = d; }
  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
  bool isEditing() const { return isFirstResponder(); }

  bool canBecomeFirstResponder() const override { return isEnabled(); }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void pressReturn() override;
  const std::string& editedText() const override { return text_; }

  // A password shows as dots, one a character, in a screen reading as on the screen.
  std::string displayedText() const override {
    if (text_.empty()) return placeholder_;
    if (!isSecureTextEntry()) return text_;
    std::string dots;
    for (unsigned char c : text_)
      if ((c & 0xC0) != 0x80) dots += "\u2022";
    return dots;
  }
  std::string dumpDetails() const override;

 protected:
  void touchUpInside(const Event& event) override { becomeFirstResponder(); }
  bool replaceText(TextRange range, const std::string& text) override;

 private:
  std::string text_, placeholder_;
  Font font_ = Font::systemFont(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  std::weak_ptr<TextFieldDelegate> delegate_;
  int borderStyle_ = 0;
};

class TextViewDelegate {
 public:
  virtual ~TextViewDelegate() = default;
  virtual bool textViewShouldBeginEditing(TextView&) { return true; }
  virtual void textViewDidBeginEditing(TextView&) {}
  virtual void textViewDidEndEditing(TextView&) {}
  virtual bool textViewShouldChangeTextInRange(TextView&, TextRange, const std::string&) { return true; }
  virtual void textViewDidChange(TextView&) {}
};

// Multi-line text, editable or not. The fitting height follows the text model: the text wrapped
// to the width less the container insets and a 5 pt line-fragment padding on each side.
class TextView : public View, public TextInput {
 public:
  static constexpr double kLineFragmentPadding = 5;

  TextView() = default;
  explicit TextView(const Rect& frame) { setFrame(frame); }

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const std::optional<AttributedString>& attributedText() const { return attributed_; }
  void setAttributedText(std::optional<AttributedString> text);
  const Font& font() const { return font_; }
  void setFont(const Font& f);
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& c);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  bool isEditableForTesting() const { return editable_; }
  void setEditable(bool e) { editable_ = e; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool s) { scrollEnabled_ = s; }
  EdgeInsets textContainerInset() const { return inset_; }
  void setTextContainerInset(EdgeInsets i) { inset_ = i; }
  void setDelegate(const std::shared_ptr<TextViewDelegate>& d) { delegate_ = d; }
  std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
  // Observers of property changes by name ("text", "font", "textColor"), as key-value observation.
  void addPropertyObserver(const void* owner, std::function<void(const std::string& key)> observer);
  void removePropertyObservers(const void* owner);

  bool canBecomeFirstResponder() const override { return editable_; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void pressReturn() override { insertText("\n"); }
  const std::string& editedText() const override { return text_; }

  Size sizeThatFits(Size size) const override;
  std::string displayedText() const override { return text_; }
  void touchesEnded(const std::vector<Touch*>& touches, const Event& event) override;

 protected:
  bool replaceText(TextRange range, const std::string& text) override;

 private:
  void changed(const std::string& key);
  std::string text_;
  std::optional<AttributedString> attributed_;
  Font font_ = Font::systemFont(12);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  EdgeInsets inset_{8, 0, 8, 0};
  std::weak_ptr<TextViewDelegate> delegate_;
  std::vector<std::pair<const void*, std::function<void(const std::string&)>>> observers_;
  bool editable_ = true, scrollEnabled_ = true;
};

}  // namespace ui

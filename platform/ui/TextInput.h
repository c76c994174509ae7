#pragma once

#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

#include <functional>
#include <map>

namespace ui {

class TextField;
class TextView;

// Text inputs raise and lower the keyboard (Keyboard.h) as they become and stop being first
// responder.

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
  virtual bool textFieldShouldClear(TextField&) { return true; }
};

// The keyboard's input: what a text field or text view does when the user types. Typing goes
// through the delegate's should-change answer one character at a time, as a keyboard does.
class TextInput {
 public:
  virtual ~TextInput() = default;
  virtual void insertText(const std::string& text) = 0;
  virtual void deleteBackward() = 0;
  // The return key.
  virtual void pressReturn() = 0;
  const std::shared_ptr<View>& inputAccessoryView() const { return accessory_; }
  void setInputAccessoryView(std::shared_ptr<View> v) { accessory_ = std::move(v); }
  int keyboardType() const { return keyboardType_; }
  void setKeyboardType(int t) { keyboardType_ = t; }
  int returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(int t) { returnKeyType_ = t; }
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool s) { secure_ = s; }

 private:
  std::shared_ptr<View> accessory_;
  int keyboardType_ = 0, returnKeyType_ = 0;
  bool secure_ = false;
};

class TextField : public Control, public TextInput {
 public:
  TextField() = default;
  explicit TextField(const Rect& frame) { setFrame(frame); }

  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }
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
  int clearButtonMode() const { return clearButtonMode_; }
  void setClearButtonMode(int m) { clearButtonMode_ = m; }
  void setDelegate(const std::shared_ptr<TextFieldDelegate>& d) { delegate_ = d; }
  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
  bool isEditing() const { return isFirstResponder(); }

  bool canBecomeFirstResponder() const override { return isEnabled(); }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  void pressReturn() override;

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

 private:
  std::string text_, placeholder_;
  Font font_ = Font::systemFont(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  std::weak_ptr<TextFieldDelegate> delegate_;
  int borderStyle_ = 0, clearButtonMode_ = 0;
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
  bool isEditable() const { return editable_; }
  void setEditable(bool e) { editable_ = e; }
  bool isSelectable() const { return selectable_; }
  void setSelectable(bool s) { selectable_ = s; }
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
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  void pressReturn() override { insertText("\n"); }

  Size sizeThatFits(Size size) const override;
  std::string displayedText() const override { return text_; }
  void touchesEnded(const std::vector<Touch*>& touches, const Event& event) override;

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
  bool editable_ = true, selectable_ = true, scrollEnabled_ = true;
};

}  // namespace ui

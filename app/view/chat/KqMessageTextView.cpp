/*
 * Adds a placeholder and a length-based line estimate to the dismissive text view. The placeholder
 * is derived state: placeHolderRect decides from the text and the stored hint whether it shows,
 * and displayedText follows that decision. Changes that can affect the drawing end in
 * setNeedsDisplay, whether they come through a setter or through the text-changed notification.
 */
#include "view/chat/KqMessageTextView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "view/chat/KqMessagesView.h"

namespace {
constexpr const char* kKqTextDidChange = "UITextViewTextDidChangeNotification";
constexpr ui::Point kKqPlaceHolderOrigin{10, 7};
}  // namespace

KqMessageTextView::KqMessageTextView() { setup(); }

KqMessageTextView::KqMessageTextView(const ui::Rect& frame) : KqDismissiveTextView(frame) { setup(); }

KqMessageTextView::~KqMessageTextView() {
  // Takes off just the registration made in setup; the base destructor, which runs next, removes
  // what remains under this object.
  foundation::NotificationCenter::defaultCenter().removeObserver(this, kKqTextDidChange);
}

void KqMessageTextView::setup() {
  foundation::NotificationCenter::defaultCenter().addObserver(
      kKqTextDidChange,
      [this](const foundation::Notification& note) {
        // The notification carries its sender, and a change in another text view must not redraw
        // this one.
        if (note.sender == this) setNeedsDisplay();
      },
      this);
  setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  setScrollIndicatorInsets({10, 0, 10, 8});
  // The qualified base calls here and below set the starting values without the redraw request
  // that this class's own versions add.
  KqDismissiveTextView::setContentInset({});
  setScrollEnabled(true);
  setScrollsToTop(false);
  setUserInteractionEnabled(true);
  ui::TextView::setFont(ui::Font::systemFont(16));
  setTextColor(ui::Color::black());
  setBackgroundColor(ui::Color::white());
  ui::TextView::setTextAlignment(ui::TextAlignment::Left);
}

void KqMessageTextView::setPlaceHolder(std::optional<std::string> placeHolder) {
  // The comparison is with the stored hint, which may already be shortened. An equal value asks
  // for no redraw, and no value removes the hint.
  if (placeHolder == placeHolder_) return;
  if (placeHolder) {
    size_t max = maxCharactersPerLine();
    // Up to 33 UTF-16 units stay as they are. A hint of 40 units is cut to its first 25, trimmed
    // and given three dots, so it ends at 28 at most.
    if (foundation::utf16Length(*placeHolder) > max)
      placeHolder = kq_stringByTrimingWhitespace(foundation::utf16Substring(*placeHolder, 0, max - 8)) + "...";
  }
  placeHolder_ = std::move(placeHolder);
  setNeedsDisplay();
}

void KqMessageTextView::setPlaceHolderTextColor(const ui::Color& color) {
  if (color == placeHolderTextColor_) return;
  placeHolderTextColor_ = color;
  setNeedsDisplay();
}

std::optional<ui::Rect> KqMessageTextView::placeHolderRect() const {
  // An empty hint counts as none. displayedText relies on this: a rect is returned just when
  // placeHolder_ holds a value it can dereference.
  if (!text().empty() || !placeHolder_ || placeHolder_->empty()) return std::nullopt;
  return ui::Rect(kKqPlaceHolderOrigin, bounds().size);
}

std::string KqMessageTextView::displayedText() const {
  if (placeHolderRect()) return *placeHolder_;
  return text();
}

unsigned KqMessageTextView::numberOfLinesOfText() const { return numberOfLinesForMessage(text()); }

unsigned KqMessageTextView::numberOfLinesForMessage(const std::string& text) {
  // Whole-number division plus 1: 0 to 32 units give 1, 33 give 2 and 66 give 3. Line breaks are
  // not looked at; adjustTextViewHeightBy combines this with kq_numberOfLines.
  return static_cast<unsigned>(foundation::utf16Length(text) / maxCharactersPerLine()) + 1;
}

void KqMessageTextView::setText(std::string text) {
  ui::TextView::setText(std::move(text));
  setNeedsDisplay();
}

void KqMessageTextView::insertText(const std::string& text) {
  ui::TextView::insertText(text);
  setNeedsDisplay();
}

void KqMessageTextView::setAttributedText(std::optional<ui::AttributedString> text) {
  ui::TextView::setAttributedText(std::move(text));
  setNeedsDisplay();
}

void KqMessageTextView::setContentInset(ui::EdgeInsets insets) {
  // adjustTextViewHeightBy comes through here on each adjustment of the box, so a new height also
  // brings a redraw.
  KqDismissiveTextView::setContentInset(insets);
  setNeedsDisplay();
}

void KqMessageTextView::setFont(const ui::Font& font) {
  ui::TextView::setFont(font);
  setNeedsDisplay();
}

void KqMessageTextView::setTextAlignment(ui::TextAlignment alignment) {
  ui::TextView::setTextAlignment(alignment);
  setNeedsDisplay();
}

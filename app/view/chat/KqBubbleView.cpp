/*
 * Draws one message bubble and works out how much room it needs. The size of the text decides
 * everything: it is measured against the screen width, padded into the bubble's size, and from
 * that come both the frame drawn here and the height a row asks for. A change in the text view
 * requests a new layout, so the bubble follows its text. The appearance font is shared by all
 * bubbles through ScreenServices.
 */
#include "view/chat/KqBubbleView.h"

#include "view/common/ScreenServices.h"

#include "platform/ui/Screen.h"
#include "view/chat/KqMessageInputView.h"
#include "view/chat/KqMessageTextView.h"
#include "view/chat/KqMessagesView.h"

#include <algorithm>
#include <cmath>

namespace {
// The appearance setting is the application object's: the chat screen sets it when it opens.
const std::optional<ui::Font>& kqAppearanceFont() { return ScreenServices::current().bubbleFont(); }
ui::Rect kqIntegral(const ui::Rect& r) {
  double x0 = std::floor(r.origin.x), y0 = std::floor(r.origin.y);
  double x1 = std::ceil(r.origin.x + r.size.width), y1 = std::ceil(r.origin.y + r.size.height);
  return {x0, y0, x1 - x0, y1 - y0};
}
double kqApplicationFrameWidth() { return ui::Screen::mainBounds().size.width; }
}  // namespace

std::shared_ptr<KqBubbleView> KqBubbleView::create(const ui::Rect& frame, unsigned bubbleType, unsigned mediaType,
                                                   std::shared_ptr<ui::ImageView> bubbleImageView) {
  auto view = std::make_shared<KqBubbleView>(frame, bubbleType);
  view->setup(mediaType, std::move(bubbleImageView));
  return view;
}

KqBubbleView::KqBubbleView(const ui::Rect& frame, unsigned bubbleType) : ui::View(frame), type_(bubbleType) {}

void KqBubbleView::setup(unsigned mediaType, std::shared_ptr<ui::ImageView> bubbleImageView) {
  setBackgroundColor(ui::Color::clear());
  setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  if (bubbleImageView) {
    bubbleImageView->setUserInteractionEnabled(true);
    addSubview(bubbleImageView);
    bubbleImageView_ = bubbleImageView;
  }
  // Other media types get no text view, so textView() is null for them and their bubble is sized
  // as for an empty text.
  if (mediaType == KqBubbleMediaTypeText) {
    auto text = std::make_shared<ui::TextView>();
    text->setFont(ui::Font::systemFont(16));
    text->setTextColor(ui::Color::black());
    text->setEditable(false);
    text->setUserInteractionEnabled(true);
    text->setScrollEnabled(false);
    text->setBackgroundColor(ui::Color::clear());
    text->setTextContainerInset({8, 4, 2, 4});
    addSubview(text);
    bringSubviewToFront(text.get());
    textView_ = text;
    // A change of the text or its look moves the bubble.
    text->addPropertyObserver(this, [this](const std::string&) { setNeedsLayout(); });
  }
}

KqBubbleView::~KqBubbleView() {
  // The observer's lambda holds a bare this, and the text view may outlive the bubble if someone
  // else still holds it.
  if (auto text = textView_.lock()) text->removePropertyObservers(this);
}

void KqBubbleView::setFont(const ui::Font& font) {
  font_ = font;
  if (auto text = textView_.lock()) text->setFont(font);
}

ui::Font KqBubbleView::font() {
  if (font_) return *font_;
  // The first appearance font found is kept, so later changes of the setting don't alter this
  // bubble's answer. The system font below is not kept, so a setting made later is still picked
  // up.
  if (auto appearance = kqAppearanceFont()) {
    font_ = appearance;
    return *font_;
  }
  return ui::Font::systemFont(16);
}

const Json& KqBubbleView::data() const {
  // A static null value, so that a reference can be returned before any data is set.
  static const Json kNone;
  return data_ ? *data_ : kNone;
}

// Replaces the stored object, which ends the life of references that data() gave out earlier.
void KqBubbleView::setData(const Json& data) { data_ = std::make_unique<Json>(data); }

void KqBubbleView::setAppearanceFont(std::optional<ui::Font> font) {
  ScreenServices::current().setBubbleFont(std::move(font));
}

std::optional<ui::Font> KqBubbleView::appearanceFont() { return kqAppearanceFont(); }

ui::Rect KqBubbleView::bubbleFrame() const {
  auto text = textView_.lock();
  // A text of 100 by 20 needs 135 by 32. In a view 270 wide an outgoing bubble then gets x 135, y
  // 8, width 135 and height 40; an incoming one starts at x 0.
  ui::Size s = neededSizeForText(text ? text->text() : std::string());
  double x = type_ == KqBubbleMessageTypeOutgoing ? frame().size.width - s.width : 0;
  return kqIntegral({x, 8, s.width, s.height + 8});
}

void KqBubbleView::layoutSubviews() {
  ui::View::layoutSubviews();
  auto image = bubbleImageView_.lock();
  if (!image) return;
  ui::Rect f = bubbleFrame();
  image->setFrame(f);
  auto text = textView_.lock();
  if (!text) return;
  // The caps shape the text's place: with left and right caps of 20, an incoming bubble at 0, 8,
  // 135, 40 gives the text 10, 8, 125, 32. Outgoing texts start at the bubble's own left edge.
  ui::EdgeInsets caps = image->image() ? image->image()->capInsets() : ui::EdgeInsets{};
  double x = f.origin.x + (type_ == KqBubbleMessageTypeIncoming ? caps.left / 2 : 0);
  text->setFrame(kqIntegral({x, f.origin.y, f.size.width - caps.right / 2, f.size.height - 8}));
}

ui::Size KqBubbleView::textSizeForText(const std::string& text) {
  // An empty text takes no room (a picture or voice bubble has none).
  if (text.empty()) return {0, 0};
  // On a screen 320 wide, lines may be up to 224 wide before they wrap.
  double maxWidth = 0.7 * kqApplicationFrameWidth();
  // The larger of the two line counts is used, so that the height limit doesn't cut a long text
  // short.
  unsigned lines = std::max(KqMessageTextView::numberOfLinesForMessage(text), kq_numberOfLines(text));
  double maxHeight = lines * KqMessageInputView::textViewLineHeight() + 50;
  ui::Font font = kqAppearanceFont().value_or(ui::Font::systemFont(16));
  ui::Size measured = ui::TextMeasurer::boundingSize(text, font, maxWidth, maxHeight);
  ui::Rect r = kqIntegral({0, 0, measured.width, measured.height});
  return {std::round(r.size.width), std::round(r.size.height)};
}

ui::Size KqBubbleView::neededSizeForText(const std::string& text) {
  ui::Size s = textSizeForText(text);
  return {s.width + 35, s.height + 4 + 8};
}

// The result is the text's height plus 24: 12 inside the bubble's size and 12 around it.
double KqBubbleView::neededHeightForText(const std::string& text) { return neededSizeForText(text).height + 8 + 4; }

// The picture's own size plays no part: on a screen 320 wide each one gets 190 by 180.
ui::Size KqBubbleView::imageSizeForImage(const ui::ImageRef&) { return {0.75 * kqApplicationFrameWidth() - 50, 180}; }

ui::Size KqBubbleView::bubbleSizeForImage(const ui::ImageRef& image) { return imageSizeForImage(image); }

double KqBubbleView::cellHeightForImage(const ui::ImageRef& image) { return imageSizeForImage(image).height + 8 + 4; }

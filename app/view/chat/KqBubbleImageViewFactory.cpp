/*
 * Builds the image views that lie behind message texts, in two ways: the classic styles take ready
 * pictures from a fixed table, while the other look tints one picture in the caller's colour. Both
 * paths prepare a normal and a highlighted picture, mirror the two for incoming messages and only
 * then make them stretchable. The constant table is the only thing kept between calls.
 */
#include "view/chat/KqBubbleImageViewFactory.h"

#include "view/chat/KqBubbleView.h"
#include "view/chat/KqMessagesView.h"

#include <array>

namespace {
struct KqBubbleStyleRow {
  const char* image;
  const char* highlighted;
};
// Built once, before any caller can see it (a function-local constant).
const std::array<KqBubbleStyleRow, 5>& kqBubbleStyles() {
  // Rows are found by style number, so their order must follow KqBubbleImageViewStyle: style 3
  // reads the fourth row, the square grey one. A new style needs a row here and a case in the cap
  // insets.
  static const std::array<KqBubbleStyleRow, 5> rows{{
      {"bubble-classic-gray", "bubble-classic-selected"},
      {"bubble-classic-blue", "bubble-classic-selected"},
      {"bubble-classic-green", "bubble-classic-selected"},
      {"bubble-classic-square-gray", "bubble-classic-square-selected"},
      {"bubble-classic-square-blue", "bubble-classic-square-selected"},
  }};
  return rows;
}
ui::ImageRef kqNamedOrNone(const char* name) { return name ? ui::Image::named(name) : nullptr; }
}  // namespace

ui::ImageRef KqBubbleImageViewFactory::classicHighlightedBubbleImageForStyle(unsigned style) {
  return style < kqBubbleStyles().size() ? kqNamedOrNone(kqBubbleStyles()[style].highlighted) : nullptr;
}

ui::EdgeInsets KqBubbleImageViewFactory::classicBubbleImageCapInsetsForStyle(unsigned style, bool isOutgoing) {
  switch (style) {
    case KqBubbleImageViewStyleClassicGray:
    case KqBubbleImageViewStyleClassicBlue:
    case KqBubbleImageViewStyleClassicGreen: return {15, 20, 15, 20};
    case KqBubbleImageViewStyleClassicSquareGray:
    // These caps are applied to the picture after mirroring, so the left one depends on the
    // direction: 18 for outgoing, 25 for incoming.
    case KqBubbleImageViewStyleClassicSquareBlue: return {15, isOutgoing ? 18.0 : 25.0, 16, 23};
    default: return {};
  }
}

std::shared_ptr<ui::ImageView> KqBubbleImageViewFactory::classicBubbleImageViewForStyle(unsigned style,
                                                                                        bool isOutgoing) {
  auto view = std::make_shared<ui::ImageView>();
  // An unknown style still yields a view, only without pictures, and never reaches the table
  // lookup below.
  if (style >= kqBubbleStyles().size()) return view;
  ui::ImageRef image = ui::Image::named(kqBubbleStyles()[style].image);
  ui::ImageRef highlighted = classicHighlightedBubbleImageForStyle(style);
  if (!isOutgoing) {
    image = kq_imageFlippedHorizontal(image);
    highlighted = kq_imageFlippedHorizontal(highlighted);
  }
  ui::EdgeInsets caps = classicBubbleImageCapInsetsForStyle(style, isOutgoing);
  view->setImage(kq_stretchableImageWithCapInsets(image, caps));
  view->setHighlightedImage(kq_stretchableImageWithCapInsets(highlighted, caps));
  return view;
}

std::shared_ptr<ui::ImageView> KqBubbleImageViewFactory::classicBubbleImageViewForType(unsigned type, unsigned style) {
  return classicBubbleImageViewForStyle(style, type == KqBubbleMessageTypeOutgoing);
}

std::shared_ptr<ui::ImageView> KqBubbleImageViewFactory::bubbleImageViewForType(unsigned type, const ui::Color& color) {
  ui::ImageRef source = ui::Image::named("bubble-min");
  ui::ImageRef normal = kq_imageMaskWithColor(source, color);
  ui::ImageRef highlighted = kq_imageMaskWithColor(source, kq_darkenColorWithValue(color, 0.12));
  if (type == KqBubbleMessageTypeIncoming) {
    normal = kq_imageFlippedHorizontal(normal);
    highlighted = kq_imageFlippedHorizontal(highlighted);
  }
  // Half the size on each side puts the stretch in the very middle and leaves the corners as
  // drawn: a 48 by 36 picture gets 18, 24, 18, 24. A missing picture gives zero insets.
  ui::Size size = source ? source->size() : ui::Size{};
  ui::EdgeInsets caps{size.height / 2, size.width / 2, size.height / 2, size.width / 2};
  auto view = std::make_shared<ui::ImageView>();
  view->setImage(kq_stretchableImageWithCapInsets(normal, caps));
  view->setHighlightedImage(kq_stretchableImageWithCapInsets(highlighted, caps));
  return view;
}

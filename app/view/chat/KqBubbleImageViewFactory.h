#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"

#include <memory>

// Bubble background styles of the classic look.
enum KqBubbleImageViewStyle : unsigned {
  KqBubbleImageViewStyleClassicGray = 0,
  KqBubbleImageViewStyleClassicBlue = 1,
  KqBubbleImageViewStyleClassicGreen = 2,
  KqBubbleImageViewStyleClassicSquareGray = 3,
  KqBubbleImageViewStyleClassicSquareBlue = 4,
};

// Image views of bubble backgrounds: stretchable, mirrored for incoming messages, with a
// highlighted picture for the copy menu.
class KqBubbleImageViewFactory {
 public:
  static std::shared_ptr<ui::ImageView> bubbleImageViewForType(unsigned type, const ui::Color& color);
  static std::shared_ptr<ui::ImageView> classicBubbleImageViewForType(unsigned type, unsigned style);
  static std::shared_ptr<ui::ImageView> classicBubbleImageViewForStyle(unsigned style, bool isOutgoing);
  static ui::ImageRef classicHighlightedBubbleImageForStyle(unsigned style);
  static ui::EdgeInsets classicBubbleImageCapInsetsForStyle(unsigned style, bool isOutgoing);
};

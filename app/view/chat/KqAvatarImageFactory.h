#pragma once

#include "platform/ui/Image.h"

#include <string>

// Avatar pictures of the chat kit: 50-point pictures, round when asked.
class KqAvatarImageFactory {
 public:
  static constexpr double kAvatarDiameter = 50;
  static ui::ImageRef avatarImageNamed(const std::string& name, bool croppedToCircle);
  static ui::ImageRef avatarImage(const ui::ImageRef& image, bool croppedToCircle);
  static ui::ImageRef classicAvatarImageNamed(const std::string& name, bool croppedToCircle);
};

/*
 * Looks avatar pictures up by name, or takes them ready made, and passes them to kq_imageAsCircle
 * at 50 points, leaving the crop to the caller's flag.
 */
#include "view/chat/KqAvatarImageFactory.h"

#include "view/chat/KqMessagesView.h"

ui::ImageRef KqAvatarImageFactory::avatarImageNamed(const std::string& name, bool croppedToCircle) {
  return avatarImage(ui::Image::named(name), croppedToCircle);
}

ui::ImageRef KqAvatarImageFactory::avatarImage(const ui::ImageRef& image, bool croppedToCircle) {
  return kq_imageAsCircle(image, croppedToCircle, kAvatarDiameter, std::nullopt, 0, {0, 0});
}

ui::ImageRef KqAvatarImageFactory::classicAvatarImageNamed(const std::string& name, bool croppedToCircle) {
  // With hue and saturation at 0 the colour is a neutral grey of 0.8 brightness.
  return kq_imageAsCircle(ui::Image::named(name), croppedToCircle, kAvatarDiameter, kq_colorWithHSB(0, 0, 0.8), 1,
                          {0, 1});
}

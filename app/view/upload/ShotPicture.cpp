#include "view/upload/ShotPicture.h"

#include "lib/DataCenter/MD5AdditionTolve.h"
#include "view/common/ScreenServices.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/ImageFilter.h"

#include <algorithm>
#include <cmath>

namespace shot_picture {

ui::ImageRef fittedToWidth(const ui::ImageRef& image) {
  if (!image || image->isEmpty()) return nullptr;
  const int width = image->pixelWidth(), height = image->pixelHeight();
  if (width <= kMaxWidth) return image;
  const int scaledHeight = std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * kMaxWidth / width)));
  return ui::scaledImage(*image, kMaxWidth, scaledHeight);
}

// The last stamp handed out in the application object's run: two pictures taken within one tick of
// the clock still get names of their own.
int64_t uniqueMicroseconds() {
  int64_t& last = ScreenServices::current().lastPictureStamp;
  int64_t now = static_cast<int64_t>(foundation::Clock::current().now() * 1'000'000);
  if (now <= last) now = last + 1;
  last = now;
  return now;
}

std::string newFileName() { return stringFromMD5(std::to_string(uniqueMicroseconds())).value_or("") + ".jpg"; }

}  // namespace shot_picture

/*
 * Scales a picture to the stored width limit and makes file names from rising time stamps, so that
 * a caller can store each picture under its own name.
 */
#include "view/upload/ShotPicture.h"

#include "lib/DataCenter/MD5AdditionTolve.h"
#include "service/ftp/ActivitiesStoreService.h"

#include "platform/ui/ImageFilter.h"

#include <algorithm>
#include <cmath>

namespace shot_picture {

ui::ImageRef fittedToWidth(const ui::ImageRef& image) {
  if (!image || image->isEmpty()) return nullptr;
  const int width = image->pixelWidth(), height = image->pixelHeight();
  if (width <= kMaxWidth) return image;
  // 1280 by 960 becomes 640 by 480. A strip of 5000 by 1 would round to height 0, so the height is
  // held at 1.
  const int scaledHeight = std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * kMaxWidth / width)));
  return ui::scaledImage(*image, kMaxWidth, scaledHeight);
}

int64_t uniqueMicroseconds() { return ActivitiesStoreService::sharedInstance().newStamp(); }

std::string newFileName() { return stringFromMD5(std::to_string(uniqueMicroseconds())).value_or("") + ".jpg"; }

}  // namespace shot_picture

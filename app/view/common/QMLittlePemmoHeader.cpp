/*
 * Fills the header's picture sets: the first picture stands still while idle, and one series of
 * five, numbered 1 to 5, serves both pulling and refreshing.
 */
#include "view/common/QMLittlePemmoHeader.h"

#include <cstdio>

namespace {
ui::ImageRef loadingPicture(long number) {
  char name[32];
  std::snprintf(name, sizeof name, "image_loading_%ld", number);
  return ui::Image::named(name);
}
}  // namespace

void QMLittlePemmoHeader::prepare() {
  ui::RefreshGifHeader::prepare();
  setImages({loadingPicture(1)}, ui::RefreshState::Idle);
  std::vector<ui::ImageRef> turning;
  for (long i = 1; i <= 5; ++i) turning.push_back(loadingPicture(i));
  setImages(turning, ui::RefreshState::Pulling);
  setImages(turning, ui::RefreshState::Refreshing);
}

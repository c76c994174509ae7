/*
 * Plays named images as frames, skipping names that don't load and keeping the last frame as the
 * still picture.
 */
#include "view/chat/HiImageView.h"

void HiImageView::setImagesByArray(const std::vector<std::string>& names) {
  std::vector<ui::ImageRef> frames;
  for (const auto& name : names)
    if (auto image = ui::Image::named(name)) frames.push_back(image);
  if (!frames.empty()) setImage(frames.back());
  setAnimationImages(std::move(frames));
}

void HiImageView::finishPlayer(int64_t) { stopAnimating(); }

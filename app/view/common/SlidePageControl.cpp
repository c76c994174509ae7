/*
 * Draws a row of dots as tagged image views and swaps their pictures as the page changes.
 * setNumber() builds the row and returns to page 0; setPage() then finds the dots by tag.
 */
#include "view/common/SlidePageControl.h"

#include "platform/ui/ImageView.h"

#include <cmath>

std::shared_ptr<SlidePageControl> SlidePageControl::initWithFrame(const ui::Rect& frame) {
  auto control = std::make_shared<SlidePageControl>();
  control->setFrame(frame);
  control->setClipsToBounds(false);
  return control;
}

std::string SlidePageControl::selectedImageName() const {
  if (!imageNamed_.empty()) return imageNamed_;
  return selectIsBlue_ ? "news_topdoc_blue_h.png" : "news_topdoc_h.png";
}

void SlidePageControl::setNumber(int64_t number) {
  // Runs with the old number_, so it must precede the assignment below, or old dots would remain.
  for (int64_t k = 1; k <= number_; ++k)
    if (auto* dot = viewWithTag(kDotTagBase + k); dot && dot != this) dot->removeFromSuperview();
  number_ = std::max<int64_t>(0, number);
  index_ = 0;
  // For a width of 70 and three dots, lastX is 58 and the dots start at 40, 49 and 58.
  double lastX = std::floor(frame().width() - 12);
  for (int64_t k = 1; k <= number_; ++k) {
    auto dot = std::make_shared<ui::ImageView>();
    dot->setFrame(ui::Rect(lastX - static_cast<double>(number_ - k) * 9, (frame().height() - 7) / 2, 7, 7));
    dot->setTag(kDotTagBase + k);
    dot->setImage(ui::Image::named(k == 1 ? selectedImageName() : "news_topdoc.png"));
    addSubview(dot);
  }
}

void SlidePageControl::setPage(int64_t page) {
  // Pages count from 0 and tags from 1, so page 1 lights the second dot.
  for (int64_t k = 1; k <= number_; ++k)
    if (auto* dot = dynamic_cast<ui::ImageView*>(viewWithTag(kDotTagBase + k)))
      dot->setImage(ui::Image::named(k == page + 1 ? selectedImageName() : "news_topdoc.png"));
  index_ = page;
}

void SlidePageControl::setSelectImageNamed(const std::string& name) {
  imageNamed_ = name;
  if (auto* dot = dynamic_cast<ui::ImageView*>(viewWithTag(kDotTagBase + index_ + 1)))
    dot->setImage(ui::Image::named(name.empty() ? "news_topdoc_h.png" : name));
}

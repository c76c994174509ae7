#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <vector>

namespace ui {

// A picture on screen, with an optional frame animation. Not touchable unless told.
class ImageView : public View {
 public:
  ImageView() { setUserInteractionEnabled(false); }
  explicit ImageView(const Rect& frame) : ImageView() { setFrame(frame); }
  explicit ImageView(ImageRef image);

  const ImageRef& image() const { return image_; }
  void setImage(ImageRef image) { image_ = std::move(image); }
  const ImageRef& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(ImageRef image) { highlightedImage_ = std::move(image); }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h) { highlighted_ = h; }
  // Shows the placeholder, then the picture from the address once the image fetcher has it.
  void setImageWithUrl(const std::string& url, ImageRef placeholder);
  const std::string& imageUrl() const { return url_; }

  void setAnimationImages(std::vector<ImageRef> images) { animationImages_ = std::move(images); }
  void setAnimationDuration(double d) { animationDuration_ = d; }
  void startAnimating();
  void stopAnimating() { animating_ = false; }
  bool isAnimating() const;
  // The frame of the animation shown now (by the run loop's clock); the image when not animating.
  ImageRef currentImage() const;

  Size sizeThatFits(Size) const override { return image_ ? image_->size() : Size{}; }
  std::string dumpDetails() const override;

 private:
  ImageRef image_, highlightedImage_;
  std::vector<ImageRef> animationImages_;
  std::string url_;
  double animationDuration_ = 0, started_ = 0;
  int repeatCount_ = 0;
  bool highlighted_ = false, animating_ = false;
};

}  // namespace ui

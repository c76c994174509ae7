/*
 * Shows a still picture, a picture loaded by address, or a timed run of frames. No timer advances
 * the animation: starting it records the run loop's time, and the frame is worked out from the
 * elapsed time whenever it is asked for. Pictures by address go through the shared loader, which
 * falls back to the fetcher installed here, one per application.
 */
#include "platform/ui/ImageView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/RemoteImage.h"

#include <cmath>

namespace ui {

namespace {
// The application's image fetcher.
struct InstalledFetcher {
  ImageFetcher fetcher;
};
InstalledFetcher& installed() { return foundation::ServiceHost::current().service<InstalledFetcher>(); }
}  // namespace

void setImageFetcher(ImageFetcher fetcher) { installed().fetcher = std::move(fetcher); }
const ImageFetcher& imageFetcher() { return installed().fetcher; }

ImageView::ImageView(ImageRef image) : ImageView() {
  image_ = std::move(image);
  if (image_) setFrame(Rect({0, 0}, image_->size()));
}

void ImageView::setImageWithUrl(const std::string& url, ImageRef placeholder) {
  url_ = url;
  image_ = std::move(placeholder);
  if (url.empty()) return;
  // A weak reference lets the view go away while the load is pending. The address is compared on
  // arrival, so a slow answer for an earlier address cannot replace the newer picture.
  std::weak_ptr<View> weak = std::static_pointer_cast<View>(shared_from_this());
  ImageLoader::shared().load(url, {}, [weak, url](ImageRef image) {
    auto self = std::static_pointer_cast<ImageView>(weak.lock());
    if (self && image && self->url_ == url) self->image_ = image;
  });
}

void ImageView::startAnimating() {
  // currentImage indexes into the frames, so an animation does not start without one.
  if (animationImages_.empty()) return;
  animating_ = true;
  started_ = foundation::RunLoop::main().time();
}

bool ImageView::isAnimating() const {
  if (!animating_) return false;
  if (repeatCount_ <= 0) return true;
  // Without a duration the frames run at 30 a second: 15 frames take half a second.
  double d = animationDuration_ > 0 ? animationDuration_ : animationImages_.size() / 30.0;
  return foundation::RunLoop::main().time() - started_ < d * repeatCount_;
}

ImageRef ImageView::currentImage() const {
  if (!isAnimating()) return highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
  double d = animationDuration_ > 0 ? animationDuration_ : animationImages_.size() / 30.0;
  double phase = std::fmod(foundation::RunLoop::main().time() - started_, d) / d;
  // With 4 frames over 2 s, 2.5 s after the start the phase is 0.25 and frame 1 shows. The min
  // keeps rounding from stepping past the last frame.
  size_t index = std::min(animationImages_.size() - 1, static_cast<size_t>(phase * animationImages_.size()));
  return animationImages_[index];
}

std::string ImageView::dumpDetails() const {
  std::string s;
  if (image_) s += " image=" + (image_->name().empty() ? std::string("(unnamed)") : image_->name());
  if (!url_.empty()) s += " url=" + url_;
  if (animating_) s += " animating";
  return s;
}

}  // namespace ui

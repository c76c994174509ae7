/*
 * Declares a scroll view that is also its own zoom delegate and holds two image views, the
 * placeholder below and the picture above. The setters for frame, address and image end in a new
 * layout, while setType and setIsShowActivietView only store a value for later use. The private
 * flags guard one-time setup and repeated double taps.
 */
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

#include <any>
#include <memory>
#include <string>

// The picture view of list cells, banners and galleries: a remote or local picture over a
// placeholder, fitted by one of three rules, and zoomable (pinch, double tap) once asked.
class AutoZoomImageView : public ui::ScrollView, public ui::ScrollViewDelegate {
 public:
  static constexpr int64_t kContentViewTag = 100012;
  static constexpr int64_t kPlaceholderTag = 100013;
  static constexpr int64_t kSpinnerTag = 10000001;
  static constexpr double kDoubleTapLock = 0.65;

  static std::shared_ptr<AutoZoomImageView> initWithFrame(const ui::Rect& frame);
  void awakeFromNib() override;

  int64_t type() const { return type_; }
  // Takes effect at the next layout, so it should be set before the picture or be followed by
  // changeImageView.
  void setType(int64_t type) { type_ = type; }
  const std::string& url() const { return url_; }
  bool isImaged() const { return isImaged_; }
  bool isLoaded() const { return isLoaded_; }
  void setIsLoaded(bool loaded);
  bool isShowActivietView() const { return isShowActivietView_; }
  // Read when setIsLoaded(false) runs, so it has to be set before setImageUrl for a spinner to
  // appear.
  void setIsShowActivietView(bool v) { isShowActivietView_ = v; }
  double width() const { return width_; }
  double height() const { return height_; }
  double currentScale() const { return currentScale_; }
  bool isTwiceTaping() const { return isTwiceTaping_; }
  bool isDoubleTapingForZoom() const { return isDoubleTapingForZoom_; }
  const std::any& action() const { return action_; }
  ui::Size selfSize() const { return selfSize_; }

  void setImageUrl(const std::string& url, ui::ImageRef placeHolderImage);
  void setImage(ui::ImageRef image);
  ui::ImageView* imageView() const { return contentView_.get(); }
  ui::ImageView* placeholderView() const { return placeholder_.get(); }
  void setFrame(const ui::Rect& frame) override;
  void setBackgroundImageViewWithY(double y);
  void setZoomEnable();
  void tapImgViewHandleTwice(ui::TapGestureRecognizer* recognizer);
  void twiceTaping();
  // Lays the picture out (the fitting rules).
  void changeImageView();

  ui::View* viewForZoomingInScrollView(ui::ScrollView&) override { return contentView_.get(); }
  // Keeps the scale a pinch ended at, which the next double tap reads to choose its direction.
  void scrollViewDidEndZooming(ui::ScrollView&, ui::View*, double scale) override { currentScale_ = scale; }

 private:
  void setup(const ui::Rect& frame);
  void makeContentView();

  std::shared_ptr<ui::ImageView> contentView_, placeholder_;
  std::shared_ptr<ui::ActivityIndicatorView> spinner_;
  std::shared_ptr<ui::TapGestureRecognizer> doubleTap_;
  std::string url_;
  std::any action_;
  // The size given by setup or the latest setFrame; the layout compares the picture's proportions
  // with it.
  ui::Size selfSize_;
  // 0 fits the whole picture, 1 fills with a random crop, and other values fill with a centred
  // crop.
  int64_t type_ = 0;
  double width_ = 0, height_ = 0, currentScale_ = 1;
  float bgViewY_ = 0;
  bool isImaged_ = false, isLoaded_ = false, isShowActivietView_ = false;
  bool isTwiceTaping_ = false, isDoubleTapingForZoom_ = false, ready_ = false;
};

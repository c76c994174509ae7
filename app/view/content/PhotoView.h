#pragma once

#include "view/content/PhotosDelegete.h"

#include "platform/ui/Gesture.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

#include <memory>
#include <string>

// One page of the picture-set viewer: a zooming scroll view holding the picture, loaded by address.
// A double tap zooms in on an 80 × 80 square around the tap or back out; a single tap (one that is
// not the start of a double tap) goes to the delegate.
class PhotoView : public ui::View, public ui::ScrollViewDelegate {
 public:
  static constexpr double kMaximumZoom = 2.5;
  static constexpr double kZoomSquare = 80;

  static std::shared_ptr<PhotoView> initWithFrame(const ui::Rect& frame);

  const std::string& url() const { return url_; }
  void setUrl(const std::string& url) { url_ = url; }
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  PhotosDelegete* delegete() const { return delegete_; }
  void setDelegete(PhotosDelegete* d) { delegete_ = d; }

  void downloadImage();
  void zoomOutOrIn(ui::TapGestureRecognizer* recognizer);
  // Zooms as a double tap at this point of the picture does.
  void zoomAt(ui::Point point);
  void hiddenOrShow(ui::TapGestureRecognizer* recognizer);

  ui::View* viewForZoomingInScrollView(ui::ScrollView&) override { return imageView_.get(); }
  // A drag on a picture belongs to the pager and the zoom: the pans of screens further out (the
  // navigation's pan-back) never take it.
  bool gestureRecognizerShouldBegin(const ui::GestureRecognizer& recognizer) const override;

 private:
  void build();

  std::string url_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::ImageView> imageView_;
  PhotosDelegete* delegete_ = nullptr;
};

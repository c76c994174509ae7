/*
 * Shows one picture in a scroll view that can zoom it, and turns taps into zooming or a call to
 * the delegate. initWithFrame makes the view and calls build, which needs the frame to be set
 * already. The owner then sets the address and calls downloadImage, which fills the image view or
 * leaves a placeholder there.
 */
#include "view/content/PhotoView.h"

#include "lib/DataCenter/NetStatusMonitor.h"

#include "platform/foundation/UserDefaults.h"
#include "view/common/EditionImages.h"

namespace {

constexpr const char* kPhotoNoPicturesOnMobileDataKey = "isNotCanWWANLoadImage";
constexpr int64_t kPhotoMobileDataStatus = 1;

}  // namespace

std::shared_ptr<PhotoView> PhotoView::initWithFrame(const ui::Rect& frame) {
  auto view = std::make_shared<PhotoView>();
  view->setFrame(frame);
  view->build();
  return view;
}

void PhotoView::build() {
  const ui::Rect b(0, 0, frame().width(), frame().height());
  scrollView_ = std::make_shared<ui::ScrollView>(b);
  scrollView_->setMinimumZoomScale(1);
  scrollView_->setMaximumZoomScale(kMaximumZoom);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  scrollView_->setScrollsToTop(false);
  scrollView_->setDelegate(this);
  addSubview(scrollView_);
  imageView_ = std::make_shared<ui::ImageView>(b);
  imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  imageView_->setUserInteractionEnabled(true);
  scrollView_->addSubview(imageView_);
  auto doubleTap = std::make_shared<ui::TapGestureRecognizer>();
  doubleTap->setNumberOfTapsRequired(2);
  doubleTap->addTarget(this, &PhotoView::zoomOutOrIn);
  imageView_->addGestureRecognizer(doubleTap);
  auto singleTap = std::make_shared<ui::TapGestureRecognizer>();
  // The single tap waits until the double tap has failed; without this, the first tap of a double
  // tap would also reach the delegate.
  singleTap->requireGestureRecognizerToFail(doubleTap);
  singleTap->addTarget(this, &PhotoView::hiddenOrShow);
  imageView_->addGestureRecognizer(singleTap);
}

// Turns away plain pans but lets a scroll view's own pan begin, as well as recognizers that aren't
// pans, such as the taps.
bool PhotoView::gestureRecognizerShouldBegin(const ui::GestureRecognizer& recognizer) const {
  return !dynamic_cast<const ui::PanGestureRecognizer*>(&recognizer) ||
         dynamic_cast<const ui::ScrollPanGestureRecognizer*>(&recognizer);
}

void PhotoView::downloadImage() {
  // An image already set ends the call, and a placeholder set below counts as one too.
  if (!imageView_ || imageView_->image()) return;
  auto placeholder = EditionImages::getCurrentBundleImage("photo_bg");
  // On mobile data the user may have chosen to keep pictures for Wi-Fi; the page keeps its
  // placeholder then, as the article page does.
  auto& defaults = foundation::UserDefaults::standard();
  if (defaults.integerForKey(NetStatusMonitor::kNetStatusKey) == kPhotoMobileDataStatus &&
      defaults.boolForKey(kPhotoNoPicturesOnMobileDataKey)) {
    imageView_->setImage(placeholder);
    return;
  }
  imageView_->setImageWithUrl(url_, placeholder);
}

void PhotoView::zoomOutOrIn(ui::TapGestureRecognizer* recognizer) {
  zoomAt(recognizer ? recognizer->locationInView(imageView_.get()) : ui::Point{0, 0});
}

void PhotoView::zoomAt(ui::Point point) {
  if (!scrollView_) return;
  // At any scale other than 1 the double tap returns to the whole picture, wherever it lands.
  if (scrollView_->zoomScale() != 1) {
    scrollView_->setZoomScale(1, true);
    return;
  }
  // The square is centred on the tap: a tap at (200, 300) asks for the area from (160, 260) to
  // (240, 340). The maximum scale still applies, so on a view 375 wide, where 80 points would need
  // about 4.7, the zoom stops at 2.5.
  scrollView_->zoomToRect(ui::Rect(point.x - kZoomSquare / 2, point.y - kZoomSquare / 2, kZoomSquare, kZoomSquare),
                          true);
}

void PhotoView::hiddenOrShow(ui::TapGestureRecognizer*) {
  if (delegete_) delegete_->hiddenOrShow(this);
}

#include "view/common/AutoZoomImageView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ImageLoader.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {
std::mt19937& randomEngine() {
  static std::mt19937 engine{std::random_device{}()};
  return engine;
}

// A whole number from 0 to the whole part of `overflow`.
double randomOffset(double overflow) {
  // The small addition keeps an overflow such as 49.9999999999 from being floored to 49, and the
  // clamp at 0 keeps the range valid when the overflow is negative. An overflow of 50.7 gives a
  // whole number from 0 to 50.
  int top = std::max(0, static_cast<int>(std::floor(overflow + 1e-9)));
  return std::uniform_int_distribution<int>(0, top)(randomEngine());
}
}  // namespace

std::shared_ptr<AutoZoomImageView> AutoZoomImageView::initWithFrame(const ui::Rect& frame) {
  auto view = std::make_shared<AutoZoomImageView>();
  view->setup(frame);
  return view;
}

void AutoZoomImageView::awakeFromNib() {
  ui::ScrollView::awakeFromNib();
  setup(frame());
}

void AutoZoomImageView::setup(const ui::Rect& frame) {
  // An interface file may build the view with initWithFrame (the file's frame) before it wakes it:
  // one placeholder and one content view all the same.
  if (ready_) return;
  ui::ScrollView::setFrame(frame);
  selfSize_ = frame.size;
  width_ = frame.width();
  height_ = frame.height();
  setBackgroundColor(ui::Color::clear());
  placeholder_ = std::make_shared<ui::ImageView>();
  placeholder_->setTag(kPlaceholderTag);
  placeholder_->setBackgroundColor(ui::Color::clear());
  placeholder_->setImage(ui::Image::named("moren.png"));
  // Added before the content view, so the picture lies over it.
  addSubview(placeholder_);
  makeContentView();
  setClipsToBounds(false);
  setUserInteractionEnabled(false);
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);
  // Set last: until then setFrame only passes the frame to the scroll view and leaves the child
  // views alone.
  ready_ = true;
}

void AutoZoomImageView::makeContentView() {
  if (contentView_) return;
  contentView_ = std::make_shared<ui::ImageView>(bounds());
  contentView_->setTag(kContentViewTag);
  contentView_->setBackgroundColor(ui::Color::clear());
  addSubview(contentView_);
}

void AutoZoomImageView::setImageUrl(const std::string& url, ui::ImageRef placeHolderImage) {
  setClipsToBounds(true);
  makeContentView();
  contentView_->setImage(std::move(placeHolderImage));
  // Stored before the load starts, because the completion compares its own address with this one.
  url_ = url;
  isImaged_ = !url.empty();
  setIsLoaded(false);
  changeImageView();
  if (url.empty()) return;
  // The completion holds the view weakly, so a load still under way does not keep a discarded view
  // alive.
  std::weak_ptr<ui::Responder> weak = weak_from_this();
  ui::ImageLoader::shared().load(url, {{"Accept", "image/*"}}, [weak, url](ui::ImageRef image) {
    auto self = std::static_pointer_cast<AutoZoomImageView>(weak.lock());
    // A view given another address meanwhile (a reused cell) keeps the newer picture.
    if (!self || !image || self->url_ != url) return;
    self->setIsLoaded(true);
    self->contentView_->setImage(image);
    // The layout depends on the picture's size, so it has to run again after the new image is set.
    self->changeImageView();
  });
}

// Shows a local picture without touching url_ or the loaded flag.
void AutoZoomImageView::setImage(ui::ImageRef image) {
  makeContentView();
  contentView_->setImage(std::move(image));
  changeImageView();
}

void AutoZoomImageView::setIsLoaded(bool loaded) {
  isLoaded_ = loaded;
  if (loaded) {
    if (spinner_) {
      spinner_->stopAnimating();
      spinner_->removeFromSuperview();
      spinner_.reset();
    }
    return;
  }
  if (isShowActivietView_ && !spinner_) {
    spinner_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::White);
    spinner_->setTag(kSpinnerTag);
    spinner_->setBackgroundColor(ui::Color::clear());
    spinner_->setFrame(ui::Rect(0, 0, 30, 30));
    spinner_->setCenter({frame().width() / 2, frame().height() / 2});
    addSubview(spinner_);
  }
  if (spinner_) spinner_->startAnimating();
}

void AutoZoomImageView::setFrame(const ui::Rect& frame) {
  ui::ScrollView::setFrame(frame);
  if (!ready_) return;
  selfSize_ = frame.size;
  // Without a picture changeImageView returns before it places the content view, so this full-size
  // frame is the one that then stands.
  if (contentView_) contentView_->setFrame(ui::Rect(0, 0, frame.width(), frame.height()));
  if (spinner_) spinner_->setCenter({frame.width() / 2, frame.height() / 2});
  changeImageView();
}

void AutoZoomImageView::setBackgroundImageViewWithY(double y) {
  // Zero means no fixed top: the next layout centres the placeholder vertically again.
  bgViewY_ = static_cast<float>(y);
  if (placeholder_) {
    ui::Rect f = placeholder_->frame();
    placeholder_->setFrame(ui::Rect(f.x(), y, f.width(), f.height()));
  }
}

void AutoZoomImageView::changeImageView() {
  if (!placeholder_) return;
  double W = selfSize_.width, H = selfSize_.height;
  double w = frame().width(), h = frame().height();
  // The default placeholder, fitted inside W × H keeping its aspect.
  ui::Size p = placeholder_->image() ? placeholder_->image()->size() : ui::Size{};
  double pw = 0, ph = 0;
  if (p.width > 0 && p.height > 0 && W > 0 && H > 0) {
    // The side with the larger ratio limits the size. A 200 × 100 image in 100 × 100 compares 2
    // with 1, so it becomes 100 wide and 50 high and, with no fixed top, sits at y = 25.
    if (p.width / W > p.height / H) {
      pw = W;
      ph = std::floor(p.height * W / p.width);
    } else {
      ph = H;
      pw = std::floor(p.width * H / p.height);
    }
  }
  placeholder_->setFrame(ui::Rect((w - pw) / 2, bgViewY_ != 0 ? bgViewY_ : (h - ph) / 2, pw, ph));

  ui::ImageRef picture = contentView_ ? contentView_->image() : nullptr;
  if (!picture) {
    placeholder_->setAlpha(1);
    return;
  }
  placeholder_->setAlpha(0);
  ui::Size s = picture->size();
  if (s.width <= 0 || s.height <= 0) return;
  if (type_ == 0) {
    if (W <= 0 || H <= 0) return;
    double cw, ch;
    // Type 0 shows the whole picture, centred: 400 × 200 in 100 × 100 becomes 100 × 50 with 25
    // free above and below.
    if (s.width / W >= s.height / H) {
      cw = W;
      ch = s.height * W / s.width;
    } else {
      ch = H;
      cw = s.width * H / s.height;
    }
    contentView_->setFrame(ui::Rect((w - cw) / 2, (h - ch) / 2, cw, ch));
    return;
  }
  if (W == 0 || H == 0) return;
  double cw, ch;
  // The other types fill the view and let the longer side run over: 400 × 200 in 100 × 100 becomes
  // 200 × 100, so ox is 100 and oy is 0.
  if (s.width / W > s.height / H) {
    ch = h;
    cw = s.width * h / s.height;
  } else {
    cw = w;
    ch = s.height * w / s.width;
  }
  double ox = cw - w, oy = ch - h;
  // Type 1 shifts the picture by a random part of the overflow, drawn anew at each layout; the
  // remaining types centre it, at x = -50 in the example above.
  if (type_ == 1)
    contentView_->setFrame(ui::Rect(-randomOffset(ox), -randomOffset(oy), cw, ch));
  else
    contentView_->setFrame(ui::Rect(-(ox / 2), -(oy / 2), cw, ch));
}

void AutoZoomImageView::setZoomEnable() {
  setUserInteractionEnabled(true);
  setDelegate(this);
  setMinimumZoomScale(1);
  setMaximumZoomScale(3);
  setContentSize({width_, height_});
  setContentOffset({0, 0});
  // A second call resets the zoom limits, content size and offset but must not add another
  // recognizer, or one double tap would be handled twice.
  if (doubleTap_) return;
  doubleTap_ = std::make_shared<ui::TapGestureRecognizer>();
  doubleTap_->setNumberOfTapsRequired(2);
  doubleTap_->setNumberOfTouchesRequired(1);
  doubleTap_->addTarget(this, &AutoZoomImageView::tapImgViewHandleTwice);
  addGestureRecognizer(doubleTap_);
}

void AutoZoomImageView::tapImgViewHandleTwice(ui::TapGestureRecognizer*) {
  if (isTwiceTaping_) return;
  isTwiceTaping_ = true;
  // Any enlarged scale goes back to 1, so a picture pinched to 2 shrinks on a double tap;
  // otherwise it jumps to the maximum of 3.
  if (currentScale_ > 1) {
    currentScale_ = 1;
    setZoomScale(1, true);
  } else {
    // True only during the setZoomScale call, so code run from inside that call can tell a double
    // tap from a pinch.
    isDoubleTapingForZoom_ = true;
    currentScale_ = 3;
    setZoomScale(3, true);
    isDoubleTapingForZoom_ = false;
  }
  std::weak_ptr<ui::Responder> weak = weak_from_this();
  // Further double taps are ignored until this delay has passed, which keeps a new zoom from
  // starting in the middle of the animated one.
  foundation::RunLoop::main().performAfter(kDoubleTapLock, [weak] {
    if (auto self = std::static_pointer_cast<AutoZoomImageView>(weak.lock())) self->twiceTaping();
  });
}

void AutoZoomImageView::twiceTaping() { isTwiceTaping_ = false; }

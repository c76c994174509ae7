/*
 * Draws a seek bar from thin image views and a draggable point, and turns a finished drag into a
 * position in seconds. The point's frame is the source of the layout: position updates and drags
 * both move it first, then the played and unplayed parts are laid out around its centre. A sliding
 * flag keeps player updates from pulling the point away from the finger. Totals of zero or not a
 * number are expected, so divisions are guarded or their results checked.
 */
#include "view/media/MediaProgressView.h"

#include "platform/foundation/Logger.h"

#include <cmath>

namespace {

std::shared_ptr<ui::ImageView> progressPart(double x, double y, std::optional<ui::Color> colour) {
  auto part = std::make_shared<ui::ImageView>(ui::Rect(x, y, 0, MediaProgressView::kPartHeight));
  part->setBackgroundColor(std::move(colour));
  return part;
}

void setPartFrame(ui::View& part, double x, double width) {
  const ui::Rect& f = part.frame();
  part.setFrame(ui::Rect(x, f.y(), width, f.height()));
}

}  // namespace

// Building happens after make_shared because it needs a shared pointer to the view itself for the
// gesture's delegate, which a constructor could not yet obtain.
std::shared_ptr<MediaProgressView> MediaProgressView::initWithFrame(const ui::Rect& frame) {
  auto view = std::make_shared<MediaProgressView>();
  view->build(frame);
  return view;
}

void MediaProgressView::build(const ui::Rect& frame) {
  setFrame(ui::Rect(frame.x(), frame.y(), frame.width(), kHeight));
  const double w = frame.width();
  const double y = (kHeight - kPartHeight) / 2;
  _imgRightProgress = progressPart(w - kEndInset, y, ui::Color::rgb255(68, 68, 68));
  _imgPlayableProgress = progressPart(0, y, ui::Color::white());
  _imgPlayableProgressRight = progressPart(0, y, std::nullopt);
  _imgLeftProgress = progressPart(kEndInset, y, rightProgressColor_.value_or(ui::Color::rgba(1, 0, 0)));
  // Later subviews cover earlier ones, so the played part lies over the loaded part, and the
  // point, added afterwards, over both.
  for (auto& part : {_imgRightProgress, _imgPlayableProgress, _imgPlayableProgressRight, _imgLeftProgress})
    addSubview(part);

  _btnSplit = std::make_shared<ui::Button>(ui::Rect(0, kPointY, kPointWidth, kPointHeight));
  changeView();
  _btnSplit->setBackgroundColor(ui::Color::clear());
  _btnSplit->setImage(ui::Image::named(kPointImage), ui::ControlStateNormal);
  _btnSplit->setContentEdgeInsets({20, 20, 20, 20});
  addSubview(_btnSplit);

  pan_ = std::make_shared<ui::PanGestureRecognizer>();
  pan_->setMaximumNumberOfTouches(1);
  // This pointer shares ownership with the view itself while pointing at its delegate base.
  pan_->setDelegate(std::shared_ptr<ui::GestureRecognizerDelegate>(sharedAs<MediaProgressView>(), this));
  pan_->addTarget(this, &MediaProgressView::handlePan);
  addGestureRecognizer(pan_);

  allTime_ = 1;
  setCurrentTimer(1, 1);
}

// A 300 point bar gives trunc(300 - 12.5) = 287. Drag positions are whole numbers too, so the
// point can reach this value exactly and then stands for the full total.
double MediaProgressView::travel() const {
  return std::trunc(frame().width() - (_btnSplit ? _btnSplit->frame().width() : kPointWidth));
}

void MediaProgressView::setRightProgressColor(std::optional<ui::Color> color) {
  rightProgressColor_ = std::move(color);
  // An empty colour is stored but leaves the part's present colour in place.
  if (_imgLeftProgress && rightProgressColor_) _imgLeftProgress->setBackgroundColor(rightProgressColor_);
}

void MediaProgressView::setCurrentTimer(double position, double playable) {
  // Nothing is stored during a drag either; the next update after it brings fresh values.
  if (_isSliding) return;
  _currentTime = position;
  _currentPlayableTime = playable;
  if (!std::isnan(position) && allTime_ != 0) {
    // With a width of 300, position 50 of 200 gives 50 / 200 * 287 = 71.75.
    double x = position / allTime_ * travel();
    // A total that is not a number (a live stream's) gives no place for the point either.
    if (std::isfinite(x)) movePointTo(x);
  }
  changeView();
}

void MediaProgressView::movePointTo(double x) {
  const ui::Rect& f = _btnSplit->frame();
  _btnSplit->setFrame(ui::Rect(x, f.y(), f.width(), f.height()));
}

void MediaProgressView::changeView() {
  const double w = frame().width();
  // For a point at 71.75 the centre is 78: the played part covers 3 to 78 and the unplayed part 78
  // to 297.
  const double c = _btnSplit->frame().x() + _btnSplit->frame().width() / 2;
  setPartFrame(*_imgLeftProgress, kEndInset, c - kEndInset);
  setPartFrame(*_imgRightProgress, c, w - c - kEndInset);

  const double p = _currentPlayableTime;
  auto& end = *_imgPlayableProgressRight;
  if (p == 0) {
    setPartFrame(*_imgPlayableProgress, _imgPlayableProgress->frame().x(), 0);
    setPartFrame(end, end.frame().x(), 0);
  } else if (p == allTime_) {
    setPartFrame(end, w - end.frame().width(), kEndInset);
    setPartFrame(*_imgPlayableProgress, kEndInset, w - 2 * kEndInset);
  } else if (allTime_ != 0) {
    // On a 300 point bar, 100 loaded of 200 gives 150: the loaded part covers 3 to 153 and its end
    // piece 153 to 156.
    double loaded = w * p / allTime_;
    if (!std::isfinite(loaded)) return;
    setPartFrame(*_imgPlayableProgress, kEndInset, loaded);
    setPartFrame(end, kEndInset + loaded, kEndInset);
  }
}

void MediaProgressView::handlePan(ui::PanGestureRecognizer* pan) {
  if (!pan) return;
  switch (pan->state()) {
    case ui::GestureState::Changed: {
      _isSliding = true;
      double x = std::trunc(pan->locationInView(this).x);
      x = std::fmin(std::fmax(x, 0), travel());
      movePointTo(x);
      changeView();
      break;
    }
    case ui::GestureState::Ended: {
      // Cleared before the delegate is told, so that a position update made from the callback is
      // not ignored.
      _isSliding = false;
      auto* listener = delegate_.get();
      if (!listener) return;
      const double t = travel();
      // With a travel of 287 and a total of 574, a point at 100 means 574 * 100 / 287 = 200
      // seconds. A bar with no room to travel gives 0.
      double chosen = t > 0 ? allTime_ * _btnSplit->frame().x() / t : 0;
      // The limit of 9e18 lies below the largest int64_t, about 9.22e18, so the cast further down
      // stays defined.
      if (!std::isfinite(chosen) || std::fabs(chosen) > 9e18) {
        foundation::log::info("MediaProgressView: no position to seek to with a total of " + std::to_string(allTime_));
        return;
      }
      listener->progressViewSelectCurrentTime(*this, static_cast<int64_t>(std::trunc(chosen)));
      break;
    }
    case ui::GestureState::Cancelled:
      // A drag the system took away chose nothing, but the bar follows the player again.
      _isSliding = false;
      break;
    default: break;
  }
}

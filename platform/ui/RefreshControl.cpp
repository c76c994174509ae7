/*
 * Turns scroll offsets into refresh states and refresh states into insets, texts and pictures. A
 * control joins a scroll view in willMoveToSuperview; from then on the scroll callbacks move it
 * between Idle and Pulling, or straight to Refreshing for the auto footer, and letting go while
 * Pulling starts the refresh. The effects hang on the virtual setState: each override first
 * returns if the state is unchanged, then calls its base and adds its own part. The refreshing
 * callback is posted to the main loop, and the control stays in Refreshing until endRefreshing or
 * another setState.
 */
#include "platform/ui/RefreshControl.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Gesture.h"

#include <algorithm>
#include <cmath>

namespace ui {

// Component

RefreshComponent::~RefreshComponent() {
  // The scroll view may be going away itself (its subviews go last).
  if (scrollView_ && !scrollViewAlive_.expired()) scrollView_->removeObserver(this);
}

// Leaves the old scroll view before joining the new one. A null parent, or one that is not a
// ScrollView, leaves scrollView_ null, and the control then works without insets or offsets. The
// weak pointer is kept beside the raw one to tell whether the raw one may still be used.
void RefreshComponent::willMoveToSuperview(View* newSuperview) {
  if (scrollView_ && !scrollViewAlive_.expired()) scrollView_->removeObserver(this);
  scrollView_ = dynamic_cast<ScrollView*>(newSuperview);
  scrollViewAlive_.reset();
  if (scrollView_) {
    scrollViewAlive_ = scrollView_->weak_from_this();
    scrollView_->addObserver(this);
    setNeedsLayout();
  }
}

void RefreshComponent::setState(RefreshState state) { state_ = state; }

// Does nothing during a refresh, so the inset grows and the callback is posted once per refresh.
void RefreshComponent::beginRefreshing() {
  if (state_ == RefreshState::Refreshing) return;
  setState(RefreshState::Refreshing);
}

void RefreshComponent::endRefreshing() {
  if (state_ != RefreshState::Refreshing) return;
  setState(RefreshState::Idle);
}

// The callback runs in a later pass of the main loop, after the setState that asked for it has
// returned. The state is checked again there: a refresh ended in the meantime calls nothing, and a
// control that has gone is skipped.
void RefreshComponent::executeRefreshingCallback() {
  std::weak_ptr<Responder> weak = weak_from_this();
  foundation::RunLoop::main().post([weak] {
    auto self = std::static_pointer_cast<RefreshComponent>(weak.lock());
    if (self && self->state_ == RefreshState::Refreshing && self->callback_) {
      // Called through a copy, so the callback may set another callback while it runs.
      auto callback = self->callback_;
      callback();
    }
  });
}

std::string RefreshComponent::dumpDetails() const {
  switch (state_) {
    case RefreshState::Idle: return " idle";
    case RefreshState::Pulling: return " pulling";
    case RefreshState::Refreshing: return " refreshing";
    case RefreshState::NoMoreData: return " no-more-data";
    default: return {};
  }
}

std::string RefreshStateText::titleForState(RefreshState state) const {
  auto it = titles_.find(state);
  return it == titles_.end() ? std::string() : it->second;
}

// Header

void RefreshHeader::placeSubviews() {
  double w = scrollView_ ? scrollView_->frame().width() : frame().width();
  // A negative y puts the header just above the content's origin, out of sight until the content
  // is pulled down.
  setFrame(Rect(0, -kHeight, w, kHeight));
}

void RefreshHeader::setState(RefreshState state) {
  RefreshState old = state_;
  if (state == old) return;
  RefreshComponent::setState(state);
  if (!scrollView_) {
    if (state == RefreshState::Refreshing) executeRefreshingCallback();
    return;
  }
  // Holds the scroll view until this method returns, whatever the calls below set off.
  auto keep = scrollView_->weak_from_this().lock();
  if (state == RefreshState::Refreshing) {
    EdgeInsets in = scrollView_->contentInset();
    // Remembers what was added so that ending takes off the same amount. With a top inset of 64
    // the refresh makes it 118 and scrolls to -118; ending restores 64.
    insetAdded_ = kHeight;
    in.top += kHeight;
    scrollView_->setContentInset(in);
    // During a drag the offset is left to the finger.
    if (!scrollView_->isDragging()) scrollView_->setContentOffset({scrollView_->contentOffset().x, -in.top}, true);
    executeRefreshingCallback();
  } else if (old == RefreshState::Refreshing) {
    EdgeInsets in = scrollView_->contentInset();
    in.top -= insetAdded_;
    insetAdded_ = 0;
    scrollView_->setContentInset(in);
    // The smaller inset can leave the offset above the new resting place, as -118 is above -64;
    // only then is it scrolled back.
    if (scrollView_->contentOffset().y < -in.top && !scrollView_->isDragging())
      scrollView_->setContentOffset({scrollView_->contentOffset().x, -in.top}, true);
  }
}

void RefreshHeader::observedScrollViewDidScroll(ScrollView& sv) {
  // While refreshing, the inset includes the header's own height, so the figures below would not
  // measure a pull.
  if (state_ == RefreshState::Refreshing) return;
  double happen = -sv.contentInset().top;
  double y = sv.contentOffset().y;
  pullingPercent_ = std::max(0.0, (happen - y) / kHeight);
  if (y > happen) return;
  // Offsets fall as the content is pulled down. With a top inset of 64, happen is -64 and
  // threshold -118: at -91 the percent is 0.5, below -118 the state becomes Pulling, and back at
  // -118 or above it is Idle again.
  double threshold = happen - kHeight;
  if (!sv.isDragging()) return;
  if (state_ == RefreshState::Idle && y < threshold)
    setState(RefreshState::Pulling);
  else if (state_ == RefreshState::Pulling && y >= threshold)
    setState(RefreshState::Idle);
}

void RefreshHeader::observedScrollViewWillEndDragging(ScrollView&) {
  if (state_ == RefreshState::Pulling) beginRefreshing();
}

// State header

void RefreshStateHeader::prepare() {
  stateLabel_ = std::make_shared<Label>();
  stateLabel_->setFont(Font::boldSystemFont(14));
  stateLabel_->setTextAlignment(TextAlignment::Center);
  addSubview(stateLabel_);
  timeLabel_ = std::make_shared<Label>();
  timeLabel_->setFont(Font::boldSystemFont(14));
  timeLabel_->setTextAlignment(TextAlignment::Center);
  addSubview(timeLabel_);
}

void RefreshStateHeader::placeSubviews() {
  RefreshHeader::placeSubviews();
  double w = frame().width(), h = frame().height();
  if (timeLabel_->isHidden()) {
    stateLabel_->setFrame(Rect(0, 0, w, h));
  } else {
    stateLabel_->setFrame(Rect(0, 0, w, h / 2));
    timeLabel_->setFrame(Rect(0, h / 2, w, h / 2));
  }
}

void RefreshStateHeader::setState(RefreshState state) {
  // Tested here too, before the base call, because that call overwrites state_. The label must
  // exist by now, so prepare comes before the first setState.
  if (state == state_) return;
  RefreshHeader::setState(state);
  stateLabel_->setText(titleForState(state));
}

// Picture header

void RefreshGifHeader::prepare() {
  RefreshStateHeader::prepare();
  gif_ = std::make_shared<ImageView>();
  addSubview(gif_);
}

void RefreshGifHeader::setImages(const std::vector<ImageRef>& images, RefreshState state) {
  images_[state] = images;
  if (state == state_) {
    // Re-shows the current state's pictures.
    RefreshState current = state_;
    state_ = RefreshState::None;
    setState(current);
  }
}

const std::vector<ImageRef>& RefreshGifHeader::imagesForState(RefreshState state) const {
  static const std::vector<ImageRef> none;
  auto it = images_.find(state);
  return it == images_.end() ? none : it->second;
}

void RefreshGifHeader::placeSubviews() {
  RefreshStateHeader::placeSubviews();
  double w = frame().width(), h = frame().height();
  bool textShown = !stateLabel().isHidden() && !stateLabel().text().empty();
  // Beside the state text, or centred without it.
  double textWidth = textShown ? TextMeasurer::size(stateLabel().text(), stateLabel().font()).width : 0;
  // The picture box is 50 wide and ends 20 before the centred text. In a width of 320 with text
  // 100 wide, the text starts at 110 and the box covers 40 to 90; without text the box starts at
  // 135.
  double x = textShown ? w / 2 - textWidth / 2 - 20 - 50 : w / 2 - 25;
  gif_->setFrame(Rect(x, 0, 50, h));
  gif_->setContentMode(textShown ? ContentMode::Right : ContentMode::Center);
}

void RefreshGifHeader::showPullingFrame() {
  const auto& images = imagesForState(RefreshState::Pulling);
  if (images.empty()) return;
  gif_->stopAnimating();
  // The percent passes 1 once the pull exceeds the header's height, so the index is capped: 10
  // images at 1.2 give 12, which becomes 9.
  size_t index = std::min(images.size() - 1, static_cast<size_t>(pullingPercent_ * static_cast<double>(images.size())));
  gif_->setImage(images[index]);
}

void RefreshGifHeader::setState(RefreshState state) {
  if (state == state_) return;
  RefreshStateHeader::setState(state);
  const auto& images = imagesForState(state);
  // A state without pictures leaves the picture view as it is.
  if (images.empty()) return;
  if (state == RefreshState::Refreshing) {
    gif_->setAnimationImages(images);
    // One round takes 0.1 s per picture, so 10 pictures take 1 s.
    gif_->setAnimationDuration(static_cast<double>(images.size()) * kFrameDuration);
    gif_->setImage(images.front());
    gif_->startAnimating();
  } else if (state == RefreshState::Pulling) {
    showPullingFrame();
  } else {
    gif_->stopAnimating();
    gif_->setAnimationImages({});
    gif_->setImage(images.front());
  }
  // The picture's place depends on the width of the state text, which has just changed.
  setNeedsLayout();
}

void RefreshGifHeader::observedScrollViewDidScroll(ScrollView& sv) {
  RefreshHeader::observedScrollViewDidScroll(sv);
  if (state_ == RefreshState::Pulling) showPullingFrame();
}

// Back footer

void RefreshBackFooter::prepare() {
  stateLabel_ = std::make_shared<Label>();
  stateLabel_->setFont(Font::boldSystemFont(14));
  stateLabel_->setTextAlignment(TextAlignment::Center);
  addSubview(stateLabel_);
  arrow_ = std::make_shared<ImageView>();
  addSubview(arrow_);
}

double RefreshBackFooter::happenOffset() const {
  // The offset at which the footer starts to come into sight.
  EdgeInsets in = scrollView_->contentInset();
  // The footer's own added inset is left out, so the result is the same during a refresh as before
  // it. For a frame of 600, insets of 64 and 0 and content of 1000, shown is 536, delta 464 and
  // the result 400. Content that fits gives the resting offset, -64.
  double shown = scrollView_->frame().height() - in.bottom + insetAdded_ - in.top;
  double delta = scrollView_->contentSize().height - shown;
  return delta > 0 ? delta - in.top : -in.top;
}

void RefreshBackFooter::placeSubviews() {
  if (scrollView_) {
    EdgeInsets in = scrollView_->contentInset();
    double visible = scrollView_->frame().height() - in.top - (in.bottom - insetAdded_);
    // Short content puts the footer at the end of the visible area instead of right below the
    // content: with content of 300 in the frame above, y is 536.
    double y = std::max(scrollView_->contentSize().height, visible);
    setFrame(Rect(0, y, scrollView_->frame().width(), kHeight));
  }
  double w = frame().width(), h = frame().height();
  stateLabel_->setFrame(Rect(0, 0, w, h));
  arrow_->setFrame(Rect(w / 2 - 100, (h - 40) / 2, 15, 40));
}

void RefreshBackFooter::setState(RefreshState state) {
  RefreshState old = state_;
  if (state == old) return;
  RefreshFooter::setState(state);
  stateLabel_->setText(titleForState(state));
  arrow_->setHidden(state == RefreshState::Refreshing || state == RefreshState::NoMoreData);
  // Pulling turns the arrow by half a circle; other states put it back upright.
  arrow_->setTransform(state == RefreshState::Pulling ? AffineTransform::rotation(M_PI) : AffineTransform{});
  if (!scrollView_) {
    if (state == RefreshState::Refreshing) executeRefreshingCallback();
    return;
  }
  auto keep = scrollView_->weak_from_this().lock();
  if (state == RefreshState::Refreshing) {
    EdgeInsets in = scrollView_->contentInset();
    in.bottom += kHeight;
    insetAdded_ = kHeight;
    scrollView_->setContentInset(in);
    executeRefreshingCallback();
  } else if (old == RefreshState::Refreshing && insetAdded_ > 0) {
    EdgeInsets in = scrollView_->contentInset();
    in.bottom -= insetAdded_;
    insetAdded_ = 0;
    scrollView_->setContentInset(in);
    Point max = scrollView_->maximumContentOffset();
    // Without the added inset the offset may lie past the end, so it is brought back to the new
    // maximum unless a finger holds it.
    if (scrollView_->contentOffset().y > max.y && !scrollView_->isDragging())
      scrollView_->setContentOffset({scrollView_->contentOffset().x, max.y}, true);
  }
}

void RefreshBackFooter::observedScrollViewDidScroll(ScrollView& sv) {
  if (state_ == RefreshState::Refreshing || state_ == RefreshState::NoMoreData) return;
  double y = sv.contentOffset().y, happen = happenOffset();
  pullingPercent_ = std::max(0.0, (y - happen) / kHeight);
  if (y <= happen || !sv.isDragging()) return;
  // With happen at 400 the threshold is 444: an offset of 445 means Pulling, 444 or less means
  // Idle again.
  double threshold = happen + kHeight;
  if (state_ == RefreshState::Idle && y > threshold)
    setState(RefreshState::Pulling);
  else if (state_ == RefreshState::Pulling && y <= threshold)
    setState(RefreshState::Idle);
}

void RefreshBackFooter::observedScrollViewWillEndDragging(ScrollView&) {
  if (state_ == RefreshState::Pulling) beginRefreshing();
}

// Auto footer

void RefreshAutoFooter::prepare() {
  stateLabel_ = std::make_shared<Label>();
  stateLabel_->setFont(Font::boldSystemFont(14));
  stateLabel_->setTextAlignment(TextAlignment::Center);
  stateLabel_->setUserInteractionEnabled(true);
  auto tap = std::make_shared<TapGestureRecognizer>();
  tap->addTarget(this, &RefreshAutoFooter::stateLabelClick);
  stateLabel_->addGestureRecognizer(tap);
  addSubview(stateLabel_);
}

void RefreshAutoFooter::willMoveToSuperview(View* newSuperview) {
  // Keeps room below the content for itself while it is installed.
  if (scrollView_ && newSuperview != scrollView_) {
    EdgeInsets in = scrollView_->contentInset();
    in.bottom -= kHeight;
    scrollView_->setContentInset(in);
  }
  // Worked out before the base call, which overwrites scrollView_. Moving to the same scroll view
  // neither takes nor adds room.
  bool joining = newSuperview && newSuperview != scrollView_;
  RefreshFooter::willMoveToSuperview(newSuperview);
  if (joining && scrollView_) {
    EdgeInsets in = scrollView_->contentInset();
    in.bottom += kHeight;
    scrollView_->setContentInset(in);
  }
}

void RefreshAutoFooter::placeSubviews() {
  if (scrollView_) setFrame(Rect(0, scrollView_->contentSize().height, scrollView_->frame().width(), kHeight));
  stateLabel_->setFrame(Rect(0, 0, frame().width(), frame().height()));
}

void RefreshAutoFooter::setState(RefreshState state) {
  if (state == state_) return;
  RefreshFooter::setState(state);
  stateLabel_->setText(state == RefreshState::Refreshing && refreshingTitleHidden_ ? "" : titleForState(state));
  // The inset stays as it is, since the room was made on joining.
  if (state == RefreshState::Refreshing) executeRefreshingCallback();
}

void RefreshAutoFooter::observedScrollViewDidScroll(ScrollView& sv) {
  if (state_ != RefreshState::Idle) return;
  EdgeInsets in = sv.contentInset();
  double contentH = sv.contentSize().height;
  // Only a list longer than the screen loads by itself, once its end (the footer) is in sight.
  if (in.top + contentH <= sv.frame().height()) return;
  // With content of 1000, a frame of 600 and a bottom inset of 44, loading starts at 444, when the
  // whole footer shows. No drag is required, and the Idle check above stops a second start during
  // a load.
  if (sv.contentOffset().y >= contentH - sv.frame().height() + in.bottom) beginRefreshing();
}

void RefreshAutoFooter::stateLabelClick() {
  // Taps count only in Idle, so they do nothing during a load or after NoMoreData.
  if (state_ == RefreshState::Idle) beginRefreshing();
}

// Installation

RefreshHeader* refreshHeader(const ScrollView& sv) {
  // Looks at direct subviews only and returns the first match.
  for (auto& sub : sv.subviews())
    if (auto* h = dynamic_cast<RefreshHeader*>(sub.get())) return h;
  return nullptr;
}

RefreshFooter* refreshFooter(const ScrollView& sv) {
  for (auto& sub : sv.subviews())
    if (auto* f = dynamic_cast<RefreshFooter*>(sub.get())) return f;
  return nullptr;
}

void setRefreshHeader(ScrollView& sv, std::shared_ptr<RefreshHeader> header) {
  // The old header goes first, so the lookup finds one header at most. Passing the installed
  // header takes it out and puts it back, the parameter keeping it alive meanwhile; null only
  // removes.
  if (auto* old = refreshHeader(sv)) old->removeFromSuperview();
  if (header) sv.insertSubview(header, 0);
}

void setRefreshFooter(ScrollView& sv, std::shared_ptr<RefreshFooter> footer) {
  // Removing the old footer also lets an auto footer give back its room before the new one claims
  // its own.
  if (auto* old = refreshFooter(sv)) old->removeFromSuperview();
  if (footer) sv.addSubview(footer);
}

}  // namespace ui

/*
 * Shows banners in a cycling carousel with a title and either dots or a page number, and turns
 * them by a repeating timer. setItems() feeds the carousel, the indicator and the timer together.
 * Each turn only scrolls the carousel; its delegate call then brings the title and indicator into
 * line. The carousel counts pages from 1, while the indicators, the item list and this view's own
 * delegate count from 0.
 */
#include "view/common/SlideView.h"

SlideView::~SlideView() {
  // Stops the repeating timer along with the view instead of leaving it to its next tick.
  if (timer_) timer_->invalidate();
}

void SlideView::buildCarousel(bool isShowVideo) {
  setBackgroundColor(ui::Color::white());
  imagesView_ = CycleScrollView::initWithFrame(bounds(), CycleScrollView::Horizontal, {});
  imagesView_->setDelegate(this);
  imagesView_->setIsShowVideo(isShowVideo);
  imagesView_->setBackgroundColor(ui::Color::clear());
  addSubview(imagesView_);
}

std::shared_ptr<SlidePageControl> SlideView::makeDots(const ui::Rect& frame) {
  auto dots = SlidePageControl::initWithFrame(frame);
  dots->setSelected(false);
  dots->setBackgroundColor(ui::Color::clear());
  // Has to come before setNumber(), which chooses the selected dot's picture while it builds the
  // row.
  dots->setSelectIsBlue(true);
  return dots;
}

std::shared_ptr<SlideView> SlideView::initWithFrame(const ui::Rect& frame, bool isShowVideo, bool isOneStyle,
                                                    bool isPageNumber) {
  auto view = std::make_shared<SlideView>();
  view->setFrame(frame);
  view->isPageNumber_ = isPageNumber;
  // The carousel goes in first, so the strip, title and indicator added later lie above it.
  view->buildCarousel(isShowVideo);
  double w = frame.width(), h = frame.height();
  auto strip = std::make_shared<ui::ImageView>(ui::Image::named("slide_bg"));
  strip->setFrame(ui::Rect(0, h - 70, w, 70));
  view->addSubview(strip);
  auto title = std::make_shared<ui::Label>();
  title->setTextAlignment(ui::TextAlignment::Left);
  title->setTextColor(ui::Color::white());
  title->setFont(ui::Font::boldSystemFont(isOneStyle ? 16 : 15));
  title->setShadowColor(ui::Color::rgba(0, 0, 0, 0.6));
  title->setShadowOffset({0.5, 0.5});
  double k = isOneStyle ? 35 : 29;
  // Exactly one of the two indicators is created here, and indicator() relies on that to find the
  // one to add, hide or show.
  if (isPageNumber) {
    title->setFrame(ui::Rect(10, h - k, w - 40, k));
    view->pageView_ = SlidePageView::initWithFrame(ui::Rect(w - 40, h - k, 40, k));
  } else {
    title->setFrame(ui::Rect(10, h - k, w - 70, k));
    view->pageControl_ = view->makeDots(ui::Rect(w - 70, h - k, 70, k));
  }
  view->labTitle_ = title;
  view->addSubview(title);
  view->addSubview(view->indicator()->sharedAs<ui::View>());
  return view;
}

std::shared_ptr<SlideView> SlideView::initBottomScotchWithFrame(const ui::Rect& frame) {
  auto view = std::make_shared<SlideView>();
  view->setFrame(frame);
  view->buildCarousel(false);
  double w = frame.width(), h = frame.height();
  auto strip = std::make_shared<ui::ImageView>(ui::Image::named("slide_bg"));
  strip->setFrame(ui::Rect(0, h - 41, w, 41));
  view->addSubview(strip);
  auto title = std::make_shared<ui::Label>();
  title->setFrame(ui::Rect(10, h - 35, w - 70, 35));
  title->setTextAlignment(ui::TextAlignment::Left);
  title->setTextColor(ui::Color::white());
  title->setFont(ui::Font::boldSystemFont(15));
  title->setShadowColor(ui::Color::black());
  title->setShadowOffset({1, 1});
  view->labTitle_ = title;
  view->addSubview(title);
  view->pageControl_ = view->makeDots(ui::Rect(w - 70, h - 35, 70, 35));
  view->addSubview(view->pageControl_);
  return view;
}

ui::View* SlideView::indicator() const {
  if (pageView_) return pageView_.get();
  return pageControl_.get();
}

void SlideView::setItems(const std::vector<std::shared_ptr<SlideItem>>& items) {
  items_ = items;
  // Switched on again first, because an earlier single banner may have turned scrolling off.
  imagesView_->mainScrollView()->setScrollEnabled(true);
  if (items.size() == 1) {
    if (auto* i = indicator()) i->setHidden(true);
    imagesView_->mainScrollView()->setScrollEnabled(false);
    // A list that shrinks to one banner stops the turning of the earlier list.
    if (timer_) timer_->invalidate();
    timer_.reset();
  } else if (items.size() > 1) {
    if (auto* i = indicator()) i->setHidden(false);
    // The old timer is stopped before a new one is scheduled; otherwise two would turn the pages,
    // and the new list wouldn't get a full interval for its first banner.
    if (timer_) timer_->invalidate();
    // The timer holds the view weakly, so it can't keep it alive, and it cancels itself if it
    // fires after the view is gone.
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    timer_ = foundation::RunLoop::main().scheduleTimer(kTurnInterval, true, [weak](foundation::Timer& t) {
      if (auto self = std::static_pointer_cast<SlideView>(weak.lock()))
        self->autoTimerOut(&t);
      else
        t.invalidate();
    });
  }
  imagesItems_.clear();
  std::vector<std::string> thumbs;
  for (auto& item : items) {
    // Null banners are left out of both lists, so a picture's position still matches its entry in
    // imagesItems_, which the delegate methods index.
    if (!item) continue;
    imagesItems_.push_back(item);
    thumbs.push_back(item->thumb());
  }
  imagesView_->setPictures(thumbs);
  if (pageControl_) pageControl_->setNumber(static_cast<int64_t>(items.size()));
  if (pageView_) pageView_->setNumber(static_cast<int64_t>(items.size()));
  if (!items.empty() && items.front()) labTitle_->setText(items.front()->title());
}

void SlideView::autoTimerOut(foundation::Timer*) {
  // Moves one page width to the right with animation and leaves the title and indicator alone. At
  // an offset of 320 and a width of 320 the target is 640.
  auto* scroll = imagesView_->mainScrollView();
  ui::Point o = scroll->contentOffset();
  double w = imagesView_->scrollFrame().width();
  scroll->setContentOffset({o.x + w, o.y}, true);
}

void SlideView::cycleScrollViewDelegateDidScrollImageView(CycleScrollView&, int64_t page) {
  if (imagesItems_.empty()) return;
  int64_t shown = pageView_ ? pageView_->index() : pageControl_ ? pageControl_->index() : 0;
  // The indicator already stands on this page, so nothing is redrawn. With index 1 shown, page 2
  // returns here, while page 3 sets index 2 and takes the title of the third banner.
  if (page == shown + 1) return;
  if (pageControl_) pageControl_->setPage(page - 1);
  if (pageView_) pageView_->setPage(page - 1);
  if (page >= 1 && page <= static_cast<int64_t>(imagesItems_.size()))
    labTitle_->setText(imagesItems_[static_cast<size_t>(page - 1)]->title());
}

void SlideView::cycleScrollViewDelegateDidSelectImageView(CycleScrollView&, int64_t page) {
  if (imagesItems_.empty()) return;
  // Keeps the view alive until the delegate returns, since its handler may drop the last other
  // reference, for instance by replacing the screen's content.
  auto keep = weak_from_this().lock();
  if (auto* d = delegate()) d->slideViewTapSelectIndex(*this, page - 1);
}

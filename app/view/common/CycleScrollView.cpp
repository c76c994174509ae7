/*
 * Shows an endless row of pictures with only three page views. refreshScrollView builds the
 * previous, current and next page around curPage_ and rests the scroller on the middle one. When
 * scrolling reaches either end, scrollViewDidScroll moves curPage_, tells the delegate and
 * rebuilds, which brings the offset back to the middle. initWithFrame builds no pages, so the
 * scroller stays empty until setPictures, setTitles or refreshScrollView is called.
 */
#include "view/common/CycleScrollView.h"

#include "platform/foundation/Logger.h"
#include "platform/ui/ImageView.h"
#include "view/common/AutoZoomImageView.h"
#include "view/common/EditionImages.h"

#include <cstdio>

std::shared_ptr<CycleScrollView> CycleScrollView::initWithFrame(const ui::Rect& frame, int64_t direction,
                                                                const std::vector<std::string>& pictures) {
  // Only this factory creates mainScrollView_, which the other methods use without a null check,
  // so a view has to be made here.
  auto view = std::make_shared<CycleScrollView>();
  view->setFrame(frame);
  view->scrollFrame_ = frame;
  view->scrollDirection_ = direction;
  view->imagesArray_ = pictures;
  view->totalPage_ = static_cast<int64_t>(pictures.size());
  view->curPage_ = 1;
  auto scroll = std::make_shared<ui::ScrollView>(frame);
  scroll->setBackgroundColor(ui::Color::clear());
  scroll->setShowsHorizontalScrollIndicator(false);
  scroll->setShowsVerticalScrollIndicator(false);
  scroll->setPagingEnabled(true);
  scroll->setDelegate(view.get());
  scroll->setDecelerationRate(0.3);
  // Three pages long on the scrolling axis only: a frame 320 wide gives 960, so the offset runs
  // from 0 to 640 and rests at 320.
  if (direction == Horizontal)
    scroll->setContentSize({frame.width() * 3, frame.height()});
  else
    scroll->setContentSize({frame.width(), frame.height() * 3});
  view->mainScrollView_ = scroll;
  view->addSubview(scroll);
  return view;
}

double CycleScrollView::pageLength() const {
  return scrollDirection_ == Horizontal ? scrollFrame_.width() : scrollFrame_.height();
}

void CycleScrollView::setPictures(const std::vector<std::string>& pictures) {
  if (pictures.empty()) return;
  imagesArray_ = pictures;
  totalPage_ = static_cast<int64_t>(pictures.size());
  curPage_ = 1;
  refreshScrollView();
}

void CycleScrollView::setTitles(const std::vector<std::string>& titles) {
  if (titles.empty()) return;
  titles_ = titles;
  refreshScrollView();
}

void CycleScrollView::clearAll() {
  // Walks a copy, because removing a page changes the scroller's own list of subviews.
  for (auto& page : std::vector<ui::ViewRef>(mainScrollView_->subviews())) page->removeFromSuperview();
}

// Wraps one step past either end and no further: of 5 pages, 0 becomes 5 and 6 becomes 1, but 7
// stays 7.
int64_t CycleScrollView::validPageValue(int64_t value) const {
  if (value == 0) return totalPage_;
  if (value == totalPage_ + 1) return 1;
  return value;
}

std::vector<std::string> CycleScrollView::getDisplayImagesWithCurpage(int64_t page) const {
  std::vector<std::string> out;
  // With 5 pictures, page 1 gives pages 5, 1 and 2, which are indexes 4, 0 and 1. A single picture
  // fills all three places.
  for (int64_t p : {validPageValue(page - 1), page, validPageValue(page + 1)}) {
    if (p >= 1 && p <= static_cast<int64_t>(imagesArray_.size()))
      out.push_back(imagesArray_[static_cast<size_t>(p - 1)]);
    else
      out.emplace_back();
  }
  return out;
}

void CycleScrollView::refreshScrollView() {
  if (imagesArray_.empty()) return;
  clearAll();
  curImages_ = getDisplayImagesWithCurpage(curPage_);
  double len = pageLength();
  auto placeholder = EditionImages::getCurrentBundleImage("news_bj_3");
  for (size_t i = 0; i < curImages_.size(); ++i) {
    double shift = len * static_cast<double>(i);
    ui::Rect f = scrollDirection_ == Horizontal ? scrollFrame_.offsetBy(shift, 0) : scrollFrame_.offsetBy(0, shift);
    auto page = AutoZoomImageView::initWithFrame(f);
    page->setUserInteractionEnabled(true);
    page->setType(2);
    if (isShowVideo_) {
      auto play = std::make_shared<ui::ImageView>(ui::Image::named("slide_play"));
      play->setFrame(ui::Rect(0, 0, 103, 103));
      play->setCenter({f.width() / 2, f.height() / 2});
      page->addSubview(play);
    }
    page->setImageUrl(curImages_[i], placeholder);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->setNumberOfTapsRequired(1);
    tap->setNumberOfTouchesRequired(1);
    // Pages are thrown away at each refresh, so each new one needs its own recognizer.
    tap->addTarget(this, &CycleScrollView::handleTap);
    page->addGestureRecognizer(tap);
    page->setBackgroundColor(ui::Color::clear());
    page->imageView()->setBackgroundColor(ui::Color::clear());
    mainScrollView_->addSubview(page);
  }
  // Without animation, the swap is not seen: the picture just scrolled to is now the middle page.
  if (scrollDirection_ == Horizontal)
    mainScrollView_->setContentOffset({len, 0});
  else
    mainScrollView_->setContentOffset({0, len});
}

void CycleScrollView::scrollViewDidScroll(ui::ScrollView& scrollView) {
  if (imagesArray_.empty()) return;
  // The delegate may release the last owner of this view, so it is held until the method ends.
  auto keep = weak_from_this().lock();
  double len = pageLength();
  // The cast drops the fraction, so an offset of 0.9 already counts as the start, while 639.9 is
  // not yet the far end at 640. x is read once, before a rebuild moves the offset.
  int x =
      static_cast<int>(scrollDirection_ == Horizontal ? scrollView.contentOffset().x : scrollView.contentOffset().y);
  if (x >= 2 * len) {
    // curPage_ changes before the delegate is told, so the delegate and the rebuild both see the
    // new page.
    curPage_ = validPageValue(curPage_ + 1);
    if (auto* d = delegate()) d->cycleScrollViewDelegateDidScrollImageView(*this, curPage_);
    refreshScrollView();
  }
  if (x <= 0) {
    curPage_ = validPageValue(curPage_ - 1);
    if (auto* d = delegate()) d->cycleScrollViewDelegateDidScrollImageView(*this, curPage_);
    refreshScrollView();
  }
}

void CycleScrollView::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
  ui::Point o = scrollView.contentOffset();
  double len = pageLength();
  // Glides back to the middle page if scrolling stopped between pages. The log line below keeps
  // the offset read before this move.
  if (scrollDirection_ == Horizontal)
    mainScrollView_->setContentOffset({len, 0}, true);
  else
    mainScrollView_->setContentOffset({0, len}, true);
  char line[64];
  std::snprintf(line, sizeof line, "--end  x=%d  y=%d", static_cast<int>(o.x), static_cast<int>(o.y));
  foundation::log::info(line);
}

void CycleScrollView::handleTap(ui::TapGestureRecognizer*) {
  auto keep = weak_from_this().lock();
  if (auto* d = delegate()) d->cycleScrollViewDelegateDidSelectImageView(*this, curPage_);
  // The delegate is fetched again because the first message may have cleared it. On page 3 the two
  // messages carry 3 and 2.
  if (auto* d = delegate()) d->topImageSelectionControl(*this, curPage_ - 1);
}

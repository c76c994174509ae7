/*
 * Declares a carousel view that contains a CycleScrollView and is told of its scrolls and taps
 * through CycleScrollViewDelegate, while its own listener is reached through a DelegateRef. The
 * subviews are held as shared pointers, but the accessors lend plain ones, so a caller must not
 * use a result after the view has let go of that part.
 */
#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/ui/DelegateRef.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "view/common/CycleScrollView.h"
#include "view/common/SlideItem.h"
#include "view/common/SlidePageControl.h"
#include "view/common/SlidePageView.h"
#include "view/common/SlideViewDelegate.h"

#include <memory>
#include <vector>

// The banner at the top of a list: an endless carousel of pictures with the current banner's
// title over a dark strip, a page indicator (dots or "n / total") and a 5-second turn.
class SlideView : public ui::View, public CycleScrollViewDelegate {
 public:
  static constexpr double kTurnInterval = 5;

  static std::shared_ptr<SlideView> initWithFrame(const ui::Rect& frame, bool isShowVideo, bool isOneStyle,
                                                  bool isPageNumber);
  static std::shared_ptr<SlideView> initBottomScotchWithFrame(const ui::Rect& frame);
  ~SlideView() override;

  void setItems(const std::vector<std::shared_ptr<SlideItem>>& items);
  void autoTimerOut(foundation::Timer* timer);

  // A lent pointer: imagesView_ keeps the ownership, and the result is null while that member is
  // unset. The label and indicator accessors below work the same way.
  CycleScrollView* imagesView() const { return imagesView_.get(); }
  SlideViewDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(SlideViewDelegate* d) { delegate_.set(d); }
  bool isPageNumber() const { return isPageNumber_; }
  ui::Label* titleLabel() const { return labTitle_.get(); }
  SlidePageControl* pageControl() const { return pageControl_.get(); }
  SlidePageView* pageView() const { return pageView_.get(); }
  // Refers to the member itself, so a reference kept by the caller shows a later change of timer;
  // copy it to hold on to the present one.
  const foundation::TimerRef& timer() const { return timer_; }

  void cycleScrollViewDelegateDidScrollImageView(CycleScrollView&, int64_t page) override;
  void cycleScrollViewDelegateDidSelectImageView(CycleScrollView&, int64_t page) override;

 private:
  void buildCarousel(bool isShowVideo);
  std::shared_ptr<SlidePageControl> makeDots(const ui::Rect& frame);
  ui::View* indicator() const;

  std::shared_ptr<CycleScrollView> imagesView_;
  ui::DelegateRef<SlideViewDelegate> delegate_;
  std::vector<std::shared_ptr<SlideItem>> items_, imagesItems_;
  std::shared_ptr<ui::Label> labTitle_;
  std::shared_ptr<SlidePageControl> pageControl_;
  std::shared_ptr<SlidePageView> pageView_;
  foundation::TimerRef timer_;
  bool isPageNumber_ = false;
};

/*
 * Declares a carousel that is the delegate of its own scroller: scroll callbacks come in, and page
 * turns and taps go out to a CycleScrollViewDelegate. The picture list and the current page are
 * the lasting state, from which each refresh derives the three pictures on show.
 */
#pragma once

#include "platform/ui/DelegateRef.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/ScrollView.h"
#include "view/common/CycleScrollViewDelegate.h"

#include <memory>
#include <string>
#include <vector>

// The endless three-page scroller of the banners: previous, current and next picture, the
// scroller resting on the middle one; scrolling a whole page either way turns the page set.
class CycleScrollView : public ui::View, public ui::ScrollViewDelegate {
 public:
  // A direction other than Horizontal is laid out as vertical.
  enum Direction { Vertical = 0, Horizontal = 1 };

  static std::shared_ptr<CycleScrollView> initWithFrame(const ui::Rect& frame, int64_t direction,
                                                        const std::vector<std::string>& pictures);

  // Starts again at page 1; an empty list is ignored and the old pictures stay.
  void setPictures(const std::vector<std::string>& pictures);
  void setTitles(const std::vector<std::string>& titles);
  // Takes the page views away but keeps the pictures and the current page, so refreshScrollView
  // can bring them back.
  void clearAll();
  void refreshScrollView();
  // 0 is the last page, totalPage + 1 the first.
  int64_t validPageValue(int64_t value) const;
  // Gives three entries whatever the page, with an empty text where no picture exists.
  std::vector<std::string> getDisplayImagesWithCurpage(int64_t page) const;
  void handleTap(ui::TapGestureRecognizer* recognizer);

  const ui::Rect& scrollFrame() const { return scrollFrame_; }
  int64_t scrollDirection() const { return scrollDirection_; }
  const std::vector<std::string>& imagesArray() const { return imagesArray_; }
  int64_t totalPage() const { return totalPage_; }
  int64_t curPage() const { return curPage_; }
  const std::vector<std::string>& curImages() const { return curImages_; }
  ui::ScrollView* mainScrollView() const { return mainScrollView_.get(); }
  bool isShowVideo() const { return isShowVideo_; }
  // Read while pages are built, so a change shows at the next refresh.
  void setIsShowVideo(bool v) { isShowVideo_ = v; }
  CycleScrollViewDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(CycleScrollViewDelegate* d) { delegate_.set(d); }

  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

 private:
  double pageLength() const;

  ui::Rect scrollFrame_;
  int64_t scrollDirection_ = Horizontal;
  std::vector<std::string> imagesArray_, curImages_, titles_;
  // curPage_ counts from 1, so its picture is at index curPage_ - 1.
  int64_t totalPage_ = 0, curPage_ = 1;
  std::shared_ptr<ui::ScrollView> mainScrollView_;
  ui::DelegateRef<CycleScrollViewDelegate> delegate_;
  bool isShowVideo_ = false;
};

#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {

enum class RefreshState { None = 0, Idle = 1, Pulling = 2, Refreshing = 3, NoMoreData = 5 };

// The pull-to-refresh facility: controls that sit in a scroll view's content (a header above it, a
// footer below it), follow its offset as observers and start refreshing when the user pulls far
// enough and lets go. Starting to refresh keeps the control in sight (the scroll view's inset
// grows by its height) and calls the refreshing callback on the main loop; endRefreshing puts the
// inset back.
//
// Controls are made with create<T>(), which runs prepare() and then enters the idle state.
class RefreshComponent : public View, public ScrollViewObserver {
 public:
  template <class T>
  static std::shared_ptr<T> create() {
    auto control = std::make_shared<T>();
    control->prepare();
    control->setState(RefreshState::Idle);
    return control;
  }
  ~RefreshComponent() override;

  void setRefreshingCallback(std::function<void()> callback) { callback_ = std::move(callback); }
  RefreshState state() const { return state_; }
  virtual void setState(RefreshState state);
  bool isRefreshingForTesting() const { return state_ == RefreshState::Refreshing; }
  void beginRefreshing();
  void endRefreshing();
  ScrollView* scrollView() const { return scrollView_; }

  // One-time set-up of subviews, and their placement at every layout.
  virtual void prepare() {}
  virtual void placeSubviews() {}

  void willMoveToSuperview(View* newSuperview) override;
  void layoutSubviews() override { placeSubviews(); }
  std::string dumpDetails() const override;

 protected:
  void executeRefreshingCallback();
  ScrollView* scrollView_ = nullptr;
  std::weak_ptr<Responder> scrollViewAlive_;
  RefreshState state_ = RefreshState::None;
  double pullingPercent_ = 0;

 private:
  std::function<void()> callback_;
};

// A state label and the texts it shows per state.
class RefreshStateText {
 public:
  void setTitle(const std::string& title, RefreshState state) { titles_[state] = title; }
  std::string titleForState(RefreshState state) const;

 protected:
  std::map<RefreshState, std::string> titles_;
};

// The pull-down header: 54 pt above the content; pulling past its height and letting go refreshes.
class RefreshHeader : public RefreshComponent {
 public:
  static constexpr double kHeight = 54;
  void setState(RefreshState state) override;
  void placeSubviews() override;
  void observedScrollViewDidScroll(ScrollView& scrollView) override;
  void observedScrollViewWillEndDragging(ScrollView& scrollView) override;
  void observedScrollViewDidChangeContentSize(ScrollView&) override { setNeedsLayout(); }

 private:
  double insetAdded_ = 0;
};

// A header with a state label and a last-update-time label.
class RefreshStateHeader : public RefreshHeader, public RefreshStateText {
 public:
  Label& stateLabel() { return *stateLabel_; }
  Label& lastUpdatedTimeLabel() { return *timeLabel_; }
  void prepare() override;
  void placeSubviews() override;
  void setState(RefreshState state) override;

 private:
  std::shared_ptr<Label> stateLabel_, timeLabel_;
};

// A state header with a picture sequence per state beside its labels.
class RefreshGifHeader : public RefreshStateHeader {
 public:
  static constexpr double kFrameDuration = 0.1;
  ImageView& gifViewForTesting() { return *gif_; }
  void setImages(const std::vector<ImageRef>& images, RefreshState state);
  const std::vector<ImageRef>& imagesForState(RefreshState state) const;
  void prepare() override;
  void placeSubviews() override;
  void setState(RefreshState state) override;
  void observedScrollViewDidScroll(ScrollView& scrollView) override;

 private:
  void showPullingFrame();
  std::shared_ptr<ImageView> gif_;
  std::map<RefreshState, std::vector<ImageRef>> images_;
};

// Footers: 44 pt below the content.
class RefreshFooter : public RefreshComponent {
 public:
  static constexpr double kHeight = 44;
  void endRefreshingWithNoMoreDataForTesting() { setState(RefreshState::NoMoreData); }
};

// The pull-up footer: pulling past the end by its height and letting go loads more. It shows a
// state label and an arrow.
class RefreshBackFooter : public RefreshFooter, public RefreshStateText {
 public:
  Label& stateLabel() { return *stateLabel_; }
  void prepare() override;
  void placeSubviews() override;
  void setState(RefreshState state) override;
  void observedScrollViewDidScroll(ScrollView& scrollView) override;
  void observedScrollViewWillEndDragging(ScrollView& scrollView) override;
  void observedScrollViewDidChangeContentSize(ScrollView&) override { setNeedsLayout(); }

 private:
  double happenOffset() const;
  std::shared_ptr<Label> stateLabel_;
  std::shared_ptr<ImageView> arrow_;
  double insetAdded_ = 0;
};

// The auto-loading footer: always below the content (the inset keeps room for it); it starts
// loading by itself when the end of the content comes into sight, and when its label is tapped.
class RefreshAutoFooter : public RefreshFooter, public RefreshStateText {
 public:
  Label& stateLabel() { return *stateLabel_; }
  bool isRefreshingTitleHidden() const { return refreshingTitleHidden_; }
  void prepare() override;
  void placeSubviews() override;
  void setState(RefreshState state) override;
  void willMoveToSuperview(View* newSuperview) override;
  void observedScrollViewDidScroll(ScrollView& scrollView) override;
  void observedScrollViewDidChangeContentSize(ScrollView&) override { setNeedsLayout(); }
  void stateLabelClick();

 private:
  std::shared_ptr<Label> stateLabel_;
  bool refreshingTitleHidden_ = false;
};

// The scroll view's installed header and footer (null when none); installing replaces the earlier
// one of the same kind.
RefreshHeader* refreshHeader(const ScrollView& scrollView);
RefreshFooter* refreshFooter(const ScrollView& scrollView);
void setRefreshHeader(ScrollView& scrollView, std::shared_ptr<RefreshHeader> header);
void setRefreshFooter(ScrollView& scrollView, std::shared_ptr<RefreshFooter> footer);

}  // namespace ui

#pragma once

#include "platform/ui/DelegateRef.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class PageViewController;

enum class PageViewControllerTransitionStyle { PageCurl, Scroll };
enum class PageViewControllerNavigationOrientation { Horizontal, Vertical };
enum class PageViewControllerNavigationDirection { Forward, Reverse };

class PageViewControllerDataSource {
 public:
  virtual ~PageViewControllerDataSource() = default;
  virtual ViewControllerRef pageViewControllerViewControllerBefore(PageViewController&, ViewController&) = 0;
  virtual ViewControllerRef pageViewControllerViewControllerAfter(PageViewController&, ViewController&) = 0;
};

class PageViewControllerDelegate {
 public:
  virtual ~PageViewControllerDelegate() = default;
  virtual void pageViewControllerWillTransitionTo(PageViewController&, const std::vector<ViewControllerRef>&) {}
  virtual void pageViewControllerDidFinishAnimating(PageViewController&, bool finished,
                                                    const std::vector<ViewControllerRef>& previous, bool completed) {}
};

// A horizontally swiped pager of screens (the scroll style). Its view's first subview is the
// paging scroll view: three page widths wide, resting on the middle one where the current screen
// is. When a drag begins, the data source is asked for the neighbours, which wait left and right;
// a drag that comes to rest on a neighbour makes it current and the scroll view returns to the
// middle. The scroll view's delegate is free for others to take: the pager's own work does not go
// through it.
//
// Data source and delegate are not owned.
class PageViewController : public ViewController {
 public:
  explicit PageViewController(
      PageViewControllerTransitionStyle style = PageViewControllerTransitionStyle::Scroll,
      PageViewControllerNavigationOrientation orientation = PageViewControllerNavigationOrientation::Horizontal);

  PageViewControllerDataSource* dataSource() const { return dataSource_.get(); }
  void setDataSource(PageViewControllerDataSource* d) { dataSource_.set(d); }
  PageViewControllerDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(PageViewControllerDelegate* d) { delegate_.set(d); }

  // The screen on show (one, or none before the first set).
  std::vector<ViewControllerRef> viewControllers() const;
  // Shows the first screen of the list. Animated changes complete after the transition time; the
  // completion always comes on the main loop, with finished = true.
  void setViewControllers(const std::vector<ViewControllerRef>& controllers,
                          PageViewControllerNavigationDirection direction, bool animated,
                          std::function<void(bool)> completion = {});
  ScrollView& scrollView();
  // The direction of the last setViewControllers call, and whether it was animated.
  PageViewControllerNavigationDirection lastDirectionForTesting() const { return lastDirection_; }
  bool lastAnimatedForTesting() const { return lastAnimated_; }

  void loadView() override;
  void viewDidLayoutSubviews() override;
  // The current screen appears and disappears with the pager.
  void beginAppearanceTransition(bool appearing, bool animated) override;
  void endAppearanceTransition() override;

 private:
  class PageScrollView;
  friend class PageScrollView;
  void loadNeighbours();
  void offsetChanged();
  void settle();
  void placeCurrent();
  void swapCurrent(const ViewControllerRef& next);
  void dropNeighbours();
  double pageWidth() const;

  PageViewControllerTransitionStyle style_;
  PageViewControllerNavigationOrientation orientation_;
  DelegateRef<PageViewControllerDataSource> dataSource_;
  DelegateRef<PageViewControllerDelegate> delegate_;
  std::shared_ptr<PageScrollView> scroll_;
  ViewControllerRef current_, before_, after_;
  bool announced_ = false, lastAnimated_ = false;
  PageViewControllerNavigationDirection lastDirection_ = PageViewControllerNavigationDirection::Forward;
};

using PageViewControllerRef = std::shared_ptr<PageViewController>;

}  // namespace ui

#pragma once

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <memory>

class ViewPagerController;

// What a pager shows: the number of tabs, each tab's view and each tab's page (a screen, or else a
// plain view; neither gives a blank page).
class ViewPagerDataSource {
 public:
  virtual ~ViewPagerDataSource() = default;
  virtual uint64_t numberOfTabsForViewPager(ViewPagerController&) = 0;
  virtual std::shared_ptr<ui::View> viewPagerViewForTabAtIndex(ViewPagerController&, uint64_t index) = 0;
  virtual ui::ViewControllerRef viewPagerContentViewControllerForTabAtIndex(ViewPagerController&, uint64_t) {
    return nullptr;
  }
  virtual std::shared_ptr<ui::View> viewPagerContentViewForTabAtIndex(ViewPagerController&, uint64_t) {
    return nullptr;
  }
};

#pragma once

#include "view/common/MenuTabPagerController.h"

#include <cstdint>

// The hall of fame: one tab per sub-menu entry of its menu entry, each a paged list of people.
class MingRenTangPageViewController : public MenuTabPagerController {
 public:
  MingRenTangPageViewController();
  ~MingRenTangPageViewController() override;

  // ViewPagerDataSource
  ui::ViewControllerRef viewPagerContentViewControllerForTabAtIndex(ViewPagerController&, uint64_t index) override;
};

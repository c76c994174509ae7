#pragma once

#include "view/common/MenuTabPagerController.h"

#include <cstdint>

// The live section: a pager whose tabs are the sub-entries of the side-menu entry that opened it,
// a television channel list ("menu9") or the radio station list ("menu28") each.
class ZhiBoPageViewController : public MenuTabPagerController {
 public:
  ZhiBoPageViewController();
  ~ZhiBoPageViewController() override;

  // ViewPagerDataSource
  ui::ViewControllerRef viewPagerContentViewControllerForTabAtIndex(ViewPagerController&, uint64_t index) override;
};

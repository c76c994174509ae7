#pragma once

#include "view/common/ViewPagerController.h"
#include "view/common/ViewPagerDataSource.h"
#include "view/common/WhiteTabsPagerDelegate.h"

#include <cstdint>

// "在线互动" of one radio channel: the chat with the station and the station's notices, two tabs
// of half the screen width each. Opened by the radio page for a signed-in listener.
class ConversationCenterController : public ViewPagerController,
                                     public ViewPagerDataSource,
                                     public WhiteTabsPagerDelegate {
 public:
  static constexpr const char* kTitle = "在线互动";
  static constexpr const char* kNoticeTabTitle = "公告消息";

  ConversationCenterController();
  ~ConversationCenterController() override;

  int32_t channel() const { return channel_; }
  // Set before the page loads.
  void setChannel(int32_t value) { channel_ = value; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  uint64_t numberOfTabsForViewPager(ViewPagerController&) override { return 2; }
  std::shared_ptr<ui::View> viewPagerViewForTabAtIndex(ViewPagerController&, uint64_t index) override;
  ui::ViewControllerRef viewPagerContentViewControllerForTabAtIndex(ViewPagerController&, uint64_t index) override;
  double viewPagerValueForOption(ViewPagerController&, int64_t option, double value) override;

  std::string className() const override { return "ConversationCenterController"; }

 private:
  int32_t channel_ = 0;
};

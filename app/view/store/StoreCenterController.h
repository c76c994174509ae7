#pragma once

#include "view/common/SlideViewDelegate.h"
#include "view/common/ViewPagerController.h"
#include "view/common/WhiteTabsPagerDelegate.h"
#include "view/store/StoreListDelegate.h"

#include <cstdint>
#include <memory>
#include <string>

class CategoryModel;
class ResponseModel;
class SlideView;

// The store centre "微商": the banner of store promotions over two tabs of store lists, the points
// prizes and the Zolla prizes. Scrolling a list up slides the banner away under the navigation
// bar; pulling it down brings the banner back.
class StoreCenterController : public ViewPagerController,
                              public ViewPagerDataSource,
                              public WhiteTabsPagerDelegate,
                              public StoreListDelegate,
                              public SlideViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "StoreCenterController";
  static constexpr double kTopBarHeight = 64;
  static constexpr double kRaiseDuration = 0.2;

  StoreCenterController() : ViewPagerController(kInterfaceFile) {}
  ~StoreCenterController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // The banner request; the pager reloads with it.
  void loadData() override;

  uint64_t numberOfTabsForViewPager(ViewPagerController&) override { return 2; }
  std::shared_ptr<ui::View> viewPagerViewForTabAtIndex(ViewPagerController&, uint64_t index) override;
  ui::ViewControllerRef viewPagerContentViewControllerForTabAtIndex(ViewPagerController&, uint64_t index) override;
  double viewPagerValueForOption(ViewPagerController&, int64_t option, double value) override;
  void onDidTouchCellItem(const std::string& faId, bool isCanExchange) override;
  void didScroll(double contentOffsetY) override;
  void slideViewTapSelectIndex(SlideView&, int64_t index) override;

  const std::shared_ptr<CategoryModel>& categoryModel() const { return categoryModel_; }
  const std::shared_ptr<SlideView>& slideView() const { return slideView_; }
  int64_t pageIntoTime() const { return intoTime_; }

  std::shared_ptr<ui::View> sildeCollectionView;

 private:
  void showBanner(const ResponseModel& reply);
  void showBannerFailure(const std::string& sentence);

  std::shared_ptr<CategoryModel> categoryModel_;
  std::shared_ptr<SlideView> slideView_;
  // When the page was opened: reported with banner taps.
  int64_t intoTime_ = 0;
};

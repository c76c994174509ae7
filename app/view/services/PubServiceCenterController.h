/*
 * Declares one screen that acts as data source, delegate and layout source for three collection
 * views at once, so callbacks receive the asking view as an argument and must tell the grids and
 * the banner strip apart by it. The owner fills in title, banner id and both menu lists before the
 * view loads; the setters store and do nothing else. Views are held weakly and may be absent,
 * while lists, page index, timer and heights live in the controller itself.
 */
#pragma once

#include "view/common/BaseCenterController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ScrollView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ContentModel;
class MenuModel;
class ResponseModel;

// The public-service hub, a side-menu centre screen: a grid of menus four to a row, a strip of up
// to five banners that moves on by itself every five seconds under its page dots, and a second grid
// of menus. Menus open through the sub-menu dispatcher, banners through the content dispatcher.
// The creator hands it its title, banner category and both menu lists; it loads only the banners.
class PubServiceCenterController : public BaseCenterController,
                                   public ui::CollectionViewDataSource,
                                   public ui::CollectionViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "PubServiceCenterController";
  static constexpr const char* kListsAction = "mob.php?m=mobile&c=index&a=lists&_version=v2";
  // The compiler joins the two literals with nothing in between, so the comma that ends the first
  // one is needed: without it full_path and seriestotal would be sent as one name.
  static constexpr const char* kBannerKeys =
      "isTopic,catid,typeid,title,inputtime,updatetime,description,thumb,id,keyword,contenttype,full_path,"
      "seriestotal,switch_type,switch_value_iphone,copyfrom,audiourl,pictureurls,videourl,voteid";
  static constexpr int kBannerCount = 5;
  static constexpr int64_t kTopTag = 101;
  static constexpr int64_t kMiddleTag = 102;
  static constexpr int64_t kBottomTag = 103;
  static constexpr const char* kTopIdentifier = "TopCollIdentifier";
  static constexpr const char* kMiddleIdentifier = "MiddleCollIdentifier";
  static constexpr const char* kBottomIdentifier = "BottomCollIdentifier";
  static constexpr double kAdvanceInterval = 5.0;
  static constexpr double kBannerRatio = 3.75;
  // The step runs from one dot's left edge to the next, so the gap is 16 − 6 = 10 points. The last
  // dot has no gap after it, which makes n dots 16n − 10 wide: five take 70 points, and at a width
  // of 320 the first starts at (320 − 70) / 2 = 125.
  static constexpr double kDotStep = 16;
  static constexpr double kDotSize = 6;
  static constexpr double kPageViewHeight = 20;

  PubServiceCenterController();
  ~PubServiceCenterController() override;

  // Inputs, set before the view loads.
  const std::string& titStr() const { return titStr_; }
  void setTitStr(const std::string& v) { titStr_ = v; }
  const std::string& bannerId() const { return bannerId_; }
  void setBannerId(const std::string& v) { bannerId_ = v; }
  const std::vector<std::shared_ptr<MenuModel>>& topMenus() const { return topMenus_; }
  // Taken by value and moved in, so a caller that passes a temporary pays for no copy of the list.
  // The menu objects themselves stay shared with the caller.
  void setTopMenus(std::vector<std::shared_ptr<MenuModel>> v) { topMenus_ = std::move(v); }
  const std::vector<std::shared_ptr<MenuModel>>& bottomMenus() const { return bottomMenus_; }
  void setBottomMenus(std::vector<std::shared_ptr<MenuModel>> v) { bottomMenus_ = std::move(v); }

  // State.
  const std::vector<std::shared_ptr<ContentModel>>& middleDatas() const { return middleDatas_; }
  int32_t currentIndex() const { return currentIndex_; }
  const foundation::TimerRef& timer() const { return timer_; }

  // Outlets of the interface file and the three heights.
  ui::ScrollView* scrollView() const { return scrollView_.lock().get(); }
  // Null until the outlet is set and again once the view is gone. The shared pointer from lock()
  // ends with the expression, so the raw pointer keeps nothing alive: test it, use it at once and
  // do not store it.
  ui::CollectionView* topCollectionView() const { return top_.lock().get(); }
  ui::CollectionView* middleCollectionView() const { return middle_.lock().get(); }
  ui::CollectionView* bottomCollectionView() const { return bottom_.lock().get(); }
  ui::View* pageView() const { return pageView_.lock().get(); }
  double topHeightConstraint() const { return topHeight_; }
  double middleHeightConstraint() const { return middleHeight_; }
  double bottomHeightConstraint() const { return bottomHeight_; }

  // The first dot's x for n dots at a screen width: trunc((W − (16n − 10)) / 2).
  static double firstDotX(double screenWidth, size_t count);
  // A grid's height: its rows of W/4, fractions kept.
  static double gridHeight(size_t count, double screenWidth);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;
  void setup();
  void setupRefresh();
  void loadData() override;
  void refreshView();
  void refreshPageView();
  void addNSTimer();
  void nextPage();
  void setCurrentPage(int32_t page);

  // Collection views
  int64_t numberOfSectionsInCollectionView(ui::CollectionView&) override { return 1; }
  // Each view reports a single section, so the section says nothing about which list is meant; the
  // view does.
  int64_t collectionViewNumberOfItemsInSection(ui::CollectionView& view, int64_t section) override;
  ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                 const ui::IndexPath& path) override;
  std::optional<ui::Size> collectionViewSizeForItemAtIndexPath(ui::CollectionView& view,
                                                               const ui::IndexPath& path) override;
  // Zero insets let the cells start at the very edge, which the W/4 cell width counts on.
  std::optional<ui::EdgeInsets> collectionViewInsetForSectionAtIndex(ui::CollectionView&, int64_t) override {
    return ui::EdgeInsets{};
  }
  // With no space between lines a grid is exactly its rows high: six menus at a width of 375 make
  // two rows of 93.75, so 187.5.
  std::optional<double> collectionViewMinimumLineSpacingForSection(ui::CollectionView&, int64_t) override { return 0; }
  // Four cells of W/4 use up the whole width, 4 × 80 at 320. Any spacing here would leave no room
  // for the fourth cell in its row.
  std::optional<double> collectionViewMinimumInteritemSpacingForSection(ui::CollectionView&, int64_t) override {
    return 0;
  }
  void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& path) override;
  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

  // Static, so it can be registered as a builder before any screen exists; the object it builds
  // for comes in as the owner.
  static ui::Nib::Objects buildInterface(ui::Responder* owner);

 private:
  void onBanners(const ResponseModel& reply);
  void onFailure(const std::string& error);
  void stopTimer();
  void layoutPage();
  ui::CollectionViewCellRef gridCell(ui::CollectionView& view, const ui::IndexPath& path, bool top);

  // Separate from topMenus_, the list handed in from outside: calling setTopMenus leaves this one
  // as it was. The bottom pair is split in the same way.
  std::vector<std::shared_ptr<MenuModel>> topDatas_;
  std::vector<std::shared_ptr<ContentModel>> middleDatas_;
  std::vector<std::shared_ptr<MenuModel>> bottomDatas_;
  int32_t currentIndex_ = 0;
  int32_t middleCellHeight_ = 0;
  foundation::TimerRef timer_;
  std::string titStr_, bannerId_;
  std::vector<std::shared_ptr<MenuModel>> topMenus_, bottomMenus_;
  std::weak_ptr<ui::ScrollView> scrollView_;
  std::weak_ptr<ui::CollectionView> top_, middle_, bottom_;
  std::weak_ptr<ui::View> pageView_;
  double topHeight_ = 0, middleHeight_ = 0, bottomHeight_ = 0;
};

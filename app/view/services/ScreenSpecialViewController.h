#pragma once

#include "view/common/BaseViewController.h"

#include "platform/foundation/Json.h"
#include "platform/ui/CollectionView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CategoryModel;
class ResponseModel;
namespace ui {
class NavigationController;
}

// The category grid tab of the sub-menu pager: the child categories of the tab's category as a
// grid of pictures; a picture opens the topic page of its category, titled with its name.
class ScreenSpecialViewController : public BaseViewController,
                                    public ui::CollectionViewDataSource,
                                    public ui::CollectionViewDelegate {
 public:
  static constexpr const char* kCategoryAction = "mob.php?m=mobile&c=index&a=category";
  static constexpr const char* kCategoryFields = "catid,catname,full_path,itv_other,image";
  static constexpr const char* kCellIdentifier = "cell";
  static constexpr const char* kPlaceholderImage = "mr_list_img_bg";
  // The grid's items are laid out for a 320-pt-wide grid and scaled to the real width.
  static constexpr double kDesignWidth = 320;
  static constexpr double kItemWidth = 90;
  static constexpr double kItemHeight = 80;

  ScreenSpecialViewController();
  ~ScreenSpecialViewController() override;

  const Json& dictInfo() const { return dictInfo_; }
  // The tab's sub-menu entry: `type_value` is the parent category.
  void setDictInfo(const Json& value);
  ui::NavigationController* nav() const;
  // The pager's navigation controller, on which a topic page opens.
  void setNav(ui::NavigationController* value);
  const std::vector<std::shared_ptr<CategoryModel>>& lists() const { return lists_; }
  ui::CollectionView* collectionView() const { return collectionView_.get(); }

  // A rectangle laid out for a 320-pt-wide grid, scaled on both axes to the grid's width.
  ui::Rect getFrameWith320WidthFrame(const ui::Rect& frame) const;
  static ui::Rect getFrameWith320WidthFrame(const ui::Rect& frame, double gridWidth);

  void viewDidLoad() override;
  void loadListsData();

  int64_t collectionViewNumberOfItemsInSection(ui::CollectionView&, int64_t section) override;
  ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                 const ui::IndexPath& path) override;
  std::optional<ui::Size> collectionViewSizeForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
  // No gaps: rows of scaled 90 × 80 items fill the width as the scaling intends.
  std::optional<ui::EdgeInsets> collectionViewInsetForSectionAtIndex(ui::CollectionView&, int64_t) override {
    return ui::EdgeInsets{};
  }
  std::optional<double> collectionViewMinimumLineSpacingForSection(ui::CollectionView&, int64_t) override { return 0; }
  std::optional<double> collectionViewMinimumInteritemSpacingForSection(ui::CollectionView&, int64_t) override {
    return 0;
  }
  void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& path) override;

 private:
  void onLists(const ResponseModel& reply, uint64_t request);

  Json dictInfo_ = Json::object();
  std::weak_ptr<ui::NavigationController> nav_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  std::vector<std::shared_ptr<CategoryModel>> lists_;
  // The latest request: a slower reply to an earlier one must not overwrite what it showed.
  uint64_t latestRequest_ = 0;
};

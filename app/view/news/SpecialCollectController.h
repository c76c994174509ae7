#pragma once

#include "view/news/SpecialTopicController.h"

#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Nib.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CategoryModel;
class ResponseModel;

// The multi-section topic page: a topic category with its child categories, the header picture
// and description over a grid of tabs (one per child) and one table section per child holding its
// first items. A tab scrolls the page to its section; a section of four or more items offers
// "更多", which opens the child as a single-topic page.
class SpecialCollectController : public SpecialTopicController,
                                 public ui::CollectionViewDataSource,
                                 public ui::CollectionViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "SpecialCollectController";
  static constexpr const char* kCategoryIndexAction = "mob.php?m=mobile&c=index&a=category_index&_version=v2";
  static constexpr const char* kChildItemKeys =
      "isTopic,id,catid,title,switch_type,keywords,switch_value_iphone,thumb,updatetime,description,seriestotal,"
      "contenttype,pictureurls,full_path,is_weekaward,copyfrom,audiourl,videourl";
  static constexpr int kItemsPerChild = 4;
  static constexpr const char* kTabIdentifier = "TopCollIdentifier";
  static constexpr int64_t kTabLabelTag = 101;
  static constexpr double kTabHeight = 40;
  static constexpr double kSectionHeaderHeight = 36;
  // A video-style section's header keeps 14 pt empty under the 36-pt bar.
  static constexpr double kVideoSectionHeaderHeight = 50;
  static constexpr double kSectionFooterHeight = 0.1;
  static constexpr const char* kMoreTitle = "更多";
  // Without a description the tab grid keeps this distance from the header picture.
  static constexpr double kTabGridTopWithoutDescription = 14;

  SpecialCollectController();
  ~SpecialCollectController() override;

  const std::vector<std::shared_ptr<CategoryModel>>& categorys() const { return categorys_; }
  int64_t currentIndex() const { return currentIndex_; }
  int32_t tableViewHeight() const { return tableViewHeightPoints_; }
  ui::CollectionView* topCollectionView() const { return topCollectionView_.lock().get(); }
  double topHeightConstraint() const { return topHeight_; }
  double topCollectionViewTopConstraint() const { return topCollectionViewTop_; }

  // The table height of the children's sections at a screen width, in whole points.
  static int32_t sectionsHeight(const std::vector<std::shared_ptr<CategoryModel>>& categorys, double screenWidth);
  // The rows of one child's section, in whole points (the running sum truncated as it grows).
  static int64_t addSectionRows(int64_t total, const CategoryModel* child, double screenWidth);
  static double videoRowHeight(double screenWidth) { return (screenWidth - 42) * 0.375 + 70; }

  // A section's header: the 36-pt grey bar with its red mark, its hairlines (the top one only when
  // asked) and the title, and with `more` the "更多" button tagged with the section, handed back
  // so that the page gives it its action.
  struct SectionHeader {
    std::shared_ptr<ui::View> view;
    std::shared_ptr<ui::Button> more;
  };
  static SectionHeader sectionHeader(double screenWidth, const std::string& title, int64_t section, bool more,
                                     bool topLine);

  void viewDidLoad() override;
  void loadData() override;
  void refreshView() override;
  // Marks the selected tab and scrolls the page to its section.
  void scrolltoSection();
  // The "更多" button of a section (its tag).
  void touchMore(ui::Control* sender);

  int64_t collectionViewNumberOfItemsInSection(ui::CollectionView&, int64_t section) override;
  ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                 const ui::IndexPath& path) override;
  std::optional<ui::Size> collectionViewSizeForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
  std::optional<ui::EdgeInsets> collectionViewInsetForSectionAtIndex(ui::CollectionView&, int64_t) override;
  void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& path) override;

  int64_t numberOfSectionsInTableView(ui::TableView&) override;
  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  double tableViewHeightForHeaderInSection(ui::TableView&, int64_t section) override;
  double tableViewHeightForFooterInSection(ui::TableView&, int64_t section) override;
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, int64_t section) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

  static ui::Nib::Objects buildPage(ui::Responder* owner);

 protected:
  double layoutMiddle(double y) override;

 private:
  void onSections(const Json& data);
  const CategoryModel* category(int64_t section) const;

  std::vector<std::shared_ptr<CategoryModel>> categorys_;
  int64_t currentIndex_ = -1;
  int32_t tableViewHeightPoints_ = 0;
  std::weak_ptr<ui::CollectionView> topCollectionView_;
  double topHeight_ = 0;
  double topCollectionViewTop_ = 0;
};

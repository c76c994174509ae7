#pragma once

#include "view/services/PubServicePageController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CategoryModel;
class ResponseModel;

// The public-service collection: a category's banner over one section per child category, each
// with that child's first items and, from 11 items on, a "更多" button that opens the whole child
// category in the mini page; the same child-menu bar as the mini page. It loads once.
class PubServiceCollectController : public PubServicePageController {
 public:
  static constexpr const char* kInterfaceFile = "PubServiceCollectController";
  static constexpr const char* kCategoryIndexAction = "mob.php?m=mobile&c=index&a=category_index&_version=v2";
  static constexpr const char* kItemKeys =
      "isTopic,id,catid,title,switch_type,keywords,switch_value_iphone,thumb,updatetime,description,seriestotal,"
      "contenttype,pictureurls,full_path,is_weekaward,copyfrom,audiourl,videourl";
  static constexpr int kItemsPerChild = 11;
  static constexpr double kHeaderHeight = 36;
  static constexpr double kTwoUpHeaderHeight = 50;
  static constexpr const char* kMoreTitle = "更多";

  PubServiceCollectController();
  ~PubServiceCollectController() override;

  const std::vector<std::shared_ptr<CategoryModel>>& categorys() const { return categorys_; }
  int32_t tableViewHeight() const { return tableViewHeight_; }

  void viewDidLoad() override;
  void setup();
  void loadData() override;
  void refreshView() override;
  void touchMore(ui::Control* sender);

  // The table's height for the child categories at a screen width: each section's list height
  // (its own list style) added to the whole-number total, then 36 for its header.
  static int32_t sectionsHeight(const std::vector<std::shared_ptr<CategoryModel>>& categorys, double screenWidth);

  int64_t numberOfSectionsInTableView(ui::TableView&) override;
  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  double tableViewHeightForHeaderInSection(ui::TableView&, int64_t section) override;
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, int64_t section) override;
  double tableViewHeightForFooterInSection(ui::TableView&, int64_t) override { return 0.1; }
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 protected:
  bool childMenusShowOwnHUD() const override { return false; }

 private:
  void onIndex(const ResponseModel& reply);
  const CategoryModel* category(int64_t section) const;

  std::vector<std::shared_ptr<CategoryModel>> categorys_;
  int32_t tableViewHeight_ = 0;
};

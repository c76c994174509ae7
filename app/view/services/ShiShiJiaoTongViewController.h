#pragma once

#include "view/common/BaseViewController.h"

#include "platform/foundation/Json.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <string>
#include <vector>

class ContentModel;
class MenuModel;

// The real-time traffic page: the camera categories under the menu entry's category. A category
// opens its camera list.
class ShiShiJiaoTongViewController : public BaseViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
 public:
  static constexpr const char* kCategoryAction = "mob.php?m=mobile&c=index&a=category";
  static constexpr const char* kNoticeText = "交通信号由Velmora市交警支队提供。";
  static constexpr double kRowHeight = 46;
  static constexpr double kHeaderHeight = 38;

  // The section header of both traffic tables: who supplies the traffic signals. Made 320 pt wide;
  // its picture stretches with it when the table widens it to the screen.
  static std::shared_ptr<ui::View> noticeHeader();

  ShiShiJiaoTongViewController();
  ~ShiShiJiaoTongViewController() override;

  const std::shared_ptr<MenuModel>& menu() const { return menu_; }
  void setMenu(const std::shared_ptr<MenuModel>& value) { menu_ = value; }
  const std::vector<std::shared_ptr<ContentModel>>& lists() const { return lists_; }
  const Json& pamer() const { return pamer_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

  void viewDidLoad() override;
  void loadLists();

  // Table.
  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  double tableViewHeightForHeaderInSection(ui::TableView&, int64_t) override { return kHeaderHeight; }
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, int64_t) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

 private:
  std::shared_ptr<MenuModel> menu_;
  std::shared_ptr<ui::TableView> tableView_;
  std::vector<std::shared_ptr<ContentModel>> lists_;
  Json pamer_ = Json::object();
};

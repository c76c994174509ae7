#pragma once

#include "view/common/PagedList.h"
#include "view/services/PubServicePageController.h"

#include "platform/foundation/Json.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ContentModel;
class ResponseModel;

// The public-service mini page: one category as a small site of its own, its optional banner over
// the category's items (one or two a row, 20 a page, pull down to reload and pull up for more) and
// the child menus of the menu entry that opened it along the bottom.
class PubServiceMiniController : public PubServicePageController {
 public:
  static constexpr const char* kInterfaceFile = "PubServiceMiniController";
  static constexpr const char* kListsAction = "mob.php?m=mobile&c=index&a=lists&_version=v2";
  static constexpr const char* kItemKeys =
      "isTopic,id,catid,title,switch_type,keywords,switch_value_iphone,thumb,updatetime,description,seriestotal,"
      "contenttype,pictureurls,full_path,is_weekaward,copyfrom,audiourl,videourl,itv_other";
  static constexpr int kPageSize = 20;

  PubServiceMiniController();
  ~PubServiceMiniController() override;

  const std::vector<std::shared_ptr<ContentModel>>& datas() const { return datas_; }
  // The last page that loaded (0 before any).
  int32_t currentPage() const { return static_cast<int32_t>(paged_.loadedPage()); }
  const Json& param() const { return param_; }

  void viewDidLoad() override;
  void setup();
  void setupRefresh();
  void loadData() override;
  void loadMore();
  void refreshView() override;

  int64_t numberOfSectionsInTableView(ui::TableView&) override { return 1; }
  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  double tableViewHeightForHeaderInSection(ui::TableView&, int64_t section) override;
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, int64_t section) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 protected:
  bool childMenusShowOwnHUD() const override { return true; }

 private:
  bool isTwoUp() const;
  using Paged = PagedList<std::shared_ptr<ContentModel>>;
  Paged::Setup pagingSetup();
  void showCategory(const Json& data);

  std::string action_;
  Json param_ = Json::object();
  std::vector<std::shared_ptr<ContentModel>> datas_;
  Paged paged_{*this, datas_, pagingSetup()};
};

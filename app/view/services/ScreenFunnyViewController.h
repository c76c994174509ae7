#pragma once

#include "view/common/BaseViewController.h"
#include "view/common/PagedList.h"

#include "platform/foundation/Json.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ContentModel;
namespace ui {
class NavigationController;
}

// The content list tab of the sub-menu pager: the items of the tab's category as large picture
// rows with title and time, paged by pull-up and reloaded by pull-down; a row opens through the
// content jump dispatcher.
class ScreenFunnyViewController : public BaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
 public:
  static constexpr const char* kListsAction = "mob.php?m=mobile&c=index&a=lists";
  static constexpr const char* kListFields =
      "isTopic,catid,typeid,title,inputtime,updatetime,description,thumb,id,keyword,contenttype,full_path,"
      "seriestotal,switch_type,switch_value_iphone,copyfrom,audiourl,pictureurls,videourl,voteid";
  static constexpr int kPageSize = 15;
  static constexpr const char* kCellIdentifier = "cell";

  ScreenFunnyViewController();
  ~ScreenFunnyViewController() override;

  const Json& dictInfo() const { return dictInfo_; }
  // The tab's sub-menu entry: `type_value` is the category of its items.
  void setDictInfo(const Json& value);
  ui::NavigationController* nav() const;
  // The pager's navigation controller, on which an item opens.
  void setNav(ui::NavigationController* value);
  const std::vector<std::shared_ptr<ContentModel>>& lists() const { return lists_; }
  // The parameters of the latest request.
  const Json& pamer() const { return pamer_; }
  // The last page that loaded (0 before any).
  int64_t page() const { return paged_.loadedPage(); }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

  // The time a row shows: "yyyy-MM-dd HH:mm" in the device's time zone.
  static std::string changeTimerWith(int64_t seconds);

  void viewDidLoad() override;
  // The pull-down: page 1, replacing the rows.
  void refresh();
  // The pull-up: the page after the last one loaded, appended.
  void loadMore();

  // Table.
  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  double tableViewHeightForHeaderInSection(ui::TableView&, int64_t) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

 private:
  std::string catid() const;

  Json dictInfo_ = Json::object();
  std::weak_ptr<ui::NavigationController> nav_;
  std::shared_ptr<ui::TableView> tableView_;
  Json pamer_ = Json::object();
  using Paged = PagedList<std::shared_ptr<ContentModel>>;
  Paged::Setup pagingSetup();

  std::vector<std::shared_ptr<ContentModel>> lists_;
  Paged paged_{*this, lists_, pagingSetup()};
};

#pragma once

#include "view/common/BaseViewController.h"
#include "view/common/PagedList.h"

#include "platform/foundation/Json.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <string>
#include <vector>

class ContentModel;
namespace ui {
class NavigationController;
}

// One tab of the hall of fame: the people of the tab's category, paged; a person opens through
// the content jump dispatcher.
class MingRenTangViewController : public BaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
 public:
  static constexpr const char* kListsAction = "mob.php?m=mobile&c=index&a=lists";
  static constexpr const char* kPageSize = "15";

  MingRenTangViewController();
  ~MingRenTangViewController() override;

  const Json& dictInfo() const { return dictInfo_; }
  // The tab's sub-menu entry: `type_value` is the category of its people.
  void setDictInfo(const Json& value);
  ui::NavigationController* nav() const;
  // The pager's navigation controller, on which a person's item opens.
  void setNav(ui::NavigationController* value);
  const std::vector<std::shared_ptr<ContentModel>>& lists() const { return lists_; }
  // The last page that loaded (0 before any).
  int64_t page() const { return paged_.loadedPage(); }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

  void viewDidLoad() override;
  void refresh();
  void loadMore();

  // Table.
  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  double tableViewHeightForHeaderInSection(ui::TableView&, int64_t) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

 private:
  Json dictInfo_ = Json::object();
  std::weak_ptr<ui::NavigationController> nav_;
  std::shared_ptr<ui::TableView> tableView_;
  using Paged = PagedList<std::shared_ptr<ContentModel>>;
  Paged::Setup pagingSetup();

  std::vector<std::shared_ptr<ContentModel>> lists_;
  Paged paged_{*this, lists_, pagingSetup()};
};

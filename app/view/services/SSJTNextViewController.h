#pragma once

#include "view/common/BaseViewController.h"
#include "view/common/PagedList.h"

#include "platform/foundation/Json.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <string>
#include <vector>

class ContentModel;

// The traffic cameras of one category, paged; a camera opens its live picture in the player's
// traffic-camera mode.
class SSJTNextViewController : public BaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kListsAction = "mob.php?m=mobile&c=index&a=lists";
  static constexpr const char* kPageSize = "15";
  static constexpr const char* kListFields =
      "isTopic,id,catid,typeid,title,inputtime,updatetime,description,thumb,contenttype,full_path,seriestotal,"
      "switch_type,switch_value_iphone,copyfrom,zl_start_time,zl_end_time,thumb_mob";
  static constexpr double kRowHeight = 100;

  SSJTNextViewController();
  ~SSJTNextViewController() override;

  const std::string& catid() const { return catid_; }
  void setCatid(const std::string& value) { catid_ = value; }
  const std::string& catname() const { return catname_; }
  void setCatname(const std::string& value) { catname_ = value; }
  const std::vector<std::shared_ptr<ContentModel>>& lists() const { return lists_; }
  // The last page that loaded (0 before any).
  int64_t page() const { return paged_.loadedPage(); }
  const std::shared_ptr<ui::TableView>& tabelView() const { return tabelView_; }

  void viewDidLoad() override;
  // The pull-down (and first load) and the pull-up.
  void refresh();
  void loadMore();
  // The id the player opens a camera by: its content id, else its own id.
  static std::string playerContentId(const ContentModel& camera);
  void openCamera(size_t row);

  // Table.
  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  double tableViewHeightForHeaderInSection(ui::TableView&, int64_t) override;
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, int64_t) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

 private:
  std::string catid_;
  std::string catname_;
  std::shared_ptr<ui::TableView> tabelView_;
  using Paged = PagedList<std::shared_ptr<ContentModel>>;
  Paged::Setup pagingSetup();

  std::vector<std::shared_ptr<ContentModel>> lists_;
  Paged paged_{*this, lists_, pagingSetup()};
};

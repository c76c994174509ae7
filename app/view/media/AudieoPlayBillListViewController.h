#pragma once

#include "lib/DataCenter/models/media/LiveModel.h"
#include "view/common/BaseViewController.h"
#include "view/media/AudieoPlayBillListDelegate.h"

#include "platform/foundation/Json.h"
#include "platform/ui/TableView.h"

#include <memory>

// One day of a radio station's schedule, a tab of the radio schedule pager: one row per programme
// dictionary of the day; a tap is classified by the clock rule at that moment and told to the
// pager. The list never opens a screen itself and keeps its day for its whole life.
class AudieoPlayBillListViewController : public BaseViewController,
                                         public ui::TableViewDataSource,
                                         public ui::TableViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "AudieoPlayBillListViewController";
  static constexpr const char* kCellIdentifier = "cell";

  AudieoPlayBillListViewController() : BaseViewController(kInterfaceFile) {}

  // The day's programme dictionaries (the day's `content`); anything but an array shows no rows.
  const Json& listArr() const { return listArr_; }
  void setListArr(const Json& list) { listArr_ = list.is_array() ? list : Json::array(); }
  // The station; kept for the pager, not read by the list.
  const std::shared_ptr<LiveModel>& liveModel() const { return liveModel_; }
  void setLiveModel(const std::shared_ptr<LiveModel>& model) { liveModel_ = model; }
  std::shared_ptr<AudieoPlayBillListDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<AudieoPlayBillListDelegate>& delegate) { delegate_ = delegate; }
  ui::TableView* tableView() const { return tableView_.lock().get(); }
  void setTableView(const std::shared_ptr<ui::TableView>& table) { tableView_ = table; }

  void viewDidLoad() override;

  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  Json listArr_ = Json::array();
  std::shared_ptr<LiveModel> liveModel_;
  std::weak_ptr<AudieoPlayBillListDelegate> delegate_;
  std::weak_ptr<ui::TableView> tableView_;
};

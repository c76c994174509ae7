#pragma once

#include "lib/DataCenter/models/media/PlaybillModel.h"
#include "view/common/BaseViewController.h"
#include "view/media/MediaPlaybillListDelegate.h"

#include "platform/ui/TableView.h"

#include <memory>

// One day of a television channel's schedule, a tab of the schedule pager: one row per programme;
// a tap is classified by the clock rule at that moment and told to the pager, which opens what it
// asks for. The list never opens a screen itself and keeps its day for its whole life.
class MediaPlaybillListController : public BaseViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "MediaPlaybillListController";

  MediaPlaybillListController() : BaseViewController(kInterfaceFile) {}

  const std::shared_ptr<PlaybillModel>& playbill() const { return playbill_; }
  void setPlaybill(const std::shared_ptr<PlaybillModel>& playbill) { playbill_ = playbill; }
  std::shared_ptr<MediaPlaybillListDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<MediaPlaybillListDelegate>& delegate) { delegate_ = delegate; }
  // The interface file's list (held weakly, as the view tree owns it).
  ui::TableView* tableView() const { return tableView_.lock().get(); }
  void setTableView(const std::shared_ptr<ui::TableView>& table) { tableView_ = table; }

  void viewDidLoad() override;

  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  std::shared_ptr<BillcontentModel> programmeAt(int64_t row) const;

  std::shared_ptr<PlaybillModel> playbill_;
  std::weak_ptr<MediaPlaybillListDelegate> delegate_;
  std::weak_ptr<ui::TableView> tableView_;
};

/*
 * Shows one scrolling list of store items of the kind held in storeType_. Loading, row storage and
 * cell filling are left to pages_, which viewDidLoad sets up before the first request; the table
 * callbacks then read the rows back from it. Taps and scroll positions go out through the
 * delegate. The kind has to be set before the view loads, because the request parameters are built
 * from it there and not again.
 */
#include "view/store/StoreListController.h"

#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/FunService.h"
#include "lib/DataCenter/models/store/StoreModel.h"
#include "service/StatisticsService.h"
#include "view/common/PageTableInterface.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/ScrollViewRefresh.h"
#include "view/store/StoreDisplay.h"
#include "view/store/StoreListCell.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

std::optional<std::string> StoreListController::tagForStoreType(int64_t storeType) {
  if (storeType == 0) return "gold";
  if (storeType == 1) return "game";
  return std::nullopt;
}

// A kind without a tag, say 2, gets no "tag" key at all rather than an empty one. pages_ keeps its
// own copy and writes "page" into it before each request.
Json StoreListController::listParameters(int64_t storeType) {
  Json param = {{"pagesize", kPageSize}, {"typeid", 0}, {"channel", 0}, {"dosubmit", 1}};
  if (auto tag = tagForStoreType(storeType)) param["tag"] = *tag;
  return param;
}

void StoreListController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // Rows go first: a failed first page reaches the failure state below only while no rows are
  // held.
  pages_.reset();
  pages_.setParameters(listParameters(storeType_));
  pages_.setTable(tableView);
  // pages_ is a member and stores these callbacks, so capturing a shared pointer would make the
  // controller keep itself alive.
  std::weak_ptr<StoreListController> weak = sharedAs<StoreListController>();
  pages_.setFailureState(
      [weak](const std::string& sentence) {
        if (auto self = weak.lock()) self->showLoadFailure(sentence, self->view()->bounds());
      },
      [weak] {
        if (auto self = weak.lock()) self->dismissLoadingView();
      });
  if (tableView) {
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // Must use the identifier that cellForRow later dequeues with.
    tableView->registerNib(StoreListCell::kInterfaceFile, kCellIdentifier);
    addHeaderWithTarget(*tableView, this, &StoreListController::loadData);
    addFooterWithTarget(*tableView, this, &StoreListController::loadMore);
  }
  // Comes last, so the parameters, table and failure callbacks are in place when the first request
  // needs them.
  loadData();
}

void StoreListController::loadData() { pages_.loadFirst(); }

void StoreListController::loadMore() { pages_.loadMore(); }

int64_t StoreListController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) { return pages_.rowCount(); }

ui::TableViewCellRef StoreListController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                         const ui::IndexPath& path) {
  return pages_.cellForRow(table, path, kCellIdentifier);
}

double StoreListController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return StoreListCell::kRowHeight;
}

void StoreListController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, true);
  const auto item = pages_.item(path);
  // A row the list no longer has ends here, with neither the delegate nor the statistics told.
  if (!item) return;
  // An item without an id is still reported, with an empty string.
  if (auto* d = delegate()) d->onDidTouchCellItem(item->fa_id.value_or(""), isCanExchange_);
  const std::string page = "Zolla掌柜_" + item->fa_title_short.value_or("");
  StatisticsService::sharedInstance().actionNavClick("StoreListController", page,
                                                     static_cast<int64_t>(foundation::now()), page);
}

void StoreListController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  if (auto* d = delegate()) d->didScroll(scrollView.contentOffset().y);
}

TVAPP_INTERFACE_REGISTRATIONS(StoreListController) {
  // The interface file: a page-sized table.
  ui::Nib::registerBuilder(StoreListController::kInterfaceFile, pageTableInterface<StoreListController>);
  registerScreen<StoreListController>();
}

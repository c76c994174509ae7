#include "view/store/StoreListController.h"

#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/FunService.h"
#include "service/StatisticsService.h"
#include "view/common/ScrollViewRefresh.h"
#include "view/store/StoreDisplay.h"
#include "view/store/StoreListCell.h"
#include "view/store/StoreModel.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

// The interface file: a page-sized table.
ui::Nib::Objects buildStoreList(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::white());
  auto table = std::make_shared<ui::TableView>(ui::Rect(0, 0, screen.width(), screen.height()));
  table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  root->addSubview(table);
  if (auto* list = dynamic_cast<StoreListController*>(owner)) {
    list->tableView = table;
    table->setDataSource(list);
    table->setTableDelegate(list);
  }
  return {root};
}

const ui::Nib::Registrar kRegistrar(StoreListController::kInterfaceFile, buildStoreList);

const bool kRegistered = [] {
  ui::Nib::registerController(StoreListController::kInterfaceFile,
                              [] { return std::make_shared<StoreListController>(); });
  return true;
}();

}  // namespace

std::optional<std::string> StoreListController::tagForStoreType(int64_t storeType) {
  if (storeType == 0) return "gold";
  if (storeType == 1) return "game";
  return std::nullopt;
}

Json StoreListController::listParameters(int64_t storeType) {
  Json param = {{"pagesize", kPageSize}, {"typeid", 0}, {"channel", 0}, {"dosubmit", 1}};
  if (auto tag = tagForStoreType(storeType)) param["tag"] = *tag;
  return param;
}

void StoreListController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  datas_.clear();
  currentPage_ = 1;
  param_ = listParameters(storeType_);
  if (tableView) {
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->registerNib(StoreListCell::kInterfaceFile, kCellIdentifier);
    addHeaderWithTarget(*tableView, this, &StoreListController::loadData);
    addFooterWithTarget(*tableView, this, &StoreListController::loadMore);
  }
  loadData();
}

void StoreListController::loadData() {
  currentPage_ = 1;
  request(1, true);
}

void StoreListController::loadMore() { request(currentPage_ + 1, false); }

void StoreListController::request(int64_t page, bool refresh) {
  param_["page"] = page;
  std::weak_ptr<StoreListController> weak = sharedAs<StoreListController>();
  FunService::sharedInstance().modelArrayRequestWithInfo(
      param_, kAction, "POST", modelClass<StoreModel>(),
      [weak, page, refresh](const ResponseModel& reply) {
        if (auto self = weak.lock()) self->showPage(reply, page, refresh);
      },
      [weak, refresh](const std::string&) {
        auto self = weak.lock();
        if (!self || !self->tableView) return;
        if (refresh)
          headerEndRefreshing(*self->tableView);
        else
          footerEndRefreshing(*self->tableView);
      });
}

void StoreListController::showPage(const ResponseModel& reply, int64_t page, bool refresh) {
  if (tableView) {
    if (refresh)
      headerEndRefreshing(*tableView);
    else
      footerEndRefreshing(*tableView);
  }
  if (reply.code() != 0) {
    store_display::showRefusal(reply);
    return;
  }
  auto items = reply.models<StoreModel>();
  if (refresh) {
    datas_ = std::move(items);
  } else {
    datas_.insert(datas_.end(), items.begin(), items.end());
    currentPage_ = page;
  }
  if (tableView) tableView->reloadData();
}

int64_t StoreListController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(datas_.size());
}

ui::TableViewCellRef StoreListController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                         const ui::IndexPath& path) {
  auto cell = table.dequeueReusableCell(kCellIdentifier, path);
  auto* row = dynamic_cast<StoreListCell*>(cell.get());
  if (row && path.row >= 0 && static_cast<size_t>(path.row) < datas_.size())
    row->updateCell(*datas_[static_cast<size_t>(path.row)], true);
  return cell ? cell : std::make_shared<ui::TableViewCell>();
}

double StoreListController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return StoreListCell::kRowHeight;
}

void StoreListController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, true);
  if (path.row < 0 || static_cast<size_t>(path.row) >= datas_.size()) return;
  const auto item = datas_[static_cast<size_t>(path.row)];
  if (auto* d = delegate()) d->onDidTouchCellItem(item->fa_id.value_or(""), isCanExchange_);
  const std::string page = "Zolla掌柜_" + item->fa_title_short.value_or("");
  StatisticsService::sharedInstance().actionNavClick("StoreListController", page,
                                                     static_cast<int64_t>(foundation::now()), page);
}

void StoreListController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  if (auto* d = delegate()) d->didScroll(scrollView.contentOffset().y);
}

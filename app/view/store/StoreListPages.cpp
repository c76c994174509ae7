#include "view/store/StoreListPages.h"

#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/FunService.h"
#include "lib/DataCenter/models/store/StoreModel.h"
#include "view/common/ScrollViewRefresh.h"
#include "view/store/StoreDisplay.h"
#include "view/store/StoreListCell.h"

void StoreListPages::reset() {
  datas_.clear();
  currentPage_ = 1;
}

void StoreListPages::loadFirst() {
  currentPage_ = 1;
  request(1, true);
}

void StoreListPages::loadMore() { request(currentPage_ + 1, false); }

std::shared_ptr<StoreModel> StoreListPages::item(const ui::IndexPath& path) const {
  if (path.row < 0 || static_cast<size_t>(path.row) >= datas_.size()) return nullptr;
  return datas_[static_cast<size_t>(path.row)];
}

ui::TableViewCellRef StoreListPages::cellForRow(ui::TableView& table, const ui::IndexPath& path,
                                                const char* identifier) const {
  auto cell = table.dequeueReusableCell(identifier, path);
  auto* row = dynamic_cast<StoreListCell*>(cell.get());
  if (auto model = item(path); row && model) row->updateCell(*model, true);
  return cell ? cell : std::make_shared<ui::TableViewCell>();
}

void StoreListPages::request(int64_t page, bool refresh) {
  param_["page"] = page;
  std::weak_ptr<StoreListPages> weak = weak_from_this();
  FunService::sharedInstance().modelArrayRequestWithInfo(
      param_, kAction, "POST", modelClass<StoreModel>(),
      [weak, page, refresh](const ResponseModel& reply) {
        if (auto self = weak.lock()) self->showPage(reply, page, refresh);
      },
      [weak, refresh](const std::string&) {
        if (auto self = weak.lock()) self->endRefreshing(refresh);
      });
}

void StoreListPages::endRefreshing(bool refresh) const {
  auto table = table_.lock();
  if (!table) return;
  if (refresh)
    headerEndRefreshing(*table);
  else
    footerEndRefreshing(*table);
}

void StoreListPages::showPage(const ResponseModel& reply, int64_t page, bool refresh) {
  endRefreshing(refresh);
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
  if (auto table = table_.lock()) table->reloadData();
}

#include "view/store/StoreListPages.h"

#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/FunService.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "lib/DataCenter/models/store/StoreModel.h"
#include "view/common/AlertTool.h"
#include "view/common/ScrollViewRefresh.h"
#include "view/store/StoreListCell.h"

StoreListPages::StoreListPages(const ui::Responder& owner) : paged_(owner, datas_, pagingSetup()) {}

void StoreListPages::reset() { datas_.clear(); }

void StoreListPages::loadFirst() { paged_.refresh(); }

void StoreListPages::loadMore() { paged_.more(); }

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

void StoreListPages::failed(const std::string& sentence, bool firstPage) {
  if (firstPage && datas_.empty() && showFailure_)
    showFailure_(sentence);
  else
    AlertTool::showErrorHUD(sentence);
}

StoreListPages::Paged::Setup StoreListPages::pagingSetup() {
  Paged::Setup setup;
  setup.send = [this](const Paged::Pull& pull, NetService::ResponseBlock done, NetService::ErrorBlock failed) {
    param_["page"] = pull.request.page;
    FunService::sharedInstance().modelArrayRequestWithInfo(param_, kAction, "POST", modelClass<StoreModel>(),
                                                           std::move(done), std::move(failed));
  };
  // The items the request layer read from a `data` list; the list has no end, so an empty page
  // still moves the counter on. A `data` that is no list (a text, a number, an object) is no page
  // at all: read as an empty one it would leave a blank store that says nothing.
  setup.rows = [](const ResponseModel& reply, const Paged::Pull&) -> std::optional<Paged::Rows> {
    if (!reply.hasModelArray()) return std::nullopt;
    return reply.models<StoreModel>();
  };
  setup.emptyPageCounts = true;
  setup.list = [this] { return table_.lock().get(); };
  setup.refused = [this](const ResponseModel& reply, const Paged::Pull& pull) {
    // The request layer has spoken for an account signed in elsewhere.
    if (!pull.more && datas_.empty() && showFailure_ && !SingleUserService::isPushedOff(reply.code()))
      showFailure_(reply.refusalText());
    else
      showPageRefusal(reply);
  };
  setup.undelivered = [this](const std::string& error, const Paged::Pull& pull) { failed(error, !pull.more); };
  setup.shown = [this](const ResponseModel& reply, const Paged::Pull& pull, bool listed) {
    if (!listed)
      failed(reply.failureText(), !pull.more);
    else if (!pull.more && dismissFailure_)
      dismissFailure_();
    if (auto table = table_.lock()) table->reloadData();
  };
  return setup;
}

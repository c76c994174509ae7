#pragma once

#include "view/common/PagedList.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ResponseModel;
class StoreModel;

// The rows of one paged "award/lists" list and the requests that fill them, for every screen that
// shows one (the store lists and the store page). The paging is PagedList's: page 1 replaces the
// rows, a later page appends them (an empty one still counts); each answer ends the table's pull
// control that asked and reloads it. The screen that shows the list owns it: a reply after the
// screen has gone does nothing. A first page that could not be had (no reply, or one without a
// list) while no rows are shown goes to the screen's failure state, which says why and offers to
// ask again; over rows, or for a later page, the error HUD says it and the rows stay.
class StoreListPages {
 public:
  static constexpr const char* kAction = "award/lists";

  explicit StoreListPages(const ui::Responder& owner);

  void setParameters(Json parameters) { param_ = std::move(parameters); }
  void setTable(const std::shared_ptr<ui::TableView>& table) { table_ = table; }
  // The failure state of the screen (its sentence) and its end when a first page has come.
  void setFailureState(std::function<void(const std::string&)> show, std::function<void()> dismiss) {
    showFailure_ = std::move(show);
    dismissFailure_ = std::move(dismiss);
  }
  void reset();

  void loadFirst();
  void loadMore();

  const std::vector<std::shared_ptr<StoreModel>>& datas() const { return datas_; }
  // The last page that loaded (0 before one has).
  int64_t currentPage() const { return paged_.loadedPage(); }
  const Json& param() const { return param_; }
  // The item of a row, or null for a row the list does not have.
  std::shared_ptr<StoreModel> item(const ui::IndexPath& path) const;

  int64_t rowCount() const { return static_cast<int64_t>(datas_.size()); }
  // A `StoreListCell` registered under `identifier`, showing the row's item.
  ui::TableViewCellRef cellForRow(ui::TableView& table, const ui::IndexPath& path, const char* identifier) const;

 private:
  using Paged = PagedList<std::shared_ptr<StoreModel>>;
  Paged::Setup pagingSetup();
  void failed(const std::string& sentence, bool firstPage);

  std::weak_ptr<ui::TableView> table_;
  std::vector<std::shared_ptr<StoreModel>> datas_;
  Json param_ = Json::object();
  std::function<void(const std::string&)> showFailure_;
  std::function<void()> dismissFailure_;
  Paged paged_;
};

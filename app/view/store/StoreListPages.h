#pragma once

#include "platform/foundation/Json.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <memory>
#include <vector>

class ResponseModel;
class StoreModel;

// The rows of one paged "award/lists" list and the requests that fill them, for every screen that
// shows one (the store lists and the store page). Page 1 replaces the rows, a later page appends them
// and only then moves the counter; each reply ends the table's pull control and reloads it. Screens
// hold it by shared pointer: a reply after the screen has gone finds nothing and does nothing.
class StoreListPages : public std::enable_shared_from_this<StoreListPages> {
 public:
  static constexpr const char* kAction = "award/lists";

  void setParameters(Json parameters) { param_ = std::move(parameters); }
  void setTable(const std::shared_ptr<ui::TableView>& table) { table_ = table; }
  void reset();

  void loadFirst();
  void loadMore();

  const std::vector<std::shared_ptr<StoreModel>>& datas() const { return datas_; }
  int64_t currentPage() const { return currentPage_; }
  const Json& param() const { return param_; }
  // The item of a row, or null for a row the list does not have.
  std::shared_ptr<StoreModel> item(const ui::IndexPath& path) const;

  int64_t rowCount() const { return static_cast<int64_t>(datas_.size()); }
  // A `StoreListCell` registered under `identifier`, showing the row's item.
  ui::TableViewCellRef cellForRow(ui::TableView& table, const ui::IndexPath& path, const char* identifier) const;

 private:
  void request(int64_t page, bool refresh);
  void endRefreshing(bool refresh) const;
  void showPage(const ResponseModel& reply, int64_t page, bool refresh);

  std::weak_ptr<ui::TableView> table_;
  std::vector<std::shared_ptr<StoreModel>> datas_;
  int64_t currentPage_ = 1;
  Json param_ = Json::object();
};

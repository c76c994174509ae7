#pragma once

#include "platform/foundation/Json.h"
#include "platform/ui/DelegateRef.h"
#include "platform/ui/TableView.h"
#include "view/common/BaseViewController.h"
#include "view/store/StoreListDelegate.h"
#include "view/store/StoreListPages.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ResponseModel;
class StoreModel;

// One paged list of store items of one kind: the points prizes (tag "gold") or the Zolla prizes
// (tag "game"). Pull down reloads page 1, pull up appends the next page; the page counter moves
// only when a page has arrived.
class StoreListController : public BaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "StoreListController";
  static constexpr const char* kCellIdentifier = "StoreListCellIdentifier";
  static constexpr const char* kAction = StoreListPages::kAction;
  static constexpr int64_t kPageSize = 15;

  StoreListController() : BaseViewController(kInterfaceFile) {}

  // The server tag of a kind of list: 0 "gold", 1 "game", none for any other kind.
  static std::optional<std::string> tagForStoreType(int64_t storeType);
  // The fixed parameters of a list of that kind (without "page").
  static Json listParameters(int64_t storeType);

  void viewDidLoad() override;
  void loadData() override;
  void loadMore();

  int64_t storeType() const { return storeType_; }
  void setStoreType(int64_t value) { storeType_ = value; }
  bool isCanExchange() const { return isCanExchange_; }
  void setIsCanExchange(bool value) { isCanExchange_ = value; }
  StoreListDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(StoreListDelegate* value) { delegate_.set(value); }
  const std::vector<std::shared_ptr<StoreModel>>& datas() const { return pages_.datas(); }
  int64_t currentPage() const { return pages_.currentPage(); }
  const Json& param() const { return pages_.param(); }

  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

  std::shared_ptr<ui::TableView> tableView;

 private:
  StoreListPages pages_{*this};
  bool isCanExchange_ = false;
  int64_t storeType_ = 0;
  ui::DelegateRef<StoreListDelegate> delegate_;
};

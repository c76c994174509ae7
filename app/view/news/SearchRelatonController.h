#pragma once

#include "view/common/BaseViewController.h"
#include "view/common/SearchDelegate.h"

#include "platform/foundation/Json.h"
#include "platform/ui/DelegateRef.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ContentModel;
class SearchResultList;

// The content matching a set of keywords, in a chosen order: the related tab of the item pages.
// Order, keywords and delegate are set before the view loads and fixed from then on; the first
// page loads with the view. A tapped item is marked as coming from a related list and handed to
// the delegate, or without one opened through the jump dispatcher.
class SearchRelatonController : public BaseViewController {
 public:
  static constexpr const char* kInterfaceFile = "SearchRelatonController";
  static constexpr const char* kTitle = "查询结果";

  SearchRelatonController();
  ~SearchRelatonController() override;

  int32_t order() const { return order_; }
  void setOrder(int32_t value) { order_ = value; }
  const std::string& keywords() const { return keywords_; }
  void setKeywords(const std::string& value) { keywords_ = value; }
  SearchDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(SearchDelegate* value) { delegate_.set(value); }

  // The `s_order` of an order: 1 "views", 2 "comment", 3 "id", none for any other.
  static std::optional<std::string> sortOrder(int32_t order);

  void viewDidLoad() override;
  // A retry of the failure state asks for the first page again.
  void loadData() override;

  const std::vector<std::shared_ptr<ContentModel>>& datas() const;
  int64_t currentPage() const;
  const Json& param() const;
  ui::TableView* tableView() const { return tableView_.lock().get(); }
  void setTableView(const std::shared_ptr<ui::TableView>& v) { tableView_ = v; }

 private:
  void touched(const std::shared_ptr<ContentModel>& item);

  int32_t order_ = 0;
  std::string keywords_;
  ui::DelegateRef<SearchDelegate> delegate_;
  std::shared_ptr<SearchResultList> results_;
  std::weak_ptr<ui::TableView> tableView_;
};

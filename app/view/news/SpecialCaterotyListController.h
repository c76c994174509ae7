/*
 * Declares a screen that is its own table's data source and delegate and leaves the paging to a
 * PagedList member. The pager is bound to datas_, the vector the row methods count and draw from,
 * so rows and paging share one state. Category and title have to be set before the view loads,
 * because viewDidLoad copies them into the request and the title bar.
 */
#pragma once

#include "view/common/BaseViewController.h"
#include "view/common/PagedList.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ContentModel;
class ResponseModel;

// The topic category list: the items of one category as large pictures with their titles, 15 a
// page, pull down to reload and pull up for more; a tap opens the item through the jump
// dispatcher.
class SpecialCaterotyListController : public BaseViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "SpecialCaterotyListController";
  static constexpr const char* kListsAction = "mob.php?m=mobile&c=index&a=lists&_version=v2";
  static constexpr const char* kItemKeys =
      "isTopic,id,catid,typeid,title,inputtime,updatetime,description,thumb,contenttype,full_path,seriestotal,"
      "switch_type,switch_value_iphone,copyfrom";
  static constexpr int kPageSize = 15;

  SpecialCaterotyListController();
  ~SpecialCaterotyListController() override;

  const std::string& catId() const { return catId_; }
  void setCatId(const std::string& value) { catId_ = value; }
  const std::string& titStr() const { return titStr_; }
  void setTitStr(const std::string& value) { titStr_ = value; }

  // Null before buildPage has run with this controller as owner, and again once the table is gone,
  // so callers test it.
  ui::TableView* tableView() const { return tableView_.lock().get(); }
  const std::vector<std::shared_ptr<ContentModel>>& datas() const { return datas_; }
  // Passes on the pager's own count, with no floor of 1 applied here.
  int64_t currentPage() const { return paged_.loadedPage(); }
  const Json& param() const { return param_; }

  void viewDidLoad() override;
  void loadData() override;
  void loadMore();

  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

  // A static member rather than a free function, so that it can set the private tableView_.
  static ui::Nib::Objects buildPage(ui::Responder* owner);

 private:
  using Paged = PagedList<std::shared_ptr<ContentModel>>;
  Paged::Setup pagingSetup();

  std::string catId_, titStr_;
  std::vector<std::shared_ptr<ContentModel>> datas_;
  // Empty until viewDidLoad, as is keys_; the pager is constructed before either has its value.
  std::string action_;
  std::string keys_;
  Json param_ = Json::object();
  std::weak_ptr<ui::TableView> tableView_;
  // Must stay the last member. Members are initialized in the order they are declared, and
  // pagingSetup uses param_ and action_ while datas_ is handed over here; moved above them, it
  // would work on objects not yet constructed.
  Paged paged_{*this, datas_, pagingSetup()};
};

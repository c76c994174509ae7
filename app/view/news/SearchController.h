#pragma once

#include "view/common/BaseViewController.h"
#include "view/news/SearchHistoryViewDelegate.h"

#include "platform/foundation/Json.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextInput.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ContentModel;
class SearchHistoryView;
class SearchResultList;

// The search page: a search field and "取消" in the navigation bar, the results of the search
// action 15 at a time (pull down reloads, pull up pages) and, until the reader searches, an
// overlay of the earlier keywords and the station's hot keywords. Its type names the content item
// whose text lists the hot keywords: category id and content id joined by ";;".
class SearchController : public BaseViewController, public SearchHistoryViewDelegate, public ui::TextFieldDelegate {
 public:
  static constexpr const char* kInterfaceFile = "SearchController";
  static constexpr const char* kPageName = "查询";
  static constexpr const char* kPlaceholder = "请输入查询关键字";
  static constexpr const char* kCancelTitle = "取消";

  SearchController();
  ~SearchController() override;

  const std::string& type() const { return type_; }
  void setType(const std::string& value) { type_ = value; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // A retry of the failure state asks for the first page again.
  void loadData() override { reloadResults(); }

  // Runs a search with the keyword (nothing for an empty one); also the overlay's choice.
  void searchKey(const std::string& keyword) override;
  // The keyboard's return key.
  bool textFieldShouldReturn(ui::TextField& field) override;
  // "取消": the field is cleared and the page goes back.
  void cancelBtnClick();
  // The side-menu button: the field is cleared and the side menu toggles.
  void searchMenuBtnClick();
  // The pull controls.
  void reloadResults();
  void loadMoreResults();

  // Appends a keyword to the stored history unless it is there already; saved at once.
  static void rememberKeyword(const std::string& keyword);

  // State.
  const std::vector<std::shared_ptr<ContentModel>>& datas() const;
  int64_t currentPage() const;
  const Json& param() const;
  SearchHistoryView* searchHistoryView() const { return searchHistoryView_.get(); }
  ui::TextField* searchField() const { return searchField_.get(); }
  ui::View* searchBorderView() const { return searchBorderView_.get(); }
  ui::TableView* tableView() const { return tableView_.lock().get(); }
  void setTableView(const std::shared_ptr<ui::TableView>& v) { tableView_ = v; }

 private:
  void showOverlay();
  void buildSearchBar();
  void dropSearchBar();
  void clearField();

  std::string type_;
  int64_t loadTime_ = 0;
  std::shared_ptr<SearchResultList> results_;
  std::shared_ptr<SearchHistoryView> searchHistoryView_;
  std::shared_ptr<ui::View> searchBorderView_;
  std::shared_ptr<ui::TextField> searchField_;
  std::weak_ptr<ui::TableView> tableView_;
};

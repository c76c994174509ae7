#pragma once

#include "view/common/PagedList.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class BaseViewController;
class ContentModel;
class ResponseModel;

// The rows of the search action, shared by the search page and the related-content list: the
// parameters kept across requests, the reload (page 1, with the HUD) and the next page, the rows
// in the shared list cells, and taps handed to the owner. The owner screen holds the list; replies
// that arrive after the screen is gone change nothing.
class SearchResultList : public std::enable_shared_from_this<SearchResultList>,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate {
 public:
  static constexpr const char* kAction = "mob.php?m=mobile&c=search&a=init&siteid=1&_version=v2";
  static constexpr int kPageSize = 15;

  using TapHandler = std::function<void(const std::shared_ptr<ContentModel>& item)>;

  // `page` shows the HUD; `params` are the fixed parameters (the keyword and page come later).
  SearchResultList(BaseViewController& page, Json params, TapHandler onTap);
  ~SearchResultList() override;

  // The interface file of a page that shows the list: the table filling a white page, handed to
  // the page through `outlet`.
  static ui::Nib::Objects buildListPage(const std::function<void(const std::shared_ptr<ui::TableView>&)>& outlet);

  // Separators off, the two list cells registered, the pull controls attached.
  void attach(const std::shared_ptr<ui::TableView>& table);
  ui::TableView* tableView() const { return table_.lock().get(); }

  // The keyword of the following requests.
  void setKeyword(const std::string& keyword) { param_["q"] = keyword; }
  // Page 1 with the HUD: the rows are replaced by a good reply, and the answer of any pull asked
  // before it is dropped.
  void reload();
  // The page after the last one loaded, without a HUD: a good reply appends. While one waits,
  // another asks nothing.
  void loadMore();

  const std::vector<std::shared_ptr<ContentModel>>& datas() const { return datas_; }
  // The last page that loaded; 1 before any has.
  int64_t currentPage() const;
  const Json& param() const { return param_; }

  // A picture set's row is (W − 30) ÷ 3 × 0.75 + 50 high, any other row 89.
  static double rowHeight(const ContentModel& item, double screenWidth);

  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  using Paged = PagedList<std::shared_ptr<ContentModel>>;

  Paged& paging();
  void showFailure(bool first, const std::string& sentence);

  std::weak_ptr<BaseViewController> page_;
  std::weak_ptr<ui::TableView> table_;
  TapHandler onTap_;
  Json param_;
  const std::string action_ = kAction;
  std::vector<std::shared_ptr<ContentModel>> datas_;
  // Made on the first pull, when the list's own weak reference exists to guard its answers.
  std::unique_ptr<Paged> paging_;
};

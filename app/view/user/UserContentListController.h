#pragma once

#include "view/common/BaseViewController.h"
#include "view/common/PagedList.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ContentModel;
class ResponseModel;

// The one design of the user's favourites and browsing history: the server's list of content
// items, paged by pulling, opened through the jump dispatcher, and deleted several at a time in an
// editing mode with multiple selection. What differs between the two is their `Kind`.
class UserContentListController : public BaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
 public:
  struct Kind {
    const char* interfaceFile;
    const char* title;
    const char* action;
    bool sendsSk;          // the list request carries `_sk` "*"
    bool loadsOnAppear;    // page 1 is loaded at every appearance rather than once
    bool pictureSetCells;  // picture sets get the three-picture row
    const char* deletedText;
  };

  static constexpr int64_t kPageSize = 15;
  static constexpr int64_t kBrowseTag = 101;
  static constexpr int64_t kEditTag = 102;
  static constexpr int64_t kSelectAllTag = 201;
  static constexpr int64_t kSelectNoneTag = 202;
  static constexpr double kBarHeight = 50;
  static constexpr double kNavigationHeight = 64;

  // A row's height on a screen of the given width.
  static double rowHeight(const ContentModel& item, double screenWidth, bool pictureSetCells);
  // The delete request's `id`: the ids in selection order, joined by ",".
  static std::string joinedIds(const std::vector<std::string>& ids);

  explicit UserContentListController(const Kind& kind);
  const Kind& kind() const { return kind_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void setup();
  void setupNav();
  void setupRefresh();
  void edit();
  void loadData() override;
  void loadMore();
  void setDeleteButtonOn();
  void setDeleteButtonOff();
  void selectAll(ui::Control* sender);
  void deleteButtonClicked(ui::Control* sender);

  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t) override {
    return static_cast<int64_t>(datas_.size());
  }
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForHeaderInSection(ui::TableView&, int64_t) override { return 0.1; }
  double tableViewHeightForFooterInSection(ui::TableView&, int64_t) override { return 0.1; }
  bool tableViewCanEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return true; }
  ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    // Delete and insert together: the selection circles of multiple selection.
    return static_cast<ui::TableViewCellEditingStyle>(ui::EditingStyleDelete | ui::EditingStyleInsert);
  }
  bool tableViewShouldIndentWhileEditing(ui::TableView&, const ui::IndexPath&) override { return false; }
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  void tableViewDidDeselectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;

  const std::vector<std::shared_ptr<ContentModel>>& datas() const { return datas_; }
  // The last page that loaded (0 before any).
  int64_t currentPage() const { return paged_.loadedPage(); }
  const Json& param() const { return param_; }
  const std::vector<std::string>& deleteArray() const { return deleteArray_; }
  const std::shared_ptr<ui::Button>& eidotBtn() const { return eidotBtn_; }
  const std::shared_ptr<ui::View>& notImageView() const { return notImageView_; }

  // Outlets of the interface file, and the table made in code.
  std::weak_ptr<ui::View> deleteView;
  std::weak_ptr<ui::Button> selectAllButton, deleteButton;
  std::shared_ptr<ui::TableView> tableView;

 private:
  using Paged = PagedList<std::shared_ptr<ContentModel>>;
  Paged::Setup pagingSetup();
  void showEmptyState();
  static void showRefusal(const ResponseModel& reply);
  void setTableHeight(double height);
  const ContentModel* itemAt(const ui::IndexPath& path) const;

  Kind kind_;
  std::vector<std::shared_ptr<ContentModel>> datas_;
  Paged paged_{*this, datas_, pagingSetup()};
  std::string action_;
  Json param_ = Json::object();
  std::shared_ptr<ui::Button> eidotBtn_;
  std::shared_ptr<ui::View> notImageView_;
  std::vector<std::string> deleteArray_;
};

// The interface file of both list screens: the page with its bottom bar (select all, delete).
namespace user_content_list {
std::vector<std::shared_ptr<ui::Responder>> buildInterface(ui::Responder* owner);
}

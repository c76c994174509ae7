#pragma once

#include "view/news/SearchHistoryCellDelegate.h"
#include "view/news/SearchHistoryViewDelegate.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/DelegateRef.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ResponseModel;

// The overlay of the search page before a search: the reader's earlier keywords (each with a
// delete control) over a grid of the station's hot keywords. Choosing either tells the delegate
// and closes the overlay. The history is read once, when the overlay is made, and written back
// only on a delete.
class SearchHistoryView : public ui::View,
                          public ui::TableViewDataSource,
                          public ui::TableViewDelegate,
                          public ui::CollectionViewDataSource,
                          public ui::CollectionViewDelegate,
                          public SearchHistoryCellDelegate {
 public:
  static constexpr const char* kInterfaceFile = "SearchHistoryView";
  static constexpr const char* kHistoryKey = "searchHistoryKey";
  static constexpr const char* kHotKeysAction = "mob.php?m=mobile&c=index&a=show";
  static constexpr const char* kCellIdentifier = "BottomCollIdentifier";
  static constexpr double kRowHeight = 44;
  static constexpr double kGridRowHeight = 40;
  static constexpr double kHeadingHeight = 28;
  static constexpr int kColumns = 3;
  static constexpr int64_t kHotKeyLabelTag = 1201;

  struct Heights {
    double table = 0, top = 0, grid = 0, bottom = 0;
  };
  // The block heights for n history entries and m hot keywords: the history table n × 44 and its
  // block 28 more (0 without entries); the grid ⌈m / 3⌉ × 40 and its block 28 more (0 without keys).
  static Heights heightsFor(size_t historyCount, size_t hotKeyCount);
  // The stored history, oldest first (entries that are not texts are skipped).
  static std::vector<std::string> storedHistory();
  // Writes the history and saves at once.
  static void storeHistory(const std::vector<std::string>& keys);
  // The hot keywords of a reply's `data.content` ("#"-separated); none when it is not a text.
  static std::vector<std::string> hotKeysOf(const ResponseModel& reply);

  SearchHistoryView();
  ~SearchHistoryView() override;

  // Called by the interface file once its parts exist.
  void setParts(const std::shared_ptr<ui::View>& top, const std::shared_ptr<ui::View>& bottom,
                const std::shared_ptr<ui::TableView>& table, const std::shared_ptr<ui::CollectionView>& grid);
  void awakeFromNib() override;

  SearchHistoryViewDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(SearchHistoryViewDelegate* value) { delegate_.set(value); }

  // Clear background, then the hot keywords of the source ("catid;;id").
  void showWith(const std::string& type);
  void loadHotKeysWith(const std::string& type);
  // Block heights from the lists, both lists reloaded.
  void refreshView();
  void close();
  void close(ui::Control* sender) { close(); }

  const std::vector<std::string>& searchHistoryKeys() const { return searchHistoryKeys_; }
  const std::vector<std::string>& searchHotKeys() const { return searchHotKeys_; }
  ui::View* topView() const { return topView_.lock().get(); }
  ui::View* bottomView() const { return bottomView_.lock().get(); }
  ui::TableView* tableView() const { return tableView_.lock().get(); }
  ui::CollectionView* collView() const { return collView_.lock().get(); }
  double topViewHeightConstraint() const { return heights_.top; }
  double bottomViewHeightConstraint() const { return heights_.bottom; }
  double tableViewHeightConstraint() const { return heights_.table; }
  double collViewHeightConstraint() const { return heights_.grid; }

  // History rows.
  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  void onDidTouchDelete(int32_t row) override;
  // Hot keywords.
  int64_t collectionViewNumberOfItemsInSection(ui::CollectionView&, int64_t) override;
  ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
  std::optional<ui::Size> collectionViewSizeForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
  std::optional<ui::EdgeInsets> collectionViewInsetForSectionAtIndex(ui::CollectionView&, int64_t) override;
  std::optional<double> collectionViewMinimumLineSpacingForSection(ui::CollectionView&, int64_t) override;
  std::optional<double> collectionViewMinimumInteritemSpacingForSection(ui::CollectionView&, int64_t) override;
  void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& path) override;

 private:
  void choose(const std::string& keyword);
  void layoutBlocks();

  std::vector<std::string> searchHistoryKeys_;
  std::vector<std::string> searchHotKeys_;
  Heights heights_;
  std::weak_ptr<ui::View> topView_, bottomView_;
  std::weak_ptr<ui::TableView> tableView_;
  std::weak_ptr<ui::CollectionView> collView_;
  ui::DelegateRef<SearchHistoryViewDelegate> delegate_;
};

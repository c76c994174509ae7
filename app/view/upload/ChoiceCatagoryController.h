/*
 * Declares the channel picker, which is its own table's data source and delegate. The opener sets
 * a block before a row is tapped; the block then receives the full channel list and the index of
 * the tapped row. Rows and header have fixed heights, so only the row count depends on the loaded
 * data.
 */
#pragma once

#include "view/common/BaseViewController.h"

#include "platform/foundation/Json.h"
#include "platform/ui/TableView.h"

#include <functional>
#include <memory>
#include <vector>

// A forward declaration is enough here, since the list holds only shared pointers; code that reads
// a channel's fields needs the model's header.
class ChoiceChannelsModel;

// The list of the submissions service's channels; a tapped row is handed to the opener, which
// takes it as the channel of its submission.
class ChoiceCatagoryController : public BaseViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
 public:
  static constexpr const char* kTitle = "选择分类";
  static constexpr const char* kCellIdentifier = "choicecategorycell";
  static constexpr const char* kChannelsAction = "api/article/channels/";
  // The cell's builder lays out its label and bottom line for a height of 53 as well, so the two
  // values must change together.
  static constexpr double kRowHeight = 53;
  static constexpr double kHeaderHeight = 10;

  using Channels = std::vector<std::shared_ptr<ChoiceChannelsModel>>;
  using SelectBlock = std::function<void(const Channels& channels, int64_t row)>;

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  // Keeps one block: a later call replaces the earlier one.
  void doSomethingArterSelectLoction(SelectBlock block) { setBlock_ = std::move(block); }
  void loadChannels();
  void closeBtnClick();

  const Channels& dataArray() const { return dataArray_; }
  const std::shared_ptr<ui::TableView>& choiceCategoryTableView() const { return tableView_; }
  const std::shared_ptr<ui::Button>& closeBtn() const { return closeBtn_; }

  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t) override {
    // Zero until a reply has been read, which gives an empty table rather than an error.
    return static_cast<int64_t>(dataArray_.size());
  }
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  double tableViewHeightForHeaderInSection(ui::TableView&, int64_t) override { return kHeaderHeight; }
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, int64_t) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;

 private:
  void showChannels(const Json& data);

  Channels dataArray_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::Button> closeBtn_;
  // Empty until the opener sets it, so it is tested before it is called.
  SelectBlock setBlock_;
};

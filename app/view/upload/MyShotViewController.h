/*
 * Declares the screen that lists the user's submissions page by page, the cells for its rows, and
 * a drop-down that narrows the list by review state. The controller serves the main table as data
 * source and delegate, while the drop-down view serves its own table, so each table asks a
 * different object for its rows. A choice in the drop-down leaves it through a stored block that
 * carries a number, and chooseFilter on the controller takes the index of an entry. The loaded
 * rows live in dataArray_, which the paging helper is built around.
 */
#pragma once

#include "view/common/BaseViewController.h"
#include "view/common/PagedList.h"
#include "view/upload/ShotRecords.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoteIsRadioButton;

// One row of the user's submissions: title, time, review badge and the kinds of media attached.
class MyShotTableViewCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "myshotcell";
  static constexpr double kMaxTitleHeight = 66;
  static constexpr double kTallRowHeight = 105;

  MyShotTableViewCell();
  // A cell with its parts (they need the cell shared first).
  static std::shared_ptr<MyShotTableViewCell> make();
  // Kept apart from the constructor because no shared pointer owns an object while it is being
  // constructed. Create cells through make() so that this step is not left out.
  void build();
  void reSetCellWith(const std::vector<std::shared_ptr<ShotListDetailModel>>& rows, const ui::IndexPath& path);
  // The row's height for a title that measures `titleHeight`.
  static double rowHeightForTitleHeight(double titleHeight);

  std::shared_ptr<ui::Label> titleLabel, timeLabel;
  std::shared_ptr<ui::ImageView> stateImageView, videoImageView;
  std::shared_ptr<VoteIsRadioButton> stateButton;

 private:
  std::shared_ptr<ui::View> line_;
};

// One entry of the filter drop-down: its name, its count and, for the current filter, a highlight.
class MyShotAlertTableViewCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "shotalertcell";
  MyShotAlertTableViewCell();
  // A cell with its parts (they need the cell shared first).
  static std::shared_ptr<MyShotAlertTableViewCell> make();
  void build();
  void resetCellWith(const std::vector<std::shared_ptr<ShotArticleCountModel>>& counts, const ui::IndexPath& path,
                     const std::string& articleId);

  std::shared_ptr<ui::Label> titleLabel, numberLabel;
  std::shared_ptr<ui::View> bgGrayView, lineLabel;

 private:
  void creatUI();
};

// The filter drop-down: an arrow and a table of the per-state counts.
class MyShotAlertView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr double kRowHeight = 50;
  MyShotAlertView(const ui::Rect& frame, std::vector<std::shared_ptr<ShotArticleCountModel>> counts,
                  std::string articleId);
  // The drop-down with its arrow and table (they need the view shared first).
  static std::shared_ptr<MyShotAlertView> make(const ui::Rect& frame,
                                               std::vector<std::shared_ptr<ShotArticleCountModel>> counts,
                                               std::string articleId);
  void build();
  // One block is held at a time, so a second call replaces the first. A block that captures a
  // shared pointer to this view would keep the view alive through its own member; capture it
  // weakly.
  void tableViewDidSelecetedWithBlock(std::function<void(int64_t)> block) { tapRowBlock_ = std::move(block); }

  // The section argument is ignored because the table shows one list; an empty countArray_ gives
  // no rows.
  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t) override {
    return static_cast<int64_t>(countArray_.size());
  }
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  // With a fixed height the table's full height follows from the count alone: four entries need 4
  // * 50 = 200 points.
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;

  const std::shared_ptr<ui::TableView>& alertTableView() const { return alertTableView_; }
  const std::string& articleIdString() const { return articleIdString_; }

 private:
  // The vector belongs to the view, but its models are shared with whoever else holds them, so a
  // change to a model's fields is visible here too.
  std::vector<std::shared_ptr<ShotArticleCountModel>> countArray_;
  std::string articleIdString_;
  std::shared_ptr<ui::TableView> alertTableView_;
  std::function<void(int64_t)> tapRowBlock_;
};

// "我的随手拍": the signed-in user's submissions, fifteen to a page, filtered by review state.
class MyShotViewController : public BaseViewController,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public ui::AlertViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "MyShotViewController";
  static constexpr const char* kTitle = "我的随手拍";
  static constexpr const char* kFilterImage = "myshot_gerenzhongxin_wdssp.png";
  static constexpr const char* kReloadTitle = "提示!";
  static constexpr const char* kReloadMessage = "文章计数获取失败,是否确认重新加载?";
  static constexpr double kBottomBandHeight = 45;

  MyShotViewController() : BaseViewController(kInterfaceFile) {}

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void loadData() override;
  void loadMore();
  void getArticleUserCountRequest();
  void allButtonClick();
  void showAlertView();
  void disMissAlertView();
  void touchTapClick(ui::Control* sender);
  void addShotButtonClick(ui::Control* sender);
  // The drop-down's choice of the entry at `index`.
  void chooseFilter(int64_t index);

  void alertViewClickedButtonAtIndex(ui::AlertView& alert, int64_t buttonIndex) override;
  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t) override {
    return static_cast<int64_t>(dataArray_.size());
  }
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;

  // Returns the live vector, not a snapshot: the reference follows later changes to the list and
  // dies with the controller.
  const std::vector<std::shared_ptr<ShotListDetailModel>>& dataArray() const { return dataArray_; }
  const std::vector<std::shared_ptr<ShotArticleCountModel>>& articleCountArray() const { return articleCountArray_; }
  // The last page that loaded (0 before any).
  int32_t page() const { return static_cast<int32_t>(paged_.loadedPage()); }
  bool isShow() const { return isShow_; }
  const std::string& paraStatusString() const { return paraStatusString_; }
  const std::shared_ptr<ui::TableView>& myShotTableView() const { return myShotTableView_; }
  const std::shared_ptr<VoteIsRadioButton>& allButton() const { return allButton_; }
  const std::shared_ptr<MyShotAlertView>& alertView() const { return alertView_; }
  const std::shared_ptr<ui::Button>& clearButton() const { return clearButton_; }

  // The add button of the interface file.
  std::shared_ptr<ui::Button> addShotButton;

 private:
  void creatBaseData();
  void creatTableView();
  void setupRefresh();
  void creatNavRightButton();
  Json listParameters(int64_t page) const;
  using Paged = PagedList<std::shared_ptr<ShotListDetailModel>>;
  // Runs while paged_ is being initialised, before the members declared below it exist. It may set
  // up callbacks that read them later, but it must not read them itself.
  Paged::Setup pagingSetup();

  // Must stay declared above paged_: members are constructed in declaration order and destroyed in
  // reverse, so the list exists for as long as the pager that was given it.
  std::vector<std::shared_ptr<ShotListDetailModel>> dataArray_;
  Paged paged_{*this, dataArray_, pagingSetup()};
  bool isShow_ = false;
  // Starts with the value for submissions in all states, so the list is unfiltered until a choice
  // changes it.
  std::string paraStatusString_ = shot_records::kAllStates;
  // Unset is distinct from an empty title here, so test the optional before reading it.
  std::optional<std::string> navRightBtnTitleString_;
  std::vector<std::shared_ptr<ShotArticleCountModel>> articleCountArray_;
  std::shared_ptr<ui::TableView> myShotTableView_;
  std::shared_ptr<VoteIsRadioButton> allButton_;
  std::shared_ptr<MyShotAlertView> alertView_;
  std::shared_ptr<ui::Button> clearButton_;
  std::shared_ptr<ShotListModel> shotListModel_;
};

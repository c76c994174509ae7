/*
 * Declares the live page as its own data source and delegate for the table it holds. The owner
 * sets the category and calls load(); the reply handlers then refill the full and visible lists,
 * and the table callbacks draw from them.
 */
#pragma once

#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class LiveModel;
class ResponseModel;

// The live side of the media centre: television channels and radio stations in two sections,
// each folded to its first six rows until the reader unfolds it.
class MediaLiveView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "MediaLiveView";
  static constexpr const char* kLiveAction = "mob.php?m=mobile&c=norviplay&a=live&_version=v2";
  // Sections with more records than this get a fold switch in their footer.
  static constexpr size_t kFoldedCount = 6;
  static constexpr const char* kUnfoldText = "展开更多";
  static constexpr const char* kFoldText = "折叠显示";
  // The values are table section numbers and also match the order of the elements in the reply's
  // `lists`.
  enum Section : int64_t { TvSection = 0, FmSection = 1 };

  void awakeFromNib() override;

  const std::string& catid() const { return catid_; }
  // Takes effect with the next load(); it doesn't start one.
  void setCatid(const std::string& value) { catid_ = value; }
  bool iShowHUD() const { return iShowHUD_; }
  const std::vector<std::shared_ptr<LiveModel>>& tvLives() const { return tvLives_; }
  const std::vector<std::shared_ptr<LiveModel>>& fmLives() const { return fmLives_; }

  // Requests the lists and refills both sections.
  void load();
  // One method for each section, because the button action carries no section number.
  void touchTvSection();
  void touchFmSection();

  std::shared_ptr<ui::TableView> tableView;

  // ui::TableViewDataSource, ui::TableViewDelegate
  int64_t numberOfSectionsInTableView(ui::TableView&) override { return 2; }
  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
  // Must equal the height of the header view, whose lines are placed for 40 pt.
  double tableViewHeightForHeaderInSection(ui::TableView&, int64_t) override { return 40; }
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, int64_t section) override;
  double tableViewHeightForFooterInSection(ui::TableView&, int64_t section) override;
  std::shared_ptr<ui::View> tableViewViewForFooterInSection(ui::TableView&, int64_t section) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  void showReply(const ResponseModel& reply);
  void showFailure(const std::string& error);
  // Both accessors return references to the members, so a reply or a toggle changes what a held
  // reference shows.
  const std::vector<std::shared_ptr<LiveModel>>& all(int64_t section) const;
  const std::vector<std::shared_ptr<LiveModel>>& shown(int64_t section) const;
  void toggle(int64_t section);

  std::string catid_;
  bool iShowHUD_ = true;
  // Each show list is a copy of its full list or of the first six records. Whoever replaces a full
  // list must cut the visible one again, or the rows and footers go out of step.
  std::vector<std::shared_ptr<LiveModel>> tvLives_, fmLives_, showTvLives_, showFmLives_;
};

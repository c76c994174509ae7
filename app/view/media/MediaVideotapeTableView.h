#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/DelegateRef.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "view/media/MediaVideotapeTableViewDelegate.h"

#include <cstddef>
#include <memory>
#include <vector>

class ChannelModel;
class TVProgramModel;

// One category block of the on-demand catalogue: the category name over its series, two to a
// row. A category of more than 100 series shows the first 100 and a button that unfolds the rest.
class MediaVideotapeTableView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "MediaVideotapeTableView";
  static constexpr size_t kFoldedCount = 100;
  static constexpr double kRowHeight = 74;
  static constexpr double kFoldFooterHeight = 45;
  static constexpr double kPlainFooterHeight = 5;
  static constexpr const char* kUnfoldTitle = "展开";
  static constexpr const char* kFoldTitle = "折叠";

  void load(const std::shared_ptr<ChannelModel>& channel);
  float getHeight() const;
  void touchTvSection();
  // Whether the block's rows have cells. A block keeps its full height either way; a page of many
  // blocks shows the rows only of those that come into sight (a catalogue of thousands of series
  // would otherwise build every cell at once). Shown unless told; touching the fold button shows
  // them.
  bool rowsShown() const { return rowsShown_; }
  void setRowsShown(bool shown);

  const std::shared_ptr<ChannelModel>& channel() const { return channel_; }
  // The series shown: all of them, or the first 100. They are made when first asked for, as the
  // block's rows come into sight.
  const std::vector<std::shared_ptr<TVProgramModel>>& showTvPrograms() const;
  MediaVideotapeTableViewDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(MediaVideotapeTableViewDelegate* d) { delegate_.set(d); }
  // The fold button of the footer, while the category has more than 100 series.
  ui::Button* foldButton() const { return foldBtn_.get(); }

  std::shared_ptr<ui::Label> channelName;
  std::shared_ptr<ui::TableView> tableView;

  // ui::TableViewDataSource, ui::TableViewDelegate
  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  double tableViewHeightForHeaderInSection(ui::TableView&, int64_t) override { return 0; }
  double tableViewHeightForFooterInSection(ui::TableView&, int64_t) override;
  std::shared_ptr<ui::View> tableViewViewForFooterInSection(ui::TableView&, int64_t) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  size_t childCount() const;
  size_t rowCount() const { return (shownCount_ + 1) / 2; }
  bool hasFoldButton() const { return childCount() > kFoldedCount; }
  void reloadRows();

  std::shared_ptr<ChannelModel> channel_;
  size_t shownCount_ = 0;
  mutable std::vector<std::shared_ptr<TVProgramModel>> showTvPrograms_;
  ui::DelegateRef<MediaVideotapeTableViewDelegate> delegate_;
  std::shared_ptr<ui::Button> foldBtn_;
  bool rowsShown_ = true;
};

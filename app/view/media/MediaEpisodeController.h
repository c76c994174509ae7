#pragma once

#include "view/common/BaseViewController.h"

#include "platform/ui/TableView.h"

#include <cstdint>
#include <memory>
#include <vector>

class SeriesModel;

// Told by the episode tab which episode the user chose.
class MediaEpisodeDelegate {
 public:
  virtual ~MediaEpisodeDelegate() = default;
  virtual void onManualTouchEpisode(int64_t index) = 0;
};

// The episode tab ("剧集") of the on-demand video page: the episodes of a series as a grid of
// numbers, five to a row, or (series type 1) as a list of titles. The episode playing is marked;
// choosing another one tells the delegate, choosing the one playing does nothing.
class MediaEpisodeController : public BaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "MediaEpisodeController";
  static constexpr const char* kTitle = "剧集";
  static constexpr double kGridRowHeight = 50;
  static constexpr double kListRowHeight = 44;
  static constexpr int kColumns = 5;

  MediaEpisodeController() : BaseViewController(kInterfaceFile) {}

  const std::vector<std::shared_ptr<SeriesModel>>& episodes() const { return episodes_; }
  void setEpisodes(std::vector<std::shared_ptr<SeriesModel>> value) { episodes_ = std::move(value); }
  int64_t seriesType() const { return seriesType_; }
  void setSeriesType(int64_t value) { seriesType_ = value; }
  int64_t selectIndex() const { return selectIndex_; }
  void setSelectIndex(int64_t value) { selectIndex_ = value; }
  MediaEpisodeDelegate* delegate() const { return delegate_; }
  void setDelegate(MediaEpisodeDelegate* value) { delegate_ = value; }

  // The interface file's parts.
  ui::View* episodeView() const { return episodeView_.lock().get(); }
  void setEpisodeView(const std::shared_ptr<ui::View>& v) { episodeView_ = v; }
  ui::TableView* tableView() const { return tableView_.lock().get(); }
  void setTableView(const std::shared_ptr<ui::TableView>& v) { tableView_ = v; }

  // The grid's cell width and holder height for a number of episodes at a screen width.
  static double cellWidth(double screenWidth);
  static double holderHeight(size_t count);

  void viewDidLoad() override;
  // Marks episode `index` as the one playing, without telling the delegate.
  void refrshViewWithIndex(int64_t index);
  // A grid button.
  void touchEpisode(int64_t tag);

  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kListRowHeight; }
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  void buildGrid();
  void styleCell(ui::View& cell, bool selected);

  std::vector<std::shared_ptr<SeriesModel>> episodes_;
  int64_t seriesType_ = 0;
  int64_t selectIndex_ = 0;
  MediaEpisodeDelegate* delegate_ = nullptr;
  std::weak_ptr<ui::View> episodeView_;
  std::weak_ptr<ui::TableView> tableView_;
  double episodeViewHeight_ = 0;
};

#pragma once

#include "lib/DataCenter/models/store/GameChannelModel.h"
#include "view/common/ModalWindowView.h"
#include "view/store/GameChannelDelegate.h"

#include "platform/ui/Gesture.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The channel chooser of the shake game: the TV channels and the radio channels in two lists in a
// box over the dimmed screen. The lists are fetched at each opening until one fetch succeeds, and
// never again after that. A row hands its channel to the delegate and closes the chooser; a tap on
// the dimmed area closes it without a pick.
class GameChannelView : public ModalWindowView,
                        public ui::GestureRecognizerDelegate,
                        public ui::TableViewDataSource,
                        public ui::TableViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "GameChannelView";
  static constexpr const char* kAction = "systemdata/channel";
  static constexpr int64_t kTvTag = 101;
  static constexpr int64_t kRadioTag = 102;
  static constexpr double kRowHeight = 62;

  using ModalWindowView::ModalWindowView;
  static std::shared_ptr<GameChannelView> loadFromNib();

  void awakeFromNib() override;
  void show(bool animated) override;
  void loadData();
  void hideSelf();
  // A back closes the chooser without a pick.
  bool closeOnBack() override;
  void tap(ui::TapGestureRecognizer* recognizer);

  int64_t tableViewNumberOfRowsInSection(ui::TableView& table, int64_t section) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) override;

  std::shared_ptr<GameChannelDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<GameChannelDelegate>& d) { delegate_ = d; }
  bool isLoad() const { return isLoad_; }
  // Where a failure to fetch the channels is said: by default an alert of its own.
  void setFailureSink(std::function<void(const std::string&)> sink) { failureSink_ = std::move(sink); }
  const std::vector<std::shared_ptr<GameChannelModel>>& tvChannels() const { return tvChannels_; }
  const std::vector<std::shared_ptr<GameChannelModel>>& fmChannels() const { return fmChannels_; }

  std::shared_ptr<ui::View> borderView;
  std::shared_ptr<ui::TableView> tvTableView, fmTableView;

 private:
  const std::vector<std::shared_ptr<GameChannelModel>>& channelsOf(const ui::TableView& table) const;
  void reloadTables();

  std::vector<std::shared_ptr<GameChannelModel>> tvChannels_, fmChannels_;
  bool isLoad_ = false;
  std::weak_ptr<GameChannelDelegate> delegate_;
  std::function<void(const std::string&)> failureSink_;
  std::shared_ptr<ui::TapGestureRecognizer> tap_;
};

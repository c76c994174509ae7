#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>

class BillcontentModel;
class LiveModel;

// A television channel of the live list: its name, the programme on air and a replay button
// that opens the channel's schedule.
class MediaLiveListTvCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "MediaLiveListTvCell";
  static constexpr double kRowHeight = 61;

  using ui::TableViewCell::TableViewCell;

  void updateCell(const std::shared_ptr<LiveModel>& model);
  void replay();
  // The entry of the channel's schedule on air now (server-corrected clock), if any.
  std::shared_ptr<BillcontentModel> getCurrentBillContent() const;

  const std::shared_ptr<LiveModel>& liveModel() const { return liveModel_; }

  std::shared_ptr<ui::Label> nameLabel, liveingLabel;
  std::shared_ptr<ui::View> replayView;

 private:
  std::shared_ptr<LiveModel> liveModel_;
};

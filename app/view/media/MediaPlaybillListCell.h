#pragma once

#include "platform/foundation/Json.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>

class BillcontentModel;

// A schedule row, from the interface file "MediaPlaybillListCell" (44 pt): the start time, the
// programme name and the flag of the clock rule ("LIVE" running, "回放" past, none and greyed for a
// programme still to come), classified when the row is filled.
class MediaPlaybillListCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "MediaPlaybillListCell";
  static constexpr double kRowHeight = 44;

  using ui::TableViewCell::TableViewCell;

  // A television programme: the time is its `start_time_str`.
  void updateCell(const std::shared_ptr<BillcontentModel>& programme);
  // A radio programme dictionary: the time is "HH:mm" of its `starttime` on the station's clock.
  void updateAudieoCell(const Json& programme);

  ui::Label* timeLabel() const { return timeLabel_.lock().get(); }
  ui::Label* nameLabel() const { return nameLabel_.lock().get(); }
  ui::Label* flagLabel() const { return flagLabel_.lock().get(); }
  void setTimeLabel(const std::shared_ptr<ui::Label>& v) { timeLabel_ = v; }
  void setNameLabel(const std::shared_ptr<ui::Label>& v) { nameLabel_ = v; }
  void setFlagLabel(const std::shared_ptr<ui::Label>& v) { flagLabel_ = v; }

 private:
  void clear();
  void show(const std::string& time, const std::string& name, bool radio, int64_t start, int64_t end);

  std::weak_ptr<ui::Label> timeLabel_, nameLabel_, flagLabel_;
};

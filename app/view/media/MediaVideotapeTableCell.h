#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <string>

class TVProgramModel;

// One row of a catalogue block: two programme series side by side, each opening its topic page.
class MediaVideotapeTableCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "MediaVideotapeTableCell";
  static constexpr double kRowHeight = 74;

  using ui::TableViewCell::TableViewCell;

  // Shows the two series; without a second one its area is hidden and its button does nothing.
  void updateCell(const std::shared_ptr<TVProgramModel>& first, const std::shared_ptr<TVProgramModel>& second);
  // The broadcast time of the series: the icon of its last "live_time_str" option, or the empty text.
  static std::string time(const TVProgramModel& item);
  void touchFirstItem();
  void secondFirstItem();

  std::shared_ptr<ui::View> firestItemView, secondItemView;
  std::shared_ptr<ui::Label> firstItemNameLabel, firstItemTimeLabel, secondItemNameLabel, secondItemTimeLabel;
  std::shared_ptr<ui::Button> firstItemBtn, secondItemBtn;
  const std::shared_ptr<TVProgramModel>& first() const { return first_; }
  const std::shared_ptr<TVProgramModel>& second() const { return second_; }

 private:
  void openSeries(const std::shared_ptr<TVProgramModel>& item);

  std::shared_ptr<TVProgramModel> first_, second_;
};

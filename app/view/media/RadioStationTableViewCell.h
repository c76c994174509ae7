#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>

// A row of the radio station list, from the interface file "RadioStationTableViewCell": the
// station's name, the programme on air and the replay button at the right.
class RadioStationTableViewCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "RadioStationTableViewCell";
  static constexpr const char* kReuseIdentifier = "NewFMCellIdentifier";

  using ui::TableViewCell::TableViewCell;

  ui::Label* titleLabel() const { return titleLabel_.lock().get(); }
  ui::Label* programnowLabel() const { return programnowLabel_.lock().get(); }
  ui::Button* button() const { return button_.lock().get(); }
  void setTitleLabel(const std::shared_ptr<ui::Label>& v) { titleLabel_ = v; }
  void setProgramnowLabel(const std::shared_ptr<ui::Label>& v) { programnowLabel_ = v; }
  void setButton(const std::shared_ptr<ui::Button>& v) { button_ = v; }

 private:
  std::weak_ptr<ui::Label> titleLabel_, programnowLabel_;
  std::weak_ptr<ui::Button> button_;
};

#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <string>

// A row of the sleep-timer sheet, from the interface file "timingTableViewCell": the choice's text
// and a check mark on the active choice.
class timingTableViewCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "timingTableViewCell";
  static constexpr const char* kCheckImage = "timing_check.png";

  using ui::TableViewCell::TableViewCell;

  // The mark "0" hides the check; any other mark shows it.
  void updateCell(const std::string& text, const std::string& mark);

  ui::Label* label() const { return label_.lock().get(); }
  ui::ImageView* imgeView() const { return imgeView_.lock().get(); }
  void setLabel(const std::shared_ptr<ui::Label>& v) { label_ = v; }
  void setImgeView(const std::shared_ptr<ui::ImageView>& v) { imgeView_ = v; }

 private:
  std::weak_ptr<ui::Label> label_;
  std::weak_ptr<ui::ImageView> imgeView_;
};

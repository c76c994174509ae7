#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>

class AutoZoomImageView;

// A person of the hall of fame: a round portrait, the name and a description.
class MingRenBaseTableViewCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "MingRenBaseTableViewCell";
  static constexpr double kRowHeight = 90;
  static constexpr double kPortraitRadius = 25;

  using ui::TableViewCell::TableViewCell;

  void awakeFromNib() override;

  std::shared_ptr<AutoZoomImageView> headerImge;
  std::shared_ptr<ui::Label> nameLabel;
  std::shared_ptr<ui::Label> label1;
};

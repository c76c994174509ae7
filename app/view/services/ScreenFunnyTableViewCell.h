#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>

class AutoZoomImageView;

// A row of the content list tab: a large picture under a translucent strip with the title and the
// publication time.
class ScreenFunnyTableViewCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "ScreenFunnyTableViewCell";
  static constexpr double kRowHeight = 186;

  using ui::TableViewCell::TableViewCell;

  void awakeFromNib() override;

  std::shared_ptr<ui::Label> nameLabel;
  std::shared_ptr<ui::Label> timeLabel;
  std::shared_ptr<AutoZoomImageView> headerImgView;
  std::shared_ptr<ui::View> bgView;
};

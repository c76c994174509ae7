#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>

class AutoZoomImageView;
class StoreModel;

// A store item row: thumbnail, title, stock, way of receiving and, when asked, the price.
class StoreListCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "StoreListCell";
  static constexpr double kRowHeight = 110;

  using ui::TableViewCell::TableViewCell;
  void awakeFromNib() override;

  void updateCell(const StoreModel& item, bool isShowGold);

  std::shared_ptr<AutoZoomImageView> picSmall;
  std::shared_ptr<ui::Label> contentLabel, numLabel;
  std::shared_ptr<ui::Button> postTypeBtn, numStatusBtn;
};

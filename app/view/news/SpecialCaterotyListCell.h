#pragma once

#include "view/common/AutoZoomImageView.h"

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>

class ContentModel;

// A row of the topic category list: the item's picture across the whole width over its title.
class SpecialCaterotyListCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "SpecialCaterotyListCell";
  static constexpr const char* kReuseIdentifier = "ContentCaterotyListCellIdentifier";
  static constexpr const char* kPlaceholder = "bj_2.png";
  static constexpr double kPictureRatio = 2.06;
  // Under the picture the row keeps this much for the title.
  static constexpr double kTitleArea = 49;

  static double pictureHeight(double screenWidth) { return screenWidth / kPictureRatio; }
  static double rowHeight(double screenWidth) { return pictureHeight(screenWidth) + kTitleArea; }

  // Outlets of the interface file: the picture area and the title.
  std::shared_ptr<ui::View> imgCollView;
  std::shared_ptr<ui::Label> titLabel;

  // Shows the item: a new picture view for its thumbnail in place of the earlier one, and its title.
  void updateCell(const std::shared_ptr<ContentModel>& item);
  // The picture view on show; null before the first item.
  AutoZoomImageView* imgView() const;
};

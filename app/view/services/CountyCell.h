#pragma once

#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

// A tile of the county grids: an icon over its title.
class CountyCell : public ui::CollectionViewCell {
 public:
  static constexpr const char* kInterfaceFile = "CountyCell";

  using ui::CollectionViewCell::CollectionViewCell;

  // The icon's side on a screen of the given width: 45 pt on a 320-pt screen, in proportion.
  static double iconSide(double screenWidth) { return screenWidth * 45 / 320; }

  void awakeFromNib() override;
  // Loads the icon from the address (no placeholder) and shows the title.
  void updateCellWithIcon(const std::string& icon, const std::string& title);
  void layoutSubviews() override;

  std::weak_ptr<ui::ImageView> icon;
  std::weak_ptr<ui::Label> iconTitle;
  // The icon's size, as its two layout constraints hold it.
  double iconWidthConstraint = 45;
  double iconHeightContraint = 45;
};

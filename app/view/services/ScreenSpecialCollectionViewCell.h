#pragma once

#include "platform/ui/CollectionView.h"

#include <memory>

class AutoZoomImageView;

// An item of the category grid tab: the category's picture, filling the item.
class ScreenSpecialCollectionViewCell : public ui::CollectionViewCell {
 public:
  static constexpr const char* kInterfaceFile = "ScreenSpecialCollectionViewCell";

  using ui::CollectionViewCell::CollectionViewCell;

  void layoutSubviews() override;

  std::shared_ptr<AutoZoomImageView> autoImgView;
};

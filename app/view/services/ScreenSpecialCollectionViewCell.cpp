/*
 * Builds a one-picture grid cell in code and registers the builder under kInterfaceFile, so that
 * loading that name through ui::Nib yields this cell.
 */
#include "view/services/ScreenSpecialCollectionViewCell.h"

#include "view/common/AutoZoomImageView.h"

#include "platform/ui/Nib.h"

namespace screen_special_cell {

// The interface file: one picture view over the whole item.
ui::Nib::Objects buildScreenSpecialCell(ui::Responder*) {
  auto cell = std::make_shared<ScreenSpecialCollectionViewCell>(ui::Rect(0, 0, 90, 80));
  cell->setReuseIdentifier(ScreenSpecialCollectionViewCell::kInterfaceFile);
  cell->autoImgView = AutoZoomImageView::initWithFrame(ui::Rect(0, 0, 90, 80));
  cell->autoImgView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  cell->contentView().addSubview(cell->autoImgView);
  return {cell};
}

}  // namespace screen_special_cell

void ScreenSpecialCollectionViewCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  // Runs after the base layout so the picture takes the content view's current bounds. The check
  // covers a cell made directly through the inherited constructors, which leave the picture unset.
  if (autoImgView) autoImgView->setFrame(contentView().bounds());
}

TVAPP_INTERFACE_REGISTRATIONS(ScreenSpecialCollectionViewCell) {
  ui::Nib::registerBuilder(ScreenSpecialCollectionViewCell::kInterfaceFile,
                           screen_special_cell::buildScreenSpecialCell);
}

/*
 * Builds the side-menu row and restyles its title as its state changes. The builder puts the icon
 * and title into the content view, which keeps them alive, and gives the cell weak references to
 * them. Both state setters let the base class record the change first, because restyleTitle()
 * reads the resulting state back.
 */
#include "view/common/MenuCell.h"

#include "platform/ui/Nib.h"

namespace {

// The interface file: a 55 pt row with a 30 pt icon on the left and the title beside it.
ui::Nib::Objects buildMenuCell(ui::Responder*) {
  auto cell = std::make_shared<MenuCell>(ui::TableViewCellStyle::Default, "cell");
  cell->setFrame(ui::Rect(0, 0, 320, 55));
  // Icon and title share the row's middle line at 27.5: 12.5 + 30 / 2 and 12 + 31 / 2.
  auto icon = AutoZoomImageView::initWithFrame(ui::Rect(20, 12.5, 30, 30));
  auto title = std::make_shared<ui::Label>(ui::Rect(65, 12, 200, 31));
  cell->contentView().addSubview(icon);
  cell->contentView().addSubview(title);
  cell->setIconImgView(icon);
  cell->setTitleLab(title);
  // Must follow setTitleLab(): without a label restyleTitle() does nothing, and this call gives
  // the title its first font and colour.
  cell->setSelected(false, false);
  return {cell};
}

}  // namespace

void MenuCell::setSelected(bool selected, bool animated) {
  ui::TableViewCell::setSelected(selected, animated);
  restyleTitle();
}

void MenuCell::setHighlighted(bool highlighted, bool animated) {
  ui::TableViewCell::setHighlighted(highlighted, animated);
  restyleTitle();
}

void MenuCell::restyleTitle() {
  auto* title = titleLab();
  if (!title) return;
  if (isSelected() || isHighlighted()) {
    title->setFont(ui::Font::systemFont(20));
    title->setTextColor(ui::Color::rgb255(56, 153, 194));
  } else {
    title->setFont(ui::Font::systemFont(17));
    title->setTextColor(ui::Color::rgb255(190, 190, 190));
  }
}

TVAPP_INTERFACE_REGISTRATIONS(MenuCell) { ui::Nib::registerBuilder(MenuCell::kInterfaceFile, buildMenuCell); }

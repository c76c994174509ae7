/*
 * Builds the row used for a person and styles it in two steps: the builder creates the three
 * subviews with their frames and fonts, and `awakeFromNib` adds colours and line wrapping. Texts,
 * picture and portrait rounding are left to whoever fills the row.
 */
#include "view/services/MingRenBaseTableViewCell.h"

#include "view/common/AutoZoomImageView.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace fame_cell {

// The interface file: a 50-pt portrait at the left, the name above a two-line description.
ui::Nib::Objects buildFameCell(ui::Responder*) {
  const double width = ui::Screen::mainBounds().width();
  auto cell = std::make_shared<MingRenBaseTableViewCell>(ui::TableViewCellStyle::Default,
                                                         MingRenBaseTableViewCell::kInterfaceFile);
  cell->setFrame(ui::Rect(0, 0, width, MingRenBaseTableViewCell::kRowHeight));
  cell->headerImge = AutoZoomImageView::initWithFrame(ui::Rect(15, 20, 50, 50));
  // The texts start at 80 and end 15 points before the right edge, hence the 95: a width of 375
  // leaves 280.
  cell->nameLabel = std::make_shared<ui::Label>(ui::Rect(80, 12, width - 95, 22));
  cell->nameLabel->setFont(ui::Font::boldSystemFont(16));
  cell->label1 = std::make_shared<ui::Label>(ui::Rect(80, 36, width - 95, 44));
  cell->label1->setFont(ui::Font::systemFont(13));
  cell->contentView().addSubview(cell->headerImge);
  cell->contentView().addSubview(cell->nameLabel);
  cell->contentView().addSubview(cell->label1);
  return {cell};
}

}  // namespace fame_cell

void MingRenBaseTableViewCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  // The inherited constructors can make a cell without the builder, in which case the labels are
  // null.
  if (label1) {
    label1->setTextColor(ui::Color::rgb255(153, 155, 156));
    // Zero means no line limit, so the label's 44-point height is what bounds the text.
    label1->setNumberOfLines(0);
    label1->setLineBreakMode(ui::LineBreakMode::WordWrap);
  }
  if (nameLabel) nameLabel->setTextColor(ui::Color::rgb255(209, 21, 51));
}

TVAPP_INTERFACE_REGISTRATIONS(MingRenBaseTableViewCell) {
  ui::Nib::registerBuilder(MingRenBaseTableViewCell::kInterfaceFile, fame_cell::buildFameCell);
}

/*
 * Builds a table row with a text and a check mark, and fills it through `updateCell`, where a
 * string flag decides whether the mark shows.
 */
#include "view/media/timingTableViewCell.h"

#include "platform/ui/Nib.h"

namespace {

// The interface file: a 40 pt row with the text on the left and the check mark on the right.
ui::Nib::Objects buildTimingTableViewCell(ui::Responder*) {
  auto cell = std::make_shared<timingTableViewCell>(ui::TableViewCellStyle::Default, "cell");
  cell->setFrame(ui::Rect(0, 0, 320, 40));
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  auto label = std::make_shared<ui::Label>(ui::Rect(15, 0, 200, 40));
  label->setFont(ui::Font::systemFont(16));
  label->setTextColor(ui::Color::rgb255(51, 51, 51));
  // The mark is centred in the height, (40 - 15) / 2 = 12.5, and ends 30 pt before the right edge
  // of the 320 pt row. The flexible left margin keeps that gap in a wider one: at 375 pt it starts
  // at 330.
  auto check = std::make_shared<ui::ImageView>(ui::Rect(275, 12.5, 15, 15));
  check->setImage(ui::Image::named(timingTableViewCell::kCheckImage));
  check->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
  check->setHidden(true);
  cell->contentView().addSubview(label);
  cell->contentView().addSubview(check);
  cell->setLabel(label);
  cell->setImgeView(check);
  return {cell};
}

}  // namespace

void timingTableViewCell::updateCell(const std::string& text, const std::string& mark) {
  if (auto* l = label()) l->setText(text);
  // Only the exact text "0" hides the mark; any other value, even an empty one, shows it.
  if (auto* check = imgeView()) check->setHidden(mark == "0");
}

TVAPP_INTERFACE_REGISTRATIONS(timingTableViewCell) {
  ui::Nib::registerBuilder(timingTableViewCell::kInterfaceFile, buildTimingTableViewCell);
}

/*
 * Builds and fills the radio row of the live list. The registration ties the builder to the
 * interface name, so loading that name through ui::Nib yields a cell laid out in code, and
 * updateCell then writes a record's title into the label the builder made.
 */
#include "view/media/MediaLiveListFmCell.h"

#include "lib/DataCenter/models/media/LiveModel.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

// The interface file: a 44 pt row with the station name and a thin line at the bottom.
ui::Nib::Objects buildFmCell(ui::Responder*) {
  const double width = ui::Screen::mainBounds().width();
  auto cell =
      std::make_shared<MediaLiveListFmCell>(ui::TableViewCellStyle::Default, MediaLiveListFmCell::kInterfaceFile);
  cell->setFrame(ui::Rect(0, 0, width, MediaLiveListFmCell::kRowHeight));
  // The label's 43 pt and the 1 pt line at y 43 add up to kRowHeight; change one and the others
  // must follow.
  cell->nameLabel = std::make_shared<ui::Label>(ui::Rect(25, 0, width - 50, 43));
  cell->nameLabel->setFont(ui::Font::systemFont(15));
  cell->nameLabel->setTextColor(ui::Color::rgb255(51, 51, 51));
  auto line = std::make_shared<ui::View>(ui::Rect(25, 43, width - 25, 1));
  line->setBackgroundColor(ui::Color::rgb255(239, 239, 239));
  cell->contentView().addSubview(cell->nameLabel);
  cell->contentView().addSubview(line);
  return {cell};
}

}  // namespace

void MediaLiveListFmCell::updateCell(const std::shared_ptr<LiveModel>& model) {
  // A null record or a missing title clears the text.
  if (nameLabel) nameLabel->setText(model ? model->title.value_or("") : std::string());
}

TVAPP_INTERFACE_REGISTRATIONS(MediaLiveListFmCell) {
  ui::Nib::registerBuilder(MediaLiveListFmCell::kInterfaceFile, buildFmCell);
}

/*
 * Builds the station row in code and registers the builder under the cell's interface file name,
 * through which the list obtains new rows.
 */
#include "view/media/RadioStationTableViewCell.h"

#include "platform/ui/Image.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

// The interface file: a 90-point row, the station's picture mark on the left, name and programme
// in two lines, the replay button on the right.
ui::Nib::Objects buildRadioStationTableViewCell(ui::Responder*) {
  const double width = ui::Screen::mainBounds().width();
  auto cell = std::make_shared<RadioStationTableViewCell>(ui::TableViewCellStyle::Default,
                                                          RadioStationTableViewCell::kReuseIdentifier);
  cell->setFrame(ui::Rect(0, 0, width, 90));
  auto icon = std::make_shared<ui::ImageView>(ui::Rect(15, 25, 40, 40));
  icon->setImage(ui::Image::named("media_fm"));
  // 160 is the 70 points on the left plus 90 on the right. At a width of 375 the text runs from 70
  // to 285 and the button from 295 to 360.
  auto title = std::make_shared<ui::Label>(ui::Rect(70, 18, width - 160, 26));
  title->setFont(ui::Font::systemFont(17));
  title->setTextColor(ui::Color::rgb255(51, 51, 51));
  auto programme = std::make_shared<ui::Label>(ui::Rect(70, 48, width - 160, 22));
  programme->setFont(ui::Font::systemFont(14));
  programme->setTextColor(ui::Color::rgb255(143, 143, 143));
  auto replay = std::make_shared<ui::Button>(ui::Rect(width - 80, 30, 65, 30));
  replay->setTitle("回放", ui::ControlStateNormal);
  replay->setTitleColor(ui::Color::rgb255(234, 25, 22), ui::ControlStateNormal);
  // The flexible left margin keeps the button at the right edge when the row's width changes.
  replay->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
  replay->layer().cornerRadius = 4;
  replay->layer().borderWidth = 1;
  replay->layer().borderColor = ui::Color::rgb255(234, 25, 22);
  cell->contentView().addSubview(icon);
  cell->contentView().addSubview(title);
  cell->contentView().addSubview(programme);
  cell->contentView().addSubview(replay);
  // The cell keeps weak pointers to these views, so the content view must already own them when
  // the local pointers end with this function.
  cell->setTitleLabel(title);
  cell->setProgramnowLabel(programme);
  cell->setButton(replay);
  return {cell};
}

}  // namespace

TVAPP_INTERFACE_REGISTRATIONS(RadioStationTableViewCell) {
  ui::Nib::registerBuilder(RadioStationTableViewCell::kInterfaceFile, buildRadioStationTableViewCell);
}

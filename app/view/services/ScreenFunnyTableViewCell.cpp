#include "view/services/ScreenFunnyTableViewCell.h"

#include "view/common/AutoZoomImageView.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace screen_funny_cell {

constexpr double kMargin = 10;
constexpr double kStripHeight = 30;
// The line under the picture that holds the time.
constexpr double kTimeLineHeight = 20;

// The interface file: the picture inside a 10-pt margin with a dark strip over its bottom holding
// the title, and the time under the picture. The time's grey (98,99,100) reads on the cell's light
// background; on the dark strip it could hardly be seen.
ui::Nib::Objects buildScreenFunnyCell(ui::Responder*) {
  const double width = ui::Screen::mainBounds().width();
  const double height = ScreenFunnyTableViewCell::kRowHeight;
  auto cell = std::make_shared<ScreenFunnyTableViewCell>(ui::TableViewCellStyle::Default,
                                                         ScreenFunnyTableViewCell::kInterfaceFile);
  cell->setFrame(ui::Rect(0, 0, width, height));
  const ui::Rect picture(kMargin, kMargin, width - 2 * kMargin, height - kMargin - kTimeLineHeight);
  cell->headerImgView = AutoZoomImageView::initWithFrame(picture);
  cell->bgView =
      std::make_shared<ui::View>(ui::Rect(picture.x(), picture.maxY() - kStripHeight, picture.width(), kStripHeight));
  cell->bgView->setBackgroundColor(ui::Color::black());
  cell->nameLabel = std::make_shared<ui::Label>(
      ui::Rect(picture.x() + 8, picture.maxY() - kStripHeight + 5, picture.width() - 16, 20));
  cell->nameLabel->setFont(ui::Font::boldSystemFont(15));
  cell->nameLabel->setTextColor(ui::Color::white());
  cell->timeLabel =
      std::make_shared<ui::Label>(ui::Rect(picture.x() + 8, picture.maxY() + 2, picture.width() - 16, 16));
  cell->timeLabel->setFont(ui::Font::systemFont(11));
  cell->contentView().addSubview(cell->headerImgView);
  cell->contentView().addSubview(cell->bgView);
  cell->contentView().addSubview(cell->nameLabel);
  cell->contentView().addSubview(cell->timeLabel);
  return {cell};
}

}  // namespace screen_funny_cell

void ScreenFunnyTableViewCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  if (bgView) bgView->setAlpha(0.7);
  setBackgroundColor(ui::Color::rgb255(235, 240, 241));
  if (timeLabel) timeLabel->setTextColor(ui::Color::rgb255(98, 99, 100));
}

TVAPP_INTERFACE_REGISTRATIONS(ScreenFunnyTableViewCell) {
  ui::Nib::registerBuilder(ScreenFunnyTableViewCell::kInterfaceFile, screen_funny_cell::buildScreenFunnyCell);
}

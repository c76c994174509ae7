#include "view/services/ScreenFunnyTableViewCell.h"

#include "view/common/AutoZoomImageView.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace screen_funny_cell {

constexpr double kMargin = 10;
constexpr double kStripHeight = 44;

// The interface file: the picture inside a 10-pt margin, a dark strip over its bottom holding the
// title and, under it, the time.
ui::Nib::Objects buildScreenFunnyCell(ui::Responder*) {
  const double width = ui::Screen::mainBounds().width();
  const double height = ScreenFunnyTableViewCell::kRowHeight;
  auto cell = std::make_shared<ScreenFunnyTableViewCell>(ui::TableViewCellStyle::Default,
                                                         ScreenFunnyTableViewCell::kInterfaceFile);
  cell->setFrame(ui::Rect(0, 0, width, height));
  const ui::Rect picture(kMargin, kMargin, width - 2 * kMargin, height - kMargin);
  cell->headerImgView = AutoZoomImageView::initWithFrame(picture);
  cell->bgView = std::make_shared<ui::View>(
      ui::Rect(picture.x(), picture.y() + picture.height() - kStripHeight, picture.width(), kStripHeight));
  cell->bgView->setBackgroundColor(ui::Color::black());
  cell->nameLabel = std::make_shared<ui::Label>(
      ui::Rect(picture.x() + 8, picture.y() + picture.height() - kStripHeight + 4, picture.width() - 16, 20));
  cell->nameLabel->setFont(ui::Font::boldSystemFont(15));
  cell->nameLabel->setTextColor(ui::Color::white());
  cell->timeLabel = std::make_shared<ui::Label>(
      ui::Rect(picture.x() + 8, picture.y() + picture.height() - kStripHeight + 24, picture.width() - 16, 16));
  cell->timeLabel->setFont(ui::Font::systemFont(11));
  cell->contentView().addSubview(cell->headerImgView);
  cell->contentView().addSubview(cell->bgView);
  cell->contentView().addSubview(cell->nameLabel);
  cell->contentView().addSubview(cell->timeLabel);
  return {cell};
}

const ui::Nib::Registrar kScreenFunnyCellRegistrar(ScreenFunnyTableViewCell::kInterfaceFile, buildScreenFunnyCell);

}  // namespace screen_funny_cell

void ScreenFunnyTableViewCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  if (bgView) bgView->setAlpha(0.7);
  setBackgroundColor(ui::Color::rgb255(235, 240, 241));
  if (timeLabel) timeLabel->setTextColor(ui::Color::rgb255(98, 99, 100));
}

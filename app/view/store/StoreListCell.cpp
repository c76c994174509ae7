/*
 * Lays out one row of the store list and fills it from a store item. The builder creates the cell
 * and its outlets, awakeFromNib styles the thumbnail, and updateCell writes an item into the row
 * each time it is shown. Stock, way of receiving and price come from store_display, so the row
 * agrees with the other store screens.
 */
#include "view/store/StoreListCell.h"

#include "lib/DataCenter/models/store/StoreModel.h"
#include "view/common/AutoZoomImageView.h"
#include "view/store/StoreDisplay.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

// The red is for the price figure, the grey for the currency after it.
const ui::Color kPriceRed = ui::Color::rgb255(226, 18, 0);
const ui::Color kPriceGrey = ui::Color::rgb255(146, 146, 146);
constexpr double kPriceFontSize = 14;

// The interface file: a 110 pt row with the thumbnail at the left; title, stock and way of
// receiving, and the price at the right of it; a thin line at the bottom.
ui::Nib::Objects buildStoreListCell(ui::Responder*) {
  const double width = ui::Screen::mainBounds().width();
  auto cell = std::make_shared<StoreListCell>(ui::TableViewCellStyle::Default, StoreListCell::kInterfaceFile);
  cell->setFrame(ui::Rect(0, 0, width, StoreListCell::kRowHeight));
  cell->picSmall = AutoZoomImageView::initWithFrame(ui::Rect(10, 10, 120, 90));
  // The thumbnail ends at 130, so the text starts 10 pt after it and stops 10 pt before the edge:
  // 170 pt wide on a 320 pt screen.
  const double left = 140, textWidth = width - left - 10;
  cell->contentLabel = std::make_shared<ui::Label>(ui::Rect(left, 10, textWidth, 40));
  cell->contentLabel->setFont(ui::Font::systemFont(15));
  cell->contentLabel->setNumberOfLines(2);
  cell->contentLabel->setTextColor(ui::Color::rgb255(51, 51, 51));
  auto smallButton = [](const ui::Rect& frame) {
    auto button = std::make_shared<ui::Button>(frame);
    button->titleLabel().setFont(ui::Font::systemFont(12));
    button->setTitleColor(ui::Color::rgb255(146, 146, 146), ui::ControlStateNormal);
    // Used only to show a picture beside a text; taking no touches, it leaves a tap to the row.
    button->setUserInteractionEnabled(false);
    return button;
  };
  cell->numStatusBtn = smallButton(ui::Rect(left, 54, 100, 20));
  cell->postTypeBtn = smallButton(ui::Rect(left + 100, 54, 90, 20));
  cell->numLabel = std::make_shared<ui::Label>(ui::Rect(left, 78, textWidth, 22));
  // Sits in the last point of the row height, so it moves with kRowHeight.
  auto line = std::make_shared<ui::View>(ui::Rect(10, StoreListCell::kRowHeight - 1, width - 10, 1));
  line->setBackgroundColor(ui::Color::rgb255(239, 239, 239));
  for (ui::ViewRef v : std::initializer_list<ui::ViewRef>{cell->picSmall, cell->contentLabel, cell->numStatusBtn,
                                                          cell->postTypeBtn, cell->numLabel, line})
    cell->contentView().addSubview(v);
  return {cell};
}

}  // namespace

void StoreListCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  // The styling needs the thumbnail the builder has set; a cell made without it is left plain.
  if (!picSmall) return;
  picSmall->layer().cornerRadius = 1;
  picSmall->layer().borderWidth = 1;
  picSmall->layer().borderColor = ui::Color::rgb255(246, 246, 246);
  picSmall->setType(0);
}

// Absent fields are written as empty text and not skipped, because a reused row would otherwise
// keep the title or way of the item it showed before.
void StoreListCell::updateCell(const StoreModel& item, bool isShowGold) {
  if (picSmall) picSmall->setImageUrl(item.fa_pic_small.value_or(""), nullptr);
  if (contentLabel) contentLabel->setText(item.fa_title.value_or(""));
  if (numStatusBtn) {
    const auto stock = store_display::stock(item);
    numStatusBtn->setImage(ui::Image::named(stock.image), ui::ControlStateNormal);
    numStatusBtn->setTitle(stock.text, ui::ControlStateNormal);
  }
  if (postTypeBtn) {
    postTypeBtn->setImage(ui::Image::named(store_display::wayImage(item)), ui::ControlStateNormal);
    postTypeBtn->setTitle(item.fa_way.value_or(""), ui::ControlStateNormal);
  }
  if (!numLabel) return;
  // An item without a price (one beyond reason) shows none.
  numLabel->setHidden(!isShowGold || !store_display::hasPrice(item));
  // The visibility above is set in both directions, so a row hidden for one item shows its price
  // again for the next. A hidden label may keep its old text, as it is rewritten before it is
  // shown.
  if (isShowGold && store_display::hasPrice(item))
    numLabel->setAttributedText(
        store_display::priceText(store_display::priceFigure(item), kPriceFontSize, kPriceRed, kPriceGrey));
}

// Only a builder is registered, as the cell is a part of a list and not a screen of its own.
TVAPP_INTERFACE_REGISTRATIONS(StoreListCell) {
  ui::Nib::registerBuilder(StoreListCell::kInterfaceFile, buildStoreListCell);
}

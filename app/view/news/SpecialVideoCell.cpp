/*
 * Builds a two-item row in code, connects its buttons and shows up to two content items in it. The
 * registrar ties the builder to the interface file's name, awakeFromNib connects each half's
 * button, and updateCell stores the items before filling the halves. A tap reads the stored item
 * back and hands it to the weakly held delegate, so it reports what the last updateCell showed.
 */
#include "view/news/SpecialVideoCell.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/ContentModel.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

SpecialVideoCell::Half makeSpecialVideoHalf(double x, double width) {
  SpecialVideoCell::Half half;
  const double pictureHeight = width * 0.75;
  // The half starts 10 pt below the row's top. On a 320-pt screen `width` is 141, so the picture
  // is 105.75 high and the half 145.75; it ends at 155.75 in a row of 175.75.
  half.view = std::make_shared<ui::View>(ui::Rect(x, 10, width, pictureHeight + SpecialVideoCell::kTitleHeight));
  half.imgView = AutoZoomImageView::initWithFrame(ui::Rect(0, 0, width, pictureHeight));
  half.titLabel = std::make_shared<ui::Label>(ui::Rect(0, pictureHeight + 4, width, SpecialVideoCell::kTitleHeight - 4));
  half.titLabel->setNumberOfLines(2);
  half.titLabel->setFont(ui::Font::systemFont(14));
  half.titLabel->setTextColor(ui::Color::rgb255(51, 51, 51));
  half.button = std::make_shared<ui::Button>(half.view->bounds());
  half.view->addSubview(half.imgView);
  half.view->addSubview(half.titLabel);
  half.view->addSubview(half.button);
  return half;
}

// The interface file: two halves of (W − 38) ÷ 2 with 14 pt margins and a 10 pt gap.
ui::Nib::Objects buildSpecialVideoCell(ui::Responder*) {
  const double w = ui::Screen::mainBounds().width();
  const double half = (w - 38) * 0.5;
  auto cell = std::make_shared<SpecialVideoCell>();
  cell->setReuseIdentifier(SpecialVideoCell::kReuseIdentifier);
  cell->setFrame(ui::Rect(0, 0, w, SpecialVideoCell::rowHeight(w)));
  auto& content = cell->contentView();
  content.setFrame(cell->bounds());
  cell->first = makeSpecialVideoHalf(SpecialVideoCell::kMargin, half);
  cell->second = makeSpecialVideoHalf(SpecialVideoCell::kMargin + half + SpecialVideoCell::kGap, half);
  content.addSubview(cell->first.view);
  content.addSubview(cell->second.view);
  return {cell};
}

const ui::Nib::Registrar kSpecialVideoCellRegistrar(SpecialVideoCell::kInterfaceFile, buildSpecialVideoCell);

}  // namespace

void SpecialVideoCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  for (Half* half : {&first, &second}) {
    if (half->imgView) half->imgView->setType(2);
    // Dropping this cell's own target first keeps a repeated awakening from registering a handler
    // twice.
    if (half->button) half->button->removeTarget(this, ui::ControlEventTouchUpInside);
  }
  if (first.button) first.button->addTarget(this, &SpecialVideoCell::touchFirst, ui::ControlEventTouchUpInside);
  if (second.button) second.button->addTarget(this, &SpecialVideoCell::touchSecond, ui::ControlEventTouchUpInside);
}

void SpecialVideoCell::fill(Half& half, const std::shared_ptr<ContentModel>& item) {
  if (!half.view) return;
  // Rows are reused, so a half hidden for an earlier row must be shown again here. Without an item
  // the old title and picture stay in place under the hidden view.
  half.view->setHidden(!item);
  if (half.button) half.button->setEnabled(item != nullptr);
  if (!item) return;
  if (half.titLabel) half.titLabel->setText(item->title.value_or(""));
  if (half.imgView)
    half.imgView->setImageUrl(item->thumb.value_or(""),
                              ConfigService::sharedInstance().getCurrentBundleImage("news_bj_1"));
}

void SpecialVideoCell::updateCell(const std::shared_ptr<ContentModel>& firstItem,
                                  const std::shared_ptr<ContentModel>& secondItem) {
  firstItem_ = firstItem;
  secondItem_ = secondItem;
  fill(first, firstItem_);
  fill(second, secondItem_);
}

void SpecialVideoCell::touchFirst() {
  // Nothing is sent once the delegate is gone or while the half has no item.
  if (auto d = delegate(); d && firstItem_) d->onDidTouchFirstItem(firstItem_);
}

void SpecialVideoCell::touchSecond() {
  if (auto d = delegate(); d && secondItem_) d->onDidTouchSecondItem(secondItem_);
}

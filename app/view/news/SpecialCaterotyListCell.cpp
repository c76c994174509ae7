/*
 * Lays out and fills a table row with a wide picture above a title. The registered builder makes
 * the views once per cell, and updateCell later swaps the picture and the text when the cell is
 * reused for another item. Builder and updateCell both derive the picture's size from the screen
 * width through pictureHeight, so the two stay in step.
 */
#include "view/news/SpecialCaterotyListCell.h"

#include "lib/DataCenter/ContentModel.h"

#include "platform/ui/Image.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

// The interface file: the picture area at the top, the title in the 49 pt below it, a thin grey
// strip closing the row.
ui::Nib::Objects buildSpecialCaterotyListCell(ui::Responder*) {
  const double w = ui::Screen::mainBounds().width();
  const double picture = SpecialCaterotyListCell::pictureHeight(w);
  auto cell = std::make_shared<SpecialCaterotyListCell>();
  cell->setReuseIdentifier(SpecialCaterotyListCell::kReuseIdentifier);
  // For a 320 pt wide screen the picture is 320 ÷ 2.06 ≈ 155.3 high and the row 204.3. The title
  // runs from 159.3 to 194.3 and the strip from 198.3 to 204.3, so nothing overlaps.
  cell->setFrame(ui::Rect(0, 0, w, SpecialCaterotyListCell::rowHeight(w)));
  auto& content = cell->contentView();
  content.setFrame(cell->bounds());
  content.setBackgroundColor(ui::Color::white());
  cell->imgCollView = std::make_shared<ui::View>(ui::Rect(0, 0, w, picture));
  cell->imgCollView->setClipsToBounds(true);
  cell->titLabel = std::make_shared<ui::Label>(ui::Rect(10, picture + 4, w - 20, 35));
  cell->titLabel->setFont(ui::Font::systemFont(16));
  cell->titLabel->setTextColor(ui::Color::rgb255(51, 51, 51));
  auto strip = std::make_shared<ui::View>(ui::Rect(0, SpecialCaterotyListCell::rowHeight(w) - 6, w, 6));
  strip->setBackgroundColor(ui::Color::rgb255(240, 240, 240));
  content.addSubview(cell->imgCollView);
  content.addSubview(cell->titLabel);
  content.addSubview(strip);
  return {cell};
}

}  // namespace

void SpecialCaterotyListCell::updateCell(const std::shared_ptr<ContentModel>& item) {
  if (!imgCollView || !titLabel) return;
  // A reused cell still holds the earlier item's picture. Taking out the children until none is
  // left keeps pictures from piling up.
  while (!imgCollView->subviews().empty()) {
    auto last = imgCollView->subviews().back();
    last->removeFromSuperview();
  }
  const double w = ui::Screen::mainBounds().width();
  auto picture = AutoZoomImageView::initWithFrame(ui::Rect(0, 0, w, pictureHeight(w)));
  picture->setType(2);
  // A null item or a missing thumb gives an empty address along with the placeholder, and a null
  // item also clears the title left by the earlier row.
  picture->setImageUrl(item ? item->thumb.value_or("") : std::string(), ui::Image::named(kPlaceholder));
  imgCollView->addSubview(picture);
  titLabel->setText(item ? item->title.value_or("") : std::string());
}

// updateCell leaves exactly one child in the picture area, so the first child is the current
// picture.
AutoZoomImageView* SpecialCaterotyListCell::imgView() const {
  if (!imgCollView || imgCollView->subviews().empty()) return nullptr;
  return dynamic_cast<AutoZoomImageView*>(imgCollView->subviews().front().get());
}

TVAPP_INTERFACE_REGISTRATIONS(SpecialCaterotyListCell) {
  ui::Nib::registerBuilder(SpecialCaterotyListCell::kInterfaceFile, buildSpecialCaterotyListCell);
}

/*
 * Builds and fills a list row that shows a title above three equally wide pictures. The builder
 * creates the views but leaves the picture slots and the line without frames; awakeFromNib then
 * sizes them from the screen width. layoutSubviews later respreads the slots sideways when the
 * content width changes, and updateCell fills them at whatever size they have by then. Selection
 * adds or removes a tagged check mark while the row is being edited.
 */
#include "view/common/NewsContentListImagesCell.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/DeviceResolution.h"
#include "view/common/AutoZoomImageView.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "view/common/EditionImages.h"

namespace {

ui::Nib::Objects buildNewsContentListImagesCell(ui::Responder*) {
  const double w = ui::Screen::mainBounds().width();
  auto cell = std::make_shared<NewsContentListImagesCell>();
  cell->setReuseIdentifier(NewsContentListImagesCell::kReuseIdentifier);
  cell->setFrame(ui::Rect(0, 0, w, NewsContentListImagesCell::rowHeight(w)));
  auto& content = cell->contentView();
  content.setFrame(cell->bounds());
  cell->titleView = std::make_shared<ui::View>(ui::Rect(10, 10, w - 20, 24));
  cell->titLabel = std::make_shared<ui::Label>(ui::Rect(5, 0, w - 30, 24));
  cell->titLabel->setTextColor(ui::Color::rgb255(51, 51, 51));
  // The title and the line keep their margins when the content narrows for the editing circle.
  cell->titleView->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  cell->titLabel->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  cell->titleView->addSubview(cell->titLabel);
  cell->fisImageView = std::make_shared<ui::View>();
  cell->secImageView = std::make_shared<ui::View>();
  cell->thirImageView = std::make_shared<ui::View>();
  cell->line = std::make_shared<ui::Label>();
  cell->line->setBackgroundColor(ui::Color::rgb255(231, 231, 231));
  cell->line->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  content.addSubview(cell->titleView);
  for (auto* slot : {&cell->fisImageView, &cell->secImageView, &cell->thirImageView}) {
    (*slot)->setClipsToBounds(true);
    content.addSubview(*slot);
  }
  content.addSubview(cell->line);
  return {cell};
}

}  // namespace

void NewsContentListImagesCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  const double w = ui::Screen::mainBounds().width();
  if (titleView) titleView->setFrame(ui::Rect(10, 10, w - 20, titleView->frame().height()));
  if (titLabel)
    titLabel->setFrame(ui::Rect(titLabel->frame().x(), titLabel->frame().y(), w - 30, titLabel->frame().height()));
  // Two side margins of 10 and two gaps of 5 take 30 off the width; the rest splits into three
  // columns with 4:3 slots. At w = 375, c is 115, the slots start at 10, 130 and 250, and the last
  // ends at 365, leaving the right margin.
  const double c = (w - 30) / 3;
  if (fisImageView) fisImageView->setFrame(ui::Rect(10, 40, c, 0.75 * c));
  if (secImageView) secImageView->setFrame(ui::Rect(c + 15, 40, c, 0.75 * c));
  if (thirImageView) thirImageView->setFrame(ui::Rect(2 * c + 20, 40, c, 0.75 * c));
  // Placed after the first slot because it hangs from that slot's bottom edge. At w = 375 it
  // starts at 40 + 86.25 + 9.5 = 135.75, so a 0.5 line ends exactly at the row height of 136.25.
  if (line && fisImageView)
    line->setFrame(
        ui::Rect(0, fisImageView->frame().maxY() + 9.5, w, DeviceResolution::currentResolution() == 4 ? 0.3 : 0.5));
}

void NewsContentListImagesCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double w = contentView().frame().width();
  if (!(w > 0) || !fisImageView || !secImageView || !thirImageView) return;
  const double c = (w - 30) / 3;
  ui::View* slots[] = {fisImageView.get(), secImageView.get(), thirImageView.get()};
  // Only x and width change here. The height stays as awakeFromNib set it, because the row height
  // follows the screen and not the narrowed content: at a content width of 345 the slots become
  // 105 wide, at 10, 120 and 230.
  for (int i = 0; i < 3; ++i) {
    const ui::Rect slot = slots[i]->frame();
    slots[i]->setFrame(ui::Rect(10 + i * (c + 5), slot.y(), c, slot.height()));
  }
}

void NewsContentListImagesCell::updateCell(const std::shared_ptr<ContentModel>& item) {
  if (!item || !titLabel || !fisImageView || !secImageView || !thirImageView) return;
  ui::View* slots[] = {fisImageView.get(), secImageView.get(), thirImageView.get()};
  for (auto* slot : slots) {
    // A reused row still holds the pictures of its previous item. The list is copied first, so
    // removing views cannot disturb the iteration.
    auto old = slot->subviews();
    for (auto& view : old) view->removeFromSuperview();
  }
  titLabel->setFont(ui::Font::systemFont(DeviceResolution::currentResolution() <= 2 ? 16 : 18));
  titLabel->setText(item->title.value_or(""));
  const auto placeholder = EditionImages::getCurrentBundleImage("news_bj_1");
  // Stops at the shorter of the two counts: an item with two pictures leaves the third slot empty,
  // and a fourth picture is ignored.
  for (size_t i = 0; i < 3 && i < item->pictureurls.size(); ++i) {
    const auto& picture = item->pictureurls[i];
    const ui::Rect slot = slots[i]->frame();
    auto image = AutoZoomImageView::initWithFrame(ui::Rect(0, 0, slot.width(), slot.height()));
    image->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    image->setType(2);
    // A null entry or one without an address still gets an image view, with an empty address and
    // the placeholder.
    image->setImageUrl(picture ? picture->url.value_or("") : std::string(), placeholder);
    slots[i]->addSubview(image);
  }
}

void NewsContentListImagesCell::setSelected(bool selected, bool animated) {
  ui::TableViewCell::setSelected(selected, animated);
  if (!isEditing()) return;
  if (selected) {
    // Selecting a row that already carries the mark must not stack a second one; the tag is how
    // both branches find it.
    if (viewWithTag(kCheckTag)) return;
    const double w = ui::Screen::mainBounds().width();
    // The top is half the row height less 10, using the same formula as rowHeight: 136.25 × 0.5 −
    // 10 = 58.125 on a 375 wide screen.
    auto check = std::make_shared<ui::ImageView>(ui::Rect(12, ((w - 30) / 3 * 0.75 + 50) * 0.5 - 10, 22, 22));
    check->setImage(ui::Image::named("uc_selected_selected.png"));
    check->setTag(kCheckTag);
    addSubview(check);
  } else if (auto check = viewWithTagRef(kCheckTag)) {
    check->removeFromSuperview();
  }
}

TVAPP_INTERFACE_REGISTRATIONS(NewsContentListImagesCell) {
  ui::Nib::registerBuilder(NewsContentListImagesCell::kInterfaceFile, buildNewsContentListImagesCell);
}

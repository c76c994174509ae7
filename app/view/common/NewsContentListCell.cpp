/*
 * Builds and fills a news list row: thumbnail, title, date and up to three badges. The builder
 * creates the views once with starting frames, and awakeFromNib() adjusts the thumbnail and bottom
 * line. updateCell() may then run many times on the same cell, so it resets the image, badges and
 * positions before it applies the new item. It lays the row out from left to right: the thumbnail
 * decides where the text starts, and the badges decide where the date goes. setSelected() handles
 * the check mark of the editing mode separately.
 */
#include "view/common/NewsContentListCell.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/DeviceResolution.h"
#include "view/common/DateTool.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "view/common/EditionImages.h"

namespace {

// The interface file: thumbnail, title, date line with its badge box, and the bottom line.
ui::Nib::Objects buildNewsContentListCell(ui::Responder*) {
  const double w = ui::Screen::mainBounds().width();
  auto cell = std::make_shared<NewsContentListCell>();
  cell->setReuseIdentifier(NewsContentListCell::kReuseIdentifier);
  cell->setFrame(ui::Rect(0, 0, w, NewsContentListCell::kRowHeight));
  auto& content = cell->contentView();
  content.setFrame(cell->bounds());
  cell->imgView = AutoZoomImageView::initWithFrame(ui::Rect(15, 12, 86, 65));
  cell->titLabel = std::make_shared<ui::Label>(ui::Rect(111, 12, w - 121, 44));
  cell->titLabel->setNumberOfLines(2);
  cell->titLabel->setTextColor(ui::Color::rgb255(51, 51, 51));
  // The title keeps its right margin when the content narrows for the editing circle.
  cell->titLabel->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  cell->dateLabel = std::make_shared<ui::Label>(ui::Rect(111, 62, 120, 15));
  cell->dateLabel->setFont(ui::Font::systemFont(12));
  cell->dateLabel->setTextColor(ui::Color::rgb255(153, 153, 153));
  cell->bsView = std::make_shared<ui::View>(ui::Rect(111, 62, NewsContentListCell::kBadgeWidth, 15));
  // The box is only one badge wide, while updateCell() may place a second and third badge to the
  // right of it; clipping would cut those off.
  cell->bsView->setClipsToBounds(false);
  // Each badge starts at the left edge of the box; updateCell() shows the ones an item needs and
  // moves them side by side.
  auto badge = [&](const char* image) {
    auto view = std::make_shared<ui::ImageView>(ui::Rect(0, 0, NewsContentListCell::kBadgeWidth, 15));
    view->setImage(ui::Image::named(image));
    cell->bsView->addSubview(view);
    return view;
  };
  cell->tjBsView = badge("news_list_tj");
  cell->spBsView = badge("news_list_sp");
  cell->ypBsView = badge("news_list_yp");
  cell->line = std::make_shared<ui::Label>(ui::Rect(0, NewsContentListCell::kRowHeight - 0.5, w, 0.5));
  cell->line->setBackgroundColor(ui::Color::rgb255(231, 231, 231));
  cell->line->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  content.addSubview(cell->imgView);
  content.addSubview(cell->titLabel);
  content.addSubview(cell->dateLabel);
  content.addSubview(cell->bsView);
  content.addSubview(cell->line);
  return {cell};
}

bool hasText(const model_mapping::Text& text) { return text && !text->empty(); }

}  // namespace

void NewsContentListCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  if (imgView) imgView->setType(2);
  if (line) {
    const double h = DeviceResolution::currentResolution() == 4 ? 0.3 : 0.5;
    line->setFrame(ui::Rect(0, frame().height() - 0.5, ui::Screen::mainBounds().width(), h));
  }
}

// An adddate of 1 or more wins; otherwise the later of the two other times is taken. With adddate
// 0, updatetime 200 and inputtime 300 the row shows 300.
int64_t NewsContentListCell::rowDate(const ContentModel& item) {
  if (item.adddate >= 1) return item.adddate;
  return item.updatetime > item.inputtime ? item.updatetime : item.inputtime;
}

void NewsContentListCell::updateCell(const std::shared_ptr<ContentModel>& item) {
  // Without an item or one of these views nothing is touched, so the row keeps what it showed
  // before.
  if (!item || !imgView || !titLabel || !dateLabel || !bsView) return;
  // The content's width: the row's, less the editing circle's room while the list is edited.
  const double content = contentView().frame().width();
  // A content view without a width yet falls back to the row's width, and then to the screen's.
  const double w = content > 0 ? content : frame().width() > 0 ? frame().width() : ui::Screen::mainBounds().width();
  // A reused cell still carries the previous item's picture and badges, so they are cleared before
  // the new item decides what to show.
  imgView->setImage(nullptr);
  tjBsView->setHidden(true);
  spBsView->setHidden(true);
  ypBsView->setHidden(true);

  ui::Rect title = titLabel->frame(), date = dateLabel->frame(), badges = bsView->frame();
  if (hasText(item->thumb)) {
    imgView->setHidden(false);
    imgView->setImageUrl(*item->thumb, EditionImages::getCurrentBundleImage("news_bj_1"));
    // With the thumbnail at 15 and 86 wide, x is 15 + 86 + 10 = 111, the left edge the badges and
    // date use too. A content width of 320 leaves the title 320 - 111 - 10 = 199.
    const double x = imgView->frame().maxX() + 10;
    title = ui::Rect(x, title.y(), w - x - 10, title.height());
    badges = ui::Rect(111, badges.y(), kBadgeWidth, badges.height());
    date = ui::Rect(111, date.y(), date.width(), date.height());
  } else {
    imgView->setHidden(true);
    title = ui::Rect(15, title.y(), w - 25, title.height());
    badges = ui::Rect(15, badges.y(), badges.width(), badges.height());
    // Both branches set the date's left edge anew, since the last update may have moved it behind
    // the badges; building on the old position would push it further right each time.
    date = ui::Rect(15, date.y(), date.width(), date.height());
  }
  titLabel->setFrame(title);
  bsView->setFrame(badges);
  titLabel->setFont(ui::Font::systemFont(DeviceResolution::currentResolution() <= 2 ? 16 : 18));
  titLabel->setText(item->title.value_or(""));
  dateLabel->setText(DateTool::formatNewsDate(rowDate(*item)));

  // Collects the badges to show in their order from left to right.
  std::vector<ui::ImageView*> shown;
  switch (item->contenttype) {
    case 1: {
      // A missing or empty switch type counts as media, like "vod" and "live". Any other type gets
      // the badge only when the item has an audio address; otherwise all badges stay hidden and
      // the date keeps its place.
      const bool media = hasText(item->audiourl) || !item->switch_type || item->switch_type->empty() ||
                         *item->switch_type == "vod" || *item->switch_type == "live";
      if (media) shown.push_back(spBsView.get());
      break;
    }
    case 4: shown.push_back(ypBsView.get()); break;
    case 2:
      // The three checks are independent, so an item with pictures, video and audio gets all three
      // badges in this order.
      if (!item->pictureurls.empty()) shown.push_back(tjBsView.get());
      if (hasText(item->videourl)) shown.push_back(spBsView.get());
      if (hasText(item->audiourl)) shown.push_back(ypBsView.get());
      if (shown.empty()) bsView->setHidden(true);
      break;
    default: bsView->setHidden(true); break;
  }
  // Badge positions are relative to the box, which starts at the same x as the date. Adding the
  // last badge's right edge to the date's x therefore gives a position in the content view, with a
  // gap of 3.
  if (!shown.empty()) {
    bsView->setHidden(false);
    double x = 0;
    for (auto* badge : shown) {
      badge->setHidden(false);
      badge->setFrame(ui::Rect(x, badge->frame().y(), badge->frame().width(), badge->frame().height()));
      x += kBadgeStep;
    }
    // The date follows the last badge.
    date = ui::Rect(date.x() + shown.back()->frame().maxX() + 3, date.y(), date.width(), date.height());
  }
  dateLabel->setFrame(date);
}

void NewsContentListCell::setSelected(bool selected, bool animated) {
  ui::TableViewCell::setSelected(selected, animated);
  if (!isEditing()) return;
  if (selected) {
    // The tag marks the check as present, so selecting a selected row again does not stack a
    // second one.
    if (viewWithTag(kCheckTag)) return;
    auto check = std::make_shared<ui::ImageView>(ui::Rect(12, 34, 22, 22));
    check->setImage(ui::Image::named("uc_selected_selected.png"));
    check->setTag(kCheckTag);
    addSubview(check);
  } else if (auto check = viewWithTagRef(kCheckTag)) {
    check->removeFromSuperview();
  }
}

TVAPP_INTERFACE_REGISTRATIONS(NewsContentListCell) {
  ui::Nib::registerBuilder(NewsContentListCell::kInterfaceFile, buildNewsContentListCell);
}

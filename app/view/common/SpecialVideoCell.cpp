/*
 * Builds, fills and handles a table row made of two tappable halves. The registration at the end
 * ties the interface file's name to a builder that makes both halves; awakeFromNib then adds their
 * picture views and connects the buttons. For each new pair of items, updateCell has fill show or
 * hide a half and work out its heights, which applyHeights turns into frames. The items are kept
 * so that a later tap can hand the right one to the delegate.
 */
#include "view/common/SpecialVideoCell.h"

#include "lib/DataCenter/ContentModel.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "view/common/EditionImages.h"

namespace {

constexpr double kSpecialVideoPlaySize = 40;

// Makes one half with its left edge at x. At a screen width of 320 the thumbnail is 139 by 104.25,
// so the whole area is 164.25 high and the title starts at 109.25. The picture view is not made
// here; awakeFromNib adds it.
SpecialVideoCell::Half makeSpecialVideoHalf(double x, double screenWidth) {
  SpecialVideoCell::Half half;
  const double width = SpecialVideoCell::thumbWidth(screenWidth);
  const double thumb = SpecialVideoCell::thumbHeight(screenWidth);
  half.bgViewHeightConstraint = thumb;
  half.viewHeightConstraint = thumb + SpecialVideoCell::kTitleArea;
  half.view = std::make_shared<ui::View>(ui::Rect(x, SpecialVideoCell::kTop, width, half.viewHeightConstraint));
  half.bgView = std::make_shared<ui::View>(ui::Rect(0, 0, width, thumb));
  half.bgView->setBackgroundColor(ui::Color::rgb255(239, 239, 239));
  half.bgView->setClipsToBounds(true);
  // Only the size counts here, since applyHeights centres the mark once an item is shown.
  half.playImageView = std::make_shared<ui::ImageView>(ui::Rect(0, 0, kSpecialVideoPlaySize, kSpecialVideoPlaySize));
  half.playImageView->setImage(ui::Image::named(SpecialVideoCell::kPlayPicture));
  half.titLabel = std::make_shared<ui::Label>(ui::Rect(0, thumb + 5, width, SpecialVideoCell::kTitleArea - 10));
  half.titLabel->setNumberOfLines(2);
  half.titLabel->setFont(ui::Font::systemFont(14));
  half.titLabel->setTextColor(ui::Color::rgb255(51, 51, 51));
  half.button = std::make_shared<ui::Button>(ui::Rect(0, 0, width, half.viewHeightConstraint));
  half.view->addSubview(half.bgView);
  half.view->addSubview(half.playImageView);
  half.view->addSubview(half.titLabel);
  // Added last, so that the button lies over the thumbnail and title and takes a tap anywhere on
  // the half.
  half.view->addSubview(half.button);
  return half;
}

// The interface file: two halves of (W − 42) ÷ 2 with 14 pt margins and a 14 pt gap.
ui::Nib::Objects buildSpecialVideoCell(ui::Responder*) {
  const double w = ui::Screen::mainBounds().width();
  auto cell = std::make_shared<SpecialVideoCell>();
  cell->setReuseIdentifier(SpecialVideoCell::kReuseIdentifier);
  // The 70 is kTop plus kTitleArea, so the row ends exactly where the halves do: 174.25 at a width
  // of 320.
  cell->setFrame(ui::Rect(0, 0, w, SpecialVideoCell::thumbHeight(w) + 70));
  auto& content = cell->contentView();
  content.setFrame(cell->bounds());
  // At a width of 320 this is 14 + 139 + 14 = 167, and the second half ends at 306, which leaves
  // the same 14 at the right edge.
  const double x2 = SpecialVideoCell::kMargin + SpecialVideoCell::thumbWidth(w) + SpecialVideoCell::kGap;
  cell->first = makeSpecialVideoHalf(SpecialVideoCell::kMargin, w);
  cell->second = makeSpecialVideoHalf(x2, w);
  content.addSubview(cell->first.view);
  content.addSubview(cell->second.view);
  return {cell};
}

}  // namespace

void SpecialVideoCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  for (Half* half : {&first, &second}) {
    // The picture view is the cell's own, behind everything else on the thumbnail background.
    if (half->bgView && !half->imgView) {
      half->imgView = AutoZoomImageView::initWithFrame(ui::Rect());
      half->bgView->insertSubview(half->imgView, 0);
    }
    // Clears this cell's earlier action, so that the additions after the loop start from none even
    // if this method runs again.
    if (half->button) half->button->removeTarget(this, ui::ControlEventTouchUpInside);
  }
  // The handlers take no argument that would tell the halves apart, so each button gets its own.
  if (first.button) first.button->addTarget(this, &SpecialVideoCell::touchFirst, ui::ControlEventTouchUpInside);
  if (second.button) second.button->addTarget(this, &SpecialVideoCell::touchSecond, ui::ControlEventTouchUpInside);
}

void SpecialVideoCell::applyHeights(Half& half) {
  if (half.bgView) {
    ui::Rect frame = half.bgView->frame();
    half.bgView->setFrame(ui::Rect(frame.x(), frame.y(), frame.width(), half.bgViewHeightConstraint));
    // The play mark and title are siblings of the background inside the half's view, so their
    // positions are worked out from its frame. With a 139 by 104.25 background, the 40-point mark
    // lands at (49.5, 32.125).
    if (half.playImageView) {
      ui::Rect play = half.playImageView->frame();
      half.playImageView->setFrame(ui::Rect(frame.x() + (frame.width() - play.width()) / 2,
                                            frame.y() + (half.bgViewHeightConstraint - play.height()) / 2, play.width(),
                                            play.height()));
    }
    if (half.titLabel) {
      ui::Rect title = half.titLabel->frame();
      half.titLabel->setFrame(
          ui::Rect(title.x(), frame.y() + half.bgViewHeightConstraint + 5, title.width(), title.height()));
    }
  }
  if (half.view) {
    ui::Rect frame = half.view->frame();
    half.view->setFrame(ui::Rect(frame.x(), frame.y(), frame.width(), half.viewHeightConstraint));
    if (half.button) half.button->setFrame(half.view->bounds());
  }
}

// Starts from a hidden half with its button off, so a row used again for a null item shows nothing
// of the previous one. The early return leaves the old title and picture in place, out of sight.
void SpecialVideoCell::fill(Half& half, const std::shared_ptr<ContentModel>& item) {
  if (half.view) half.view->setHidden(true);
  if (half.button) half.button->setEnabled(false);
  if (!item || !half.view) return;
  half.view->setHidden(false);
  if (half.button) half.button->setEnabled(true);
  if (half.titLabel) half.titLabel->setText(item->title.value_or(""));
  const double w = ui::Screen::mainBounds().width();
  half.bgViewHeightConstraint = thumbHeight(w);
  half.viewHeightConstraint = half.bgViewHeightConstraint + kTitleArea;
  applyHeights(half);
  if (half.imgView) {
    half.imgView->setType(2);
    half.imgView->setFrame(ui::Rect(0, 0, thumbWidth(w), half.bgViewHeightConstraint));
    half.imgView->setImageUrl(item->thumb.value_or(""), EditionImages::getCurrentBundleImage(kPlaceholder));
  }
  // A missing video address counts as an empty one, and both hide the play mark.
  if (half.playImageView) half.playImageView->setHidden(item->videourl.value_or("").empty());
}

void SpecialVideoCell::updateCell(const std::shared_ptr<ContentModel>& firstItem,
                                  const std::shared_ptr<ContentModel>& secondItem) {
  fill(first, firstItem);
  fill(second, secondItem);
  // Replaced on every update, null included, so a tap cannot report an item from an earlier one.
  firstItem_ = firstItem;
  secondItem_ = secondItem;
}

void SpecialVideoCell::touchFirst() {
  // The delegate is held weakly; d keeps it alive for the length of the call, and nothing is
  // reported once it has gone.
  if (auto d = delegate(); d && firstItem_) d->onDidTouchFirstItem(firstItem_);
}

void SpecialVideoCell::touchSecond() {
  if (auto d = delegate(); d && secondItem_) d->onDidTouchSecondItem(secondItem_);
}

TVAPP_INTERFACE_REGISTRATIONS(SpecialVideoCell) {
  ui::Nib::registerBuilder(SpecialVideoCell::kInterfaceFile, buildSpecialVideoCell);
}

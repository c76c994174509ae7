/*
 * Builds a county tile and scales its icon to the screen. The builder creates the views,
 * awakeFromNib sets the icon's side from the screen width, and layoutSubviews places icon and
 * title from that side. The cell holds both views weakly, so each use locks them first.
 */
#include "view/services/CountyCell.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kCountyTitleHeight = 20;
constexpr double kCountyIconTitleGap = 8;

// The interface file: the icon centred above a one-line centred title.
ui::Nib::Objects buildCountyCell(ui::Responder*) {
  auto cell = std::make_shared<CountyCell>();
  cell->setReuseIdentifier(CountyCell::kInterfaceFile);
  auto icon = std::make_shared<ui::ImageView>();
  icon->setContentMode(ui::ContentMode::ScaleAspectFit);
  auto title = std::make_shared<ui::Label>();
  title->setFont(ui::Font::systemFont(13));
  title->setTextColor(ui::Color::rgb255(76, 76, 76));
  title->setTextAlignment(ui::TextAlignment::Center);
  cell->contentView().addSubview(icon);
  cell->contentView().addSubview(title);
  cell->icon = icon;
  cell->iconTitle = title;
  return {cell};
}

}  // namespace

void CountyCell::awakeFromNib() {
  ui::CollectionViewCell::awakeFromNib();
  const double side = iconSide(ui::Screen::mainBounds().width());
  iconWidthConstraint = side;
  iconHeightContraint = side;
  setNeedsLayout();
}

void CountyCell::updateCellWithIcon(const std::string& address, const std::string& title) {
  if (auto image = icon.lock()) image->setImageWithUrl(address, nullptr);
  if (auto label = iconTitle.lock()) label->setText(title);
}

void CountyCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  const ui::Rect b = bounds();
  // Icon, gap and title are centred as one block. In a 106 × 96 tile on a 320-pt screen the block
  // is 45 + 8 + 20 = 73 high, so the icon starts at 11.5 and the title at 64.5.
  const double top = (b.height() - iconHeightContraint - kCountyIconTitleGap - kCountyTitleHeight) / 2;
  if (auto image = icon.lock())
    image->setFrame(ui::Rect((b.width() - iconWidthConstraint) / 2, top, iconWidthConstraint, iconHeightContraint));
  if (auto label = iconTitle.lock())
    label->setFrame(ui::Rect(0, top + iconHeightContraint + kCountyIconTitleGap, b.width(), kCountyTitleHeight));
}

// CountyController::makeGrid registers its cells under this same name.
TVAPP_INTERFACE_REGISTRATIONS(CountyCell) { ui::Nib::registerBuilder(CountyCell::kInterfaceFile, buildCountyCell); }

/*
 * Builds and draws one option row of a poll that is still open for choosing. The registration at
 * the bottom ties the builder to the interface name, loadFromNib asks the nib registry for that
 * name, and show then sets the text and picks the check picture. The builder's frames are only a
 * start, since layoutSubviews places label and button again from the row's real size.
 */
#include "view/content/WillVoteTableViewCell.h"

#include "platform/ui/Image.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

ui::Nib::Objects buildWillVoteCell(ui::Responder*) {
  const double w = ui::Screen::mainBounds().width();
  auto cell = std::make_shared<WillVoteTableViewCell>();
  cell->setReuseIdentifier(WillVoteTableViewCell::kReuseIdentifier);
  cell->setFrame(ui::Rect(0, 0, w, 44));
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  cell->voteButton = std::make_shared<ui::Button>(ui::Rect(20, 12, 20, 20));
  // The button serves as a picture: with interaction off, a touch on it is left to the row, so
  // selection stays with the table.
  cell->voteButton->setUserInteractionEnabled(false);
  cell->contentView().addSubview(cell->voteButton);
  cell->itemLabel = std::make_shared<ui::Label>(ui::Rect(50, 10, w - 90, 24));
  cell->itemLabel->setFont(ui::Font::systemFont(18));
  cell->itemLabel->setTextColor(ui::Color::rgb255(51, 51, 51));
  cell->itemLabel->setNumberOfLines(0);
  cell->contentView().addSubview(cell->itemLabel);
  return {cell};
}

}  // namespace

std::shared_ptr<WillVoteTableViewCell> WillVoteTableViewCell::loadFromNib() {
  return ui::Nib::loadFirst<WillVoteTableViewCell>(kInterfaceFile);
}

void WillVoteTableViewCell::show(const std::string& option, bool multiple, bool chosen) {
  if (itemLabel) itemLabel->setText(option);
  if (!voteButton) return;
  const char* picture = multiple ? (chosen ? "duox_on" : "duox_off") : (chosen ? "dx_on" : "dx_off");
  voteButton->setBackgroundImage(ui::Image::named(picture), ui::ControlStateNormal);
  voteButton->setAccessibilityIdentifier(picture);
}

void WillVoteTableViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const ui::Rect b = bounds();
  // The label keeps 10 points above and below, so a 64-point row gives it 44; the clamp stops a
  // row under 20 points from giving a negative height.
  if (itemLabel) itemLabel->setFrame(ui::Rect(50, 10, b.width() - 90, std::max(0.0, b.height() - 20)));
  if (voteButton) voteButton->setFrame(ui::Rect(20, (b.height() - 20) / 2, 20, 20));
}

TVAPP_INTERFACE_REGISTRATIONS(WillVoteTableViewCell) {
  ui::Nib::registerBuilder(WillVoteTableViewCell::kInterfaceFile, buildWillVoteCell);
}

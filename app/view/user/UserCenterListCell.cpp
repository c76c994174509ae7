/*
 * Builds one menu row in code instead of loading a layout, and registers that builder under the
 * interface name so that load() gets its cells through the nib loader. The builder lays out the
 * views at full size, awakeFromNib() then thins the separator, and updateCell() fills in the icon
 * and title for each row.
 */
#include "view/user/UserCenterListCell.h"

#include "platform/ui/Font.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

// The interface file: the icon at the left, the title after it, the separator along the bottom
// from the title's left edge, and the disclosure arrow.
ui::Nib::Objects buildUserCenterListCell(ui::Responder*) {
  const double w = ui::Screen::mainBounds().width();
  const double h = UserCenterListCell::kRowHeight;
  auto cell = std::make_shared<UserCenterListCell>();
  cell->setFrame(ui::Rect(0, 0, w, h));
  cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  auto& content = cell->contentView();
  content.setFrame(cell->bounds());
  cell->imgView = std::make_shared<ui::ImageView>(ui::Rect(15, 11, 22, 22));
  // The title starts at 50 and is w - 90 wide, so 40 points stay free at the right for the
  // disclosure arrow.
  cell->titLabel = std::make_shared<ui::Label>(ui::Rect(50, 0, w - 90, h));
  cell->titLabel->setFont(ui::Font::systemFont(15));
  cell->titLabel->setTextColor(ui::Color::rgb255(51, 51, 51));
  cell->line = std::make_shared<ui::Label>(ui::Rect(50, h - 1, w - 50, 1));
  cell->line->setBackgroundColor(ui::Color::rgb255(232, 232, 232));
  content.addSubview(cell->imgView);
  content.addSubview(cell->titLabel);
  content.addSubview(cell->line);
  return {cell};
}

}  // namespace

std::shared_ptr<UserCenterListCell> UserCenterListCell::load() {
  return ui::Nib::loadFirst<UserCenterListCell>(kInterfaceFile);
}

void UserCenterListCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  lineHeightConstraint = 0.5;
  if (line) {
    ui::Rect f = line->frame();
    // The top edge moves along with the height: 44 - 0.5 = 43.5, so the thinner line still ends at
    // the row's bottom edge.
    line->setFrame(
        ui::Rect(f.x(), UserCenterListCell::kRowHeight - lineHeightConstraint, f.width(), lineHeightConstraint));
  }
}

void UserCenterListCell::updateCell(const ui::ImageRef& image, const std::string& title) {
  if (imgView) imgView->setImage(image);
  if (titLabel) titLabel->setText(title);
}

// updateCell() does not show the line again, so a cell stays without it once this has run.
void UserCenterListCell::hiddenSepLine() {
  if (line) line->setHidden(true);
}

TVAPP_INTERFACE_REGISTRATIONS(UserCenterListCell) {
  ui::Nib::registerBuilder(UserCenterListCell::kInterfaceFile, buildUserCenterListCell);
}

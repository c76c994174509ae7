/*
 * Builds the avatar row in code and finishes it on waking: the picture is cut to a circle, the
 * user's avatar is requested and the separator is thinned. The user is read just once per cell, so
 * a changed avatar appears when the row is built anew.
 */
#include "view/user/UserInfoAvatarListCell.h"

#include "lib/DataCenter/class/userService/UserService.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kAvatarCellRowHeight = 44;

ui::Nib::Objects buildUserInfoAvatarListCell(ui::Responder*) {
  const double w = ui::Screen::mainBounds().width();
  auto cell = std::make_shared<UserInfoAvatarListCell>();
  cell->setFrame(ui::Rect(0, 0, w, kAvatarCellRowHeight));
  cell->setTag(UserInfoAvatarListCell::kCellTag);
  cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  // The row shows only the picture: it is reached by name.
  cell->setAccessibilityIdentifier("avatarRow");
  auto& content = cell->contentView();
  content.setFrame(cell->bounds());
  // Centred vertically: 4 above, 36 of picture and 4 below make the row height of 44.
  cell->avatarView = std::make_shared<ui::ImageView>(ui::Rect(15, 4, 36, 36));
  cell->line = std::make_shared<ui::View>(ui::Rect(0, kAvatarCellRowHeight - 1, w, 1));
  cell->line->setBackgroundColor(ui::Color::rgb255(232, 232, 232));
  content.addSubview(cell->avatarView);
  content.addSubview(cell->line);
  return {cell};
}

}  // namespace

std::shared_ptr<UserInfoAvatarListCell> UserInfoAvatarListCell::load() {
  return ui::Nib::loadFirst<UserInfoAvatarListCell>(kInterfaceFile);
}

void UserInfoAvatarListCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  if (avatarView) {
    avatarView->setClipsToBounds(true);
    // Half the width gives a circle only because the picture is square: 36 wide, radius 18.
    // Clipping is needed for the image to follow the corners.
    avatarView->layer().cornerRadius = avatarView->frame().width() / 2;
    auto user = UserService::sharedInstance().userInfo();
    // Both the record and its avatar may be missing, so each is tested before the dereference.
    avatarView->setImageWithUrl(user && user->avatar ? *user->avatar : std::string(), ui::Image::named(kPlaceholder));
  }
  lineHeightConstraint = 0.5;
  if (line) {
    ui::Rect f = line->frame();
    // The builder's line spans 43 to 44. Moving its top to 43.5 along with the new height of 0.5
    // keeps it on the row's bottom edge.
    line->setFrame(ui::Rect(f.x(), kAvatarCellRowHeight - lineHeightConstraint, f.width(), lineHeightConstraint));
  }
}

TVAPP_INTERFACE_REGISTRATIONS(UserInfoAvatarListCell) {
  ui::Nib::registerBuilder(UserInfoAvatarListCell::kInterfaceFile, buildUserInfoAvatarListCell);
}

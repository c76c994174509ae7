/*
 * Paints the signed-in user's picture, or a default head, on a round button, and opens the user
 * centre. installNavigationAvatar makes a button, paints it with showUserAvatar and puts it in the
 * navigation bar; pushUserCenter loads the destination by its interface file's name.
 */
#include "view/common/UserAvatar.h"

#include "lib/DataCenter/class/userService/UserInfo.h"
#include "lib/DataCenter/class/userService/UserService.h"

#include "platform/foundation/Logger.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"

namespace {

constexpr const char* kDefaultHead = "uc_default_head";
constexpr const char* kAvatarName = "userAvatar";
// Named rather than included: the shared views do not depend on the user pages.
constexpr const char* kUserCenterInterfaceFile = "UserCenterController";

}  // namespace

void showUserAvatar(ui::Button& button, std::optional<ui::Color> signedInBorder) {
  // Signed in, the button shows a picture from an address, which names nothing a person or an
  // assistive tool could ask for.
  button.setAccessibilityIdentifier(kAvatarName);
  // Half the width makes a circle only of a square button whose frame is already set: 29 points
  // give a radius of 14.5.
  button.layer().cornerRadius = button.frame().width() / 2;
  button.setClipsToBounds(true);
  auto placeholder = ui::Image::named(kDefaultHead);
  auto& users = UserService::sharedInstance();
  // A session without user info is treated like no session and gets the default head.
  auto info = users.isLogin() ? users.userInfo() : nullptr;
  if (info) {
    if (signedInBorder) {
      button.layer().borderColor = *signedInBorder;
      button.layer().borderWidth = 0.5;
    }
    button.setBackgroundImageWithUrl(info->avatar.value_or(""), ui::ControlStateNormal, placeholder);
  } else {
    // The clear colour hides a ring that an earlier signed-in painting may have left on the same
    // button.
    button.layer().borderColor = ui::Color::clear();
    button.layer().borderWidth = 0.5;
    button.setBackgroundImage(placeholder, ui::ControlStateNormal);
  }
}

std::shared_ptr<ui::Button> installNavigationAvatar(ui::ViewController& screen) {
  auto avatar = std::make_shared<ui::Button>(ui::Rect(0, -1, 29, 29));
  showUserAvatar(*avatar);
  // The negative space shifts the avatar 6 points closer to the edge of the bar.
  screen.navigationItem().setRightBarButtonItems(
      {ui::BarButtonItem::fixedSpace(-6), ui::BarButtonItem::withCustomView(avatar)});
  return avatar;
}

void pushUserCenter(ui::NavigationController* nav) {
  if (!nav) return;
  if (auto centre = ui::Nib::instantiateController(kUserCenterInterfaceFile))
    nav->pushViewController(centre, true);
  else
    foundation::log::error(std::string("no screen from interface file ") + kUserCenterInterfaceFile);
}

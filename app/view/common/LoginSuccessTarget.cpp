/*
 * Puts an action behind a login check, handing it to the login screen as its completion when
 * nobody is signed in.
 */
#include "view/common/LoginSuccessTarget.h"

#include "lib/DataCenter/class/userService/UserService.h"
#include "view/common/ScreenNames.h"

#include "platform/ui/NavigationController.h"

void whenSignedIn(ui::NavigationController* nav, std::function<void()> then) {
  if (UserService::sharedInstance().isLogin()) {
    if (then) then();
    return;
  }
  if (!nav) return;
  auto login = screenNamed(screen_names::kLogin);
  auto* target = dynamic_cast<LoginSuccessTarget*>(login.get());
  // A null `login` casts to null as well; either way nothing is pushed and `then` does not run.
  if (!target) return;
  target->setLoginSuccessBlock(std::move(then));
  nav->pushViewController(login, true);
}

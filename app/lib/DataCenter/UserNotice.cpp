#include "lib/DataCenter/UserNotice.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/ServiceHost.h"

#include <utility>

namespace {

// The presenter is the application object's: each one is wired afresh by the program.
struct InstalledPresenter {
  UserNotice::Presenter presenter;
};

UserNotice::Presenter& installed() {
  return foundation::ServiceHost::current().service<InstalledPresenter>().presenter;
}

}  // namespace

void UserNotice::setPresenter(Presenter presenter) { installed() = std::move(presenter); }

void UserNotice::message(const std::string& text) {
  // A message deferred past the end of its application object (a failed save said at the next turn
  // of the loop) finds no screen side any more: it is logged like one said with none.
  auto* presenter = foundation::ServiceHost::existingInForce<InstalledPresenter>();
  if (presenter && presenter->presenter) {
    presenter->presenter(text);
    return;
  }
  // Without the screen side (a tool, the data layer alone) the message is logged, not lost.
  foundation::log::info("a message for the user, with nothing to show it: " + text);
}

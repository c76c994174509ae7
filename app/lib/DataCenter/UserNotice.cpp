#include "lib/DataCenter/UserNotice.h"

#include "lib/DataCenter/DataServices.h"

#include "platform/foundation/Logger.h"

#include <utility>

// The presenter is the application object's: each one is wired afresh by the program.
void UserNotice::setPresenter(Presenter presenter) { DataServices::current().noticePresenter = std::move(presenter); }

void UserNotice::message(const std::string& text) {
  // A message deferred past the end of its application object (a failed save said at the next turn
  // of the loop) finds no screen side any more: it is logged like one said with none.
  auto* services = DataServices::inForce();
  if (services && services->noticePresenter) {
    services->noticePresenter(text);
    return;
  }
  // Without the screen side (a tool, the data layer alone) the message is logged, not lost.
  foundation::log::info("a message for the user, with nothing to show it: " + text);
}

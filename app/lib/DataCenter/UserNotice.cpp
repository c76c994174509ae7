#include "lib/DataCenter/UserNotice.h"

#include "lib/DataCenter/DataServices.h"

#include "platform/foundation/Logger.h"

#include <utility>

// The presenter is the application object's: each one is wired afresh by the program.
void UserNotice::setPresenter(Presenter presenter) { DataServices::current().noticePresenter = std::move(presenter); }

void UserNotice::message(const std::string& text) {
  // A message deferred to the next turn of the loop is tied to its application object, and said
  // only while that stands (see ServiceHost::tie()).
  if (auto& presenter = DataServices::current().noticePresenter) {
    presenter(text);
    return;
  }
  // Without the screen side (a tool, the data layer alone) the message is logged, not lost.
  foundation::log::info("a message for the user, with nothing to show it: " + text);
}

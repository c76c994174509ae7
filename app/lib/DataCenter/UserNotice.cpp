#include "lib/DataCenter/UserNotice.h"

#include "platform/foundation/Logger.h"

void UserNotice::message(const std::string& text) const {
  // A message deferred to the next turn of the loop is tied to its application object, and said
  // only while that stands (see ServiceHost::tie()).
  if (presenter_) {
    presenter_(text);
    return;
  }
  // Without the screen side (a tool, the data layer alone) the message is logged, not lost.
  foundation::log::info("a message for the user, with nothing to show it: " + text);
}

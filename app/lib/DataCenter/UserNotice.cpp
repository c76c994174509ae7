#include "lib/DataCenter/UserNotice.h"

#include "platform/foundation/Logger.h"

#include <utility>

namespace {

UserNotice::Presenter& installed() {
  static auto* presenter = new UserNotice::Presenter;  // lives as long as the process
  return *presenter;
}

}  // namespace

void UserNotice::setPresenter(Presenter presenter) { installed() = std::move(presenter); }

void UserNotice::message(const std::string& text) {
  if (auto& show = installed()) {
    show(text);
    return;
  }
  // Without the screen side (a tool, the data layer alone) the message is logged, not lost.
  foundation::log::info("a message for the user, with nothing to show it: " + text);
}

/*
 * Keeps one display at a time: showDisplay and dismiss both replace the current one and raise a
 * generation number. Error and success displays start a timer on the main run loop that remembers
 * its generation, so a timer left from an earlier display finds another number and leaves the
 * newer display alone. A spinner gets no timer and stays until dismiss or the next display.
 */
#include "platform/ui/ProgressHUD.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/foundation/Text.h"

#include <algorithm>

namespace ui {

ProgressHUD& ProgressHUD::shared() { return foundation::ServiceHost::current().service<ProgressHUD>(); }

void ProgressHUD::showDisplay(Display display, std::string status) {
  display_ = display;
  // The HUD is a small box over the screen for a few seconds: a longer status is cut as the
  // alerts cut theirs.
  status_ = foundation::shortenedText(status, kMostStatusLength);
  history_.push_back(Record{display, status_, foreground_});
  // The shell runs for long; the history keeps the latest displays only.
  if (history_.size() > kHistoryLimit) history_.erase(history_.begin());
  uint64_t generation = ++generation_;
  if (display == Display::Error || display == Display::Success) {
    // Measured on the status after cutting: up to 75 UTF-16 units give the minimum of 5 s (0.06 *
    // 75 + 0.5), 100 units give 6.5 s.
    const double seconds = std::clamp(0.06 * static_cast<double>(foundation::utf16Length(status_)) + 0.5,
                                      kMinimumDismissInterval, kMaximumDismissInterval);
    foundation::RunLoop::main().performAfter(seconds, [generation, alive = alive_.ref()] {
      if (auto* self = alive.get(); self && self->generation_ == generation) self->dismiss();
    });
  }
}

void ProgressHUD::show(std::optional<std::string> status) { showDisplay(Display::Spinner, status.value_or("")); }
void ProgressHUD::showError(const std::string& status) { showDisplay(Display::Error, status); }
void ProgressHUD::showSuccess(const std::string& status) { showDisplay(Display::Success, status); }

void ProgressHUD::dismiss() {
  // Makes a timer still pending for the ended display stale.
  ++generation_;
  display_ = Display::None;
  status_.clear();
}

std::string ProgressHUD::describe() const {
  const char* kind = display_ == Display::Spinner   ? "spinner"
                     : display_ == Display::Error   ? "error"
                     : display_ == Display::Success ? "success"
                                                    : "";
  if (display_ == Display::None) return {};
  std::string s = std::string("HUD ") + kind;
  if (!status_.empty()) s += " \"" + status_ + "\"";
  return s;
}

}  // namespace ui

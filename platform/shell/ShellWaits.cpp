// The commands that wait: for a time (`wait`), for the screen to settle (`idle`), for a text to
// show (`waitfor`), and for a view that leaves by its button or by itself (`skip`).
#include "platform/shell/Shell.h"

#include "platform/shell/ShellParts.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/Composition.h"
#include "platform/net/FtpRequestQueue.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhotoLibrary.h"
#include "platform/ui/WebView.h"

#include <ostream>
#include <utility>

namespace shell {

namespace {

// How long `idle` waits at most unless told.
constexpr double kIdleSeconds = 5;
// How long `waitfor` waits at most unless told.
constexpr double kWaitForSeconds = 10;
// How long `skip` waits at most unless told: a start on a loaded machine, its requests answered
// late.
constexpr double kSkipSeconds = 60;

// What `idle` waits for to end: a running animation (a screen sliding away after a back, a picker
// coming up) is not a settled screen, nor one that is about to close.
bool screensMoving() {
  return ui::View::runningViewAnimations() + ui::NavigationController::runningTransitions() +
             ui::ViewController::screenChangesInFlight() >
         0;
}
bool screenSettled() {
  return net::HttpClient::shared().pendingRequests() == 0 && !screensMoving() &&
         net::FtpRequestQueue::transfersInFlight() == 0 && media::SerialQueue::pendingEverywhere() == 0 &&
         media::AssetExportSession::pendingExports() == 0 && ui::PhotoLibrary::pendingWrites() == 0 &&
         ui::WebView::pagesInProgress() == 0 && ui::WebView::pagesAwaitingHeight() == 0;
}
// How many turns of `idle`'s step a screen stays settled before it counts as settled, on a manual
// clock (each turn moves the clock on).
constexpr double kSettleStep = 0.1;
constexpr int kQuietSteps = 3;
// On a real clock every turn of the loop looks: settled is what stayed so this long without a break,
// as long as the span the turns above look over (their first look after one step, the last two
// steps later).
constexpr double kQuietSeconds = (kQuietSteps - 1) * kSettleStep;

// "TEXT [SECONDS]" of `waitfor` and `skip`: the text, and the seconds when the last word is a
// number (else `most`); none without a text or with seconds not above 0 or beyond the longest wait.
std::optional<std::pair<std::string, double>> textAndSeconds(const std::string& argument, double most) {
  std::string text = argument;
  if (const size_t cut = argument.find_last_of(' '); cut != std::string::npos)
    if (const auto seconds = numberArgument(argument.substr(cut + 1))) {
      text = foundation::trim(argument.substr(0, cut));
      most = *seconds;
    }
  if (text.empty() || !(most > 0) || most > kLongestWaitSeconds) return std::nullopt;
  return std::pair{text, most};
}
// How long `waitfor` waits for a page's answer at each look.
constexpr double kPageAnswerSeconds = 1;

}  // namespace

void Shell::wait(const std::string& argument) {
  const auto seconds = numberArgument(argument);
  if (!seconds || *seconds < 0 || *seconds > kLongestWaitSeconds) {
    out_ << "wait: usage: wait SECONDS (a number from 0 to " << kLongestWaitSeconds << ")\n";
    return;
  }
  auto& loop = foundation::RunLoop::main();
  if (loop.clock().isManual()) {
    ui::Driver().wait(*seconds);
    return;
  }
  // A window closed meanwhile ends the wait (and the program) at once, not when the wait is over.
  loop.runUntil([this] { return windowClosed(); }, *seconds);
}

// "idle [SECONDS]": the loop turns until no request has been in flight for a moment (every reply
// in and shown, every picture fetched, every upload sent, every movie written, joined and saved)
// and no animation runs, SECONDS at most; a script then takes its picture of a settled screen as
// soon as it is settled rather than after a pause long enough for the slowest machine.
void Shell::idle(const std::string& argument) {
  const double most = argument.empty() ? kIdleSeconds : numberArgument(argument).value_or(-1);
  if (!(most > 0) || most > kLongestWaitSeconds) {
    out_ << "idle: usage: idle [SECONDS] (a number above 0, at most " << kLongestWaitSeconds << ")\n";
    return;
  }
  auto& client = net::HttpClient::shared();
  const bool settled = foundation::RunLoop::main().clock().isManual() ? settleByClock(most) : settleByLook(most);
  // Said apart from a request: a page the engine has not drawn yet is no page to look at.
  if (!settled && !screensMoving() && client.pendingRequests() == 0 &&
      ui::WebView::pagesInProgress() + ui::WebView::pagesAwaitingHeight() > 0)
    out_ << "idle: a web page is still being drawn after " << most << " seconds\n";
  else if (!settled && screensMoving() && client.pendingRequests() == 0)
    out_ << "idle: animations still running after " << most << " seconds\n";
  else if (!settled)
    out_ << "idle: requests still in flight after " << most << " seconds\n";
}

// A manual clock moves on a step at a time, its timers firing as they fall due; the screen is
// looked at after each step.
bool Shell::settleByClock(double most) {
  int quiet = 0;
  ui::Driver driver;
  auto& loop = foundation::RunLoop::main();
  for (int step = 0; step * kSettleStep < most && quiet < kQuietSteps && !windowClosed(); ++step) {
    driver.wait(kSettleStep);
    // The wait takes no real time: replies get a real moment to come in.
    loop.runUntil(screenSettled, kSettleStep);
    quiet = screenSettled() ? quiet + 1 : 0;
  }
  return quiet >= kQuietSteps;
}

// On a real clock the screen is looked at on every turn of the loop, so the wait ends as soon as it
// has been settled for the quiet time rather than at the next whole step.
bool Shell::settleByLook(double most) {
  auto& loop = foundation::RunLoop::main();
  const double end = loop.time() + most;
  while (!windowClosed()) {
    const double left = end - loop.time();
    if (left <= 0 || !loop.runUntil([this] { return screenSettled() || windowClosed(); }, left)) return false;
    if (windowClosed()) return false;
    // Settled now: it counts once nothing has started for the quiet time.
    if (!loop.runUntil([this] { return !screenSettled() || windowClosed(); }, kQuietSeconds)) return true;
  }
  return false;
}

// "waitfor TEXT|#TAG [SECONDS]": the loop turns until something on screen shows TEXT, found as
// `tap` finds it, SECONDS at most; for a screen that shows what a script needs while a request it
// also made is still held, where `idle` would wait to its limit.
void Shell::waitFor(const std::string& argument) {
  const auto asked = textAndSeconds(argument, kWaitForSeconds);
  if (!asked) {
    out_ << "waitfor: usage: waitfor TEXT|#TAG [SECONDS] (a number above 0, at most " << kLongestWaitSeconds << ")\n";
    return;
  }
  const std::string target = asked->first;
  const double most = asked->second;
  ui::Driver driver;
  // An alert, a sheet or the HUD shows its texts too: a person reads them as any other.
  auto shows = [&] {
    if (driver.find(target) || (target[0] == '#' && driver.findPath(target)) || driver.findContaining(target) ||
        findPictureButton(target))
      return true;
    for (const auto& text : driver.readScreen())
      if (text.find(target) != std::string::npos) return true;
    return false;
  };
  // A web page's text shows too, as `tap` finds it there: in an engine's page once its picture on
  // show is of the page (a page still loading, or not drawn since it came, shows nothing of it), or
  // in the text of a page read without one.
  auto pageShows = [&] {
    ui::WebView* web = webViewOnShow();
    if (!web) return false;
    if (web->usesEngine())
      return web->isPageDrawn() && pageElementAt(*web, target, kPageAnswerSeconds).has_value() && web->isPageDrawn();
    return web->page().text().find(target) != std::string::npos;
  };
  constexpr double kStep = 0.1;
  auto& loop = foundation::RunLoop::main();
  // The bound is the clock's, not a count of steps: each look into a page may take up to its own
  // bound on a busy machine, which a count of steps would multiply.
  const double end = loop.time() + most;
  while (!shows() && !pageShows()) {
    if (loop.time() >= end || windowClosed()) {
      out_ << "waitfor: nothing on screen shows \"" << target << "\" after " << most << " seconds\n";
      return;
    }
    // On a manual clock the wait takes no real time: replies get a real moment to come in. On a
    // real one the step ends as soon as the text shows.
    if (loop.clock().isManual()) driver.wait(kStep);
    loop.runUntil(shows, kStep);
  }
}

// "skip TEXT [SECONDS]": past a view that goes by its button or by itself, whichever comes first
// (the start-up advert's 跳过 and its countdown). Whether it is still up once the screen has settled
// is not known beforehand, so a `tap` after an `idle` may find it gone; here the look and the tap
// come in one turn of the loop.
void Shell::skip(const std::string& argument) {
  const auto asked = textAndSeconds(argument, kSkipSeconds);
  if (!asked) {
    out_ << "skip: usage: skip TEXT [SECONDS] (a number above 0, at most " << kLongestWaitSeconds << ")\n";
    return;
  }
  const std::string target = asked->first;
  const double most = asked->second;
  ui::Driver driver;
  auto& loop = foundation::RunLoop::main();
  auto shows = [&] { return driver.find(target) || driver.findContaining(target); };
  int quiet = 0;
  for (int step = 0;; ++step) {
    if (shows()) {
      tap(target);
      return;
    }
    // Settled without it: it went by itself, or never came.
    if (quiet >= kQuietSteps) return;
    if (step * kSettleStep >= most || windowClosed()) {
      out_ << "skip: nothing on screen shows \"" << target << "\" and the screen has not settled after " << most
           << " seconds\n";
      return;
    }
    driver.wait(kSettleStep);
    if (loop.clock().isManual()) loop.runUntil([&] { return screenSettled() || shows(); }, kSettleStep);
    quiet = screenSettled() ? quiet + 1 : 0;
  }
}

}  // namespace shell

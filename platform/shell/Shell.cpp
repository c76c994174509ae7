#include "platform/shell/Shell.h"

#include "platform/shell/ScreenCheck.h"
#include "platform/shell/TypeAhead.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/media/AudioSession.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/Composition.h"
#include "platform/net/FtpRequestQueue.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"
#include "platform/services/ShareClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhotoLibrary.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <mutex>
#include <thread>
#include <utility>

namespace shell {

namespace {

// The window whose screens a person sees: the key window when it holds screens, else the
// front-most shown window that does. An overlay window made key (the now-playing strip) holds
// none, and the screens below it stay in reach.
ui::Window* screenWindow() {
  auto& app = ui::Application::sharedApplication();
  if (ui::Window* key = app.keyWindow(); key && !key->isHidden() && key->rootViewController()) return key;
  for (const auto& window : app.windows())
    if (window->rootViewController()) return window.get();
  return app.keyWindow();
}

// A picture's name without a scale suffix or extension ("menu_toggle@2x.png" is "menu_toggle"), so
// that the name as loaded, as the view tree prints it after `image=`, and as typed all meet.
std::string bareName(std::string name) {
  if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  if (auto at = name.rfind('@'); at != std::string::npos && at > 0) name.erase(at);
  return name;
}

// The name a picture was loaded by, bare.
std::string pictureName(const ui::ImageRef& image) { return image ? bareName(image->name()) : ""; }

// A button that shows a picture of that name and no text (the side-menu toggle, the web page's
// menu), front-most first as a finger would meet it; hidden and transparent views are skipped.
ui::View* findPictureButtonIn(ui::View& view, const std::string& name) {
  if (view.isHidden() || view.alpha() <= 0.01) return nullptr;
  const auto& subs = view.subviews();
  for (auto it = subs.rbegin(); it != subs.rend(); ++it)
    if (auto* found = findPictureButtonIn(**it, name)) return found;
  if (auto* button = dynamic_cast<ui::Button*>(&view); button && button->displayedText().empty())
    if (pictureName(button->currentImage()) == name || pictureName(button->currentBackgroundImage()) == name)
      return button;
  return nullptr;
}

// The same in every shown window, front-most first.
ui::View* findPictureButton(const std::string& typed) {
  const std::string name = bareName(typed);
  for (const auto& window : ui::Application::sharedApplication().windows()) {
    window->layoutIfNeeded();
    if (auto* found = findPictureButtonIn(*window, name)) return found;
  }
  return nullptr;
}

// Scrolls every scroll view around the view so that the view is in sight, as a person scrolls to
// what they want to tap.
void scrollIntoSight(ui::View& view) {
  for (ui::View* up = view.superview(); up; up = up->superview()) {
    auto* scroll = dynamic_cast<ui::ScrollView*>(up);
    if (!scroll || !scroll->isScrollEnabled()) continue;
    const ui::Rect inside = view.convertRectToView(view.bounds(), scroll);
    const ui::Rect seen = scroll->bounds();
    if (inside.y() >= seen.y() && inside.maxY() <= seen.maxY()) continue;
    const double most = std::max(0.0, scroll->contentSize().height - seen.height());
    const double y = std::clamp(inside.y() - (seen.height() - inside.height()) / 2, 0.0, most);
    scroll->setContentOffset({scroll->contentOffset().x, y});
  }
}

// The web view a person sees: the front-most shown web view of the screens' window (presented
// screens are in the window's tree too).
ui::WebView* webViewOnShow() {
  ui::Window* window = screenWindow();
  if (!window) return nullptr;
  ui::WebView* found = nullptr;
  std::function<void(ui::View&)> visit = [&](ui::View& view) {
    if (view.isHidden() || view.alpha() <= 0.01) return;
    if (auto* web = dynamic_cast<ui::WebView*>(&view)) found = web;
    for (const auto& sub : view.subviews())
      if (sub) visit(*sub);
  };
  visit(*window);
  return found;
}

// The page's answer to a script, the loop turning meanwhile; none when it did not answer in time or
// answered with an error.
std::optional<std::string> askPage(ui::WebView& web, const std::string& script, double seconds) {
  struct Answer {
    bool done = false, ok = false;
    std::string value;
  };
  auto answer = std::make_shared<Answer>();
  web.evaluateJavaScript(script, [answer](bool ok, const std::string& value) {
    answer->done = true;
    answer->ok = ok;
    answer->value = value;
  });
  foundation::RunLoop::main().runUntil([answer] { return answer->done; }, seconds);
  if (!answer->done || !answer->ok) return std::nullopt;
  return answer->value;
}

// Where an engine's page draws the smallest element in sight that shows the text (its own text, a
// field's value or placeholder, a picture's alternative text), in the window's coordinates.
std::optional<ui::Point> pageElementAt(ui::WebView& web, const std::string& text, double seconds) {
  if (!web.usesEngine()) return std::nullopt;
  const std::string script =
      "(function(t){var best=null,area=Infinity,all=document.querySelectorAll('body *');"
      "for(var i=0;i<all.length;i++){var e=all[i];"
      "var s=[e.innerText,e.value,e.placeholder,e.alt,e.getAttribute('aria-label')].join('\\n');"
      "if(s.indexOf(t)<0)continue;var r=e.getBoundingClientRect();"
      "if(r.width<=0||r.height<=0||r.bottom<=0||r.top>=innerHeight)continue;"
      "if(r.width*r.height<area){area=r.width*r.height;best=r;window.__shellTapped=e;}}"
      "return best?(best.left+best.width/2)+','+(best.top+best.height/2):'';})(" +
      Json(text).dump() + ")";
  auto answer = askPage(web, script, seconds);
  double x = 0, y = 0;
  if (!answer || std::sscanf(answer->c_str(), "%lf,%lf", &x, &y) != 2) return std::nullopt;
  return web.convertPointToView(ui::Point{x, y}, nullptr);
}

// "wait" while the field last tapped on an engine's page has not yet got the page's focus.
constexpr const char* kTappedFieldWaits =
    "(function(e){return e&&e.isConnected&&e.matches('input,textarea,select,[contenteditable]')&&"
    "document.activeElement!==e?'wait':'done'})(window.__shellTapped)";

// The scripts sent into a page from `from` on, one per line.
void printScripts(std::ostream& out, const ui::WebView& web, size_t from, const char* label) {
  const auto& scripts = web.evaluatedScripts();
  for (size_t i = from; i < scripts.size(); ++i) out << label << scripts[i] << "\n";
}

// How long `idle` waits at most unless told.
constexpr double kIdleSeconds = 5;
// How long `waitfor` waits at most unless told.
constexpr double kWaitForSeconds = 10;
// How long `skip` waits at most unless told: a start on a loaded machine, its requests answered
// late.
constexpr double kSkipSeconds = 60;
// The longest `wait`, `idle` and `hold` a script may ask for: an hour covers any screen's timer,
// and a mistyped exponent does not hang the shell.
constexpr double kLongestWaitSeconds = 3600;
// The farthest a `pan` moves the finger, and the longest fling it may take.
constexpr double kLongestPan = 10000;
constexpr double kLongestFlingSeconds = 10;
// A slow drag: the finger moves in steps this far apart in time and rests before it lifts, so what
// it drags stays where it was put instead of flying on.
constexpr int kPanSteps = 10;
constexpr double kDragStepSeconds = 0.02;
constexpr double kDragRestSeconds = 0.1;
// How long `type` into an engine's page waits for the page to draw what was typed.
constexpr double kTypedFrameSeconds = 2;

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
         ui::WebView::pagesInProgress() == 0;
}
// How many turns of `idle`'s step a screen stays settled before it counts as settled, on a manual
// clock (each turn moves the clock on).
constexpr double kSettleStep = 0.1;
constexpr int kQuietSteps = 3;
// On a real clock every turn of the loop looks: settled is what stayed so this long without a break,
// as long as the span the turns above look over (their first look after one step, the last two
// steps later).
constexpr double kQuietSeconds = (kQuietSteps - 1) * kSettleStep;

// A number written out in full and finite ("2", "0.5", "-100"); none for "abc", "3x", "nan", "inf"
// or an overflow, which a script meant as nothing a shell can wait or move by.
std::optional<double> numberArgument(const std::string& text) {
  // Decimal only: strtod would also take "0x10" (16), "inf" and "nan".
  if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Every shown window laid out and what is queued on the loop run, so a picture shows what the
// last command left on the screen.
void settleScreen() {
  foundation::RunLoop::main().drain();
  for (const auto& window : ui::Application::sharedApplication().windows()) window->layoutIfNeeded();
}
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
// How long `js EXPR` waits for the page's answer.
constexpr double kScriptAnswerSeconds = 10;

}  // namespace

bool goBack() { return ui::goBack() != ui::BackOutcome::Nothing; }

Shell::Shell(std::ostream& out, Hooks hooks) : out_(out), hooks_(std::move(hooks)) {
  // The person at the shell has allowed the camera and the microphone.
  media::Camera::shared().setCameraAuthorization(media::AuthorizationStatus::Authorized);
  media::Camera::shared().setMicrophoneGranted(true);
  // Nor has the shell's machine a program a share reaches (text messages, WeChat, Weibo): a share
  // is told so at once, as in the window, instead of waiting for an answer that never comes.
  services::ShareClient::shared().setPrograms([](int) { return false; });
}

void Shell::printScreen() {
  ui::Driver driver;
  out_ << driver.dump() << std::flush;
}

bool Shell::execute(const std::string& rawLine) {
  std::string line = foundation::trim(rawLine);
  if (line.empty() || line[0] == '#') return true;
  size_t space = line.find(' ');
  std::string command = line.substr(0, space);
  std::string argument = space == std::string::npos ? "" : foundation::trim(line.substr(space + 1));
  bool goOn = dispatch(command, argument);
  if (goOn) afterCommand();
  return goOn;
}

// The commands, in the order the list of commands names them. A command without a handler ends
// the shell; one without usage is an alias the list leaves out.
struct Shell::Command {
  const char* name;
  const char* usage;
  void (Shell::*run)(const std::string& argument);
};

const std::vector<Shell::Command>& Shell::commands() {
  static const std::vector<Command> kCommands = {
      {"dump", "dump", &Shell::dump},
      {"tap", "tap TEXT|#TAG", &Shell::tap},
      {"type", "type TEXT", &Shell::type},
      {"return", "return", &Shell::pressReturn},
      {"pan", "pan DX DY [SECONDS]", &Shell::pan},
      {"swipe", "swipe left|right|up|down", &Shell::swipe},
      {"shake", "shake", &Shell::shake},
      {"back", "back", &Shell::back},
      {"wait", "wait SECONDS", &Shell::wait},
      {"hold", "hold TEXT SECONDS", &Shell::hold},
      {"idle", "idle [SECONDS]", &Shell::idle},
      {"waitfor", "waitfor TEXT|#TAG [SECONDS]", &Shell::waitFor},
      {"skip", "skip TEXT [SECONDS]", &Shell::skip},
      {"push", "push JSON", &Shell::push},
      {"network", "network -1|0|1|2", &Shell::network},
      {"remote", "remote play|pause", &Shell::remote},
      {"background", "background", &Shell::background},
      {"foreground", "foreground", &Shell::foreground},
      {"screenshot", "screenshot FILE", &Shell::screenshot},
      {"js", "js [EXPR]", &Shell::javaScript},
      {"bridge", "bridge JSON", &Shell::bridge},
      {"open", "open NAME [JSON]", &Shell::openScreen},
      {"camera", "camera FILE", &Shell::showToCamera},
      {"pick", "pick FILE…|cancel", &Shell::pick},
      {"check", "check", &Shell::check},
      {"quit", "quit", nullptr},
      {"exit", nullptr, nullptr},
  };
  return kCommands;
}

bool Shell::dispatch(const std::string& command, const std::string& argument) {
  const auto& table = commands();
  auto found = std::find_if(table.begin(), table.end(), [&](const Command& c) { return command == c.name; });
  if (found == table.end()) {
    std::string list;
    for (const auto& c : table)
      if (c.usage) list += (list.empty() ? "" : ", ") + std::string(c.usage);
    out_ << "unknown command \"" << command << "\"; commands: " << list << "\n";
    return true;
  }
  if (!found->run) return false;
  (this->*found->run)(argument);
  return true;
}

void Shell::dump(const std::string&) {
  if (!printAfter_) printScreen();
}

void Shell::tap(const std::string& argument) {
  if (argument.empty()) {
    out_ << "tap: say what to tap: a text shown on screen, or #TAG\n";
    return;
  }
  ui::Driver driver;
  // An alert takes the tap first: its buttons are what the finger can reach.
  if (driver.alert() && driver.tapAlertButton(argument)) return;
  if (driver.tapSheetButton(argument)) return;
  if (argument[0] == '#' && argument.size() > 1 && std::isdigit(static_cast<unsigned char>(argument[1]))) {
    if (!driver.tapTag(foundation::integerValue(argument.substr(1))))
      out_ << "tap: no view with tag " << argument.substr(1) << " can be tapped\n";
    return;
  }
  // A control that takes the touch goes before a title or a label of the same words.
  ui::View* view = driver.findControl(argument);
  if (!view) view = driver.find(argument);
  if (!view && argument[0] == '#') view = driver.findPath(argument);
  if (!view && tapLinkOnShow(argument)) return;
  if (!view) view = driver.findContaining(argument);
  if (!view) view = findPictureButton(argument);
  // An element of an engine's page, where the engine drew it.
  if (!view)
    if (ui::WebView* web = webViewOnShow())
      if (auto at = pageElementAt(*web, argument, kScriptAnswerSeconds)) {
        if (!driver.tapAt(*at)) {
          out_ << "tap: \"" << argument << "\" on the page is covered by another view\n";
          return;
        }
        // The page takes the click with its own input events, and a script (what `type` sends)
        // may overtake them: a tapped field has the page's focus before the next command.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(int(kScriptAnswerSeconds));
        while (std::chrono::steady_clock::now() < until &&
               askPage(*web, kTappedFieldWaits, kScriptAnswerSeconds).value_or("done") != "done")
          foundation::RunLoop::main().runUntil([] { return false; }, 0.05);
        return;
      }
  if (!view) {
    out_ << "tap: nothing on screen shows \"" << argument << "\"\n";
    return;
  }
  scrollIntoSight(*view);
  if (ui::Window* window = view->window()) window->layoutIfNeeded();
  if (!driver.tap(view)) out_ << "tap: \"" << argument << "\" is covered by another view\n";
}

// A link of the page on show, by its text.
bool Shell::tapLinkOnShow(const std::string& text) {
  ui::WebView* web = webViewOnShow();
  if (!web) return false;
  for (const auto& link : web->page().links)
    if (!link.text.empty() && link.text.find(text) != std::string::npos) {
      web->clickLink(html::resolveAddress(web->pageAddress(), link.href));
      return true;
    }
  return false;
}

void Shell::type(const std::string& argument) {
  // An engine's page draws typed text on its own thread: the command ends once the page has drawn
  // again, so the next command (a screenshot) sees the text.
  auto* page = dynamic_cast<ui::WebView*>(ui::Responder::currentFirstResponder());
  const ui::ImageRef before = page && page->usesEngine() ? page->engineFrame() : nullptr;
  if (!ui::Driver().type(argument)) {
    out_ << "type: no text field is being edited; tap one first\n";
    return;
  }
  if (!page || !page->usesEngine()) return;
  std::weak_ptr<ui::Responder> alive = page->weak_from_this();
  foundation::RunLoop::main().runUntil([&] { return alive.expired() || page->engineFrame() != before; },
                                       kTypedFrameSeconds);
}

void Shell::pressReturn(const std::string&) {
  if (!ui::Driver().pressReturn()) out_ << "return: no text field is being edited; tap one first\n";
}

// "pan DX DY [SECONDS]": without SECONDS a slow drag that leaves what it moved where the finger
// put it; with SECONDS a fling that lifts while still moving at the speed of DX, DY in that time.
void Shell::pan(const std::string& argument) {
  std::vector<std::string> parts;
  for (auto& part : foundation::split(argument, " "))
    if (!part.empty()) parts.push_back(part);
  const auto dx = parts.size() >= 2 ? numberArgument(parts[0]) : std::nullopt;
  const auto dy = parts.size() >= 2 ? numberArgument(parts[1]) : std::nullopt;
  const bool fling = parts.size() == 3;
  // A fling's seconds, below zero when they do not read.
  const double seconds = fling ? numberArgument(parts[2]).value_or(-1.0) : 0.0;
  if (parts.size() < 2 || parts.size() > 3 || !dx || !dy || std::abs(*dx) > kLongestPan ||
      std::abs(*dy) > kLongestPan || (fling && (seconds <= 0 || seconds > kLongestFlingSeconds))) {
    out_ << "pan: usage: pan DX DY [SECONDS] (a slow drag by DX, DY points; with SECONDS a fling that "
            "takes that long, at most "
         << kLongestFlingSeconds << ")\n";
    return;
  }
  // From the middle of the screen, on whatever is drawn there.
  const ui::Rect bounds = ui::Screen::mainBounds();
  const ui::Point from{bounds.midX(), bounds.midY()};
  const ui::Point to{from.x + *dx, from.y + *dy};
  ui::Driver finger;
  if (!finger.touch(ui::TouchPhase::Began, from)) {
    out_ << "pan: nothing under the finger takes it\n";
    return;
  }
  finger.touch(ui::TouchPhase::Moved, from);
  const double step = fling ? seconds / kPanSteps : kDragStepSeconds;
  for (int i = 1; i <= kPanSteps; ++i) {
    finger.wait(step);
    finger.touch(ui::TouchPhase::Moved, {from.x + *dx * i / kPanSteps, from.y + *dy * i / kPanSteps});
  }
  if (!fling) {
    finger.wait(kDragRestSeconds);
    finger.touch(ui::TouchPhase::Moved, to);
  }
  finger.touch(ui::TouchPhase::Ended, to);
}

void Shell::swipe(const std::string& argument) {
  static const std::pair<const char*, ui::SwipeDirection> kDirections[] = {
      {"left", ui::SwipeLeft}, {"right", ui::SwipeRight}, {"up", ui::SwipeUp}, {"down", ui::SwipeDown}};
  ui::Window* window = screenWindow();
  for (const auto& [name, direction] : kDirections)
    if (argument == name && window) {
      ui::Driver().swipe(window, direction);
      return;
    }
  out_ << "swipe: usage: swipe left|right|up|down\n";
}

void Shell::shake(const std::string&) { ui::Driver().shake(); }

void Shell::back(const std::string&) {
  switch (ui::goBack()) {
    case ui::BackOutcome::Nothing: out_ << "back: there is no screen to go back from\n"; break;
    case ui::BackOutcome::Kept: out_ << "back: what is on top waits for one of its buttons\n"; break;
    default: break;
  }
}

// "hold TEXT SECONDS": the finger rests on the view for that long and lifts inside it.
void Shell::hold(const std::string& argument) {
  const size_t cut = argument.find_last_of(' ');
  const double seconds =
      cut == std::string::npos ? -1 : numberArgument(foundation::trim(argument.substr(cut + 1))).value_or(-1);
  const std::string target = cut == std::string::npos ? std::string() : argument.substr(0, cut);
  if (target.empty() || seconds <= 0 || seconds > kLongestWaitSeconds) {
    out_ << "hold: usage: hold TEXT SECONDS\n";
    return;
  }
  ui::Driver driver;
  ui::View* view = driver.find(target);
  if (!view) view = driver.findContaining(target);
  if (!view) {
    out_ << "hold: nothing on screen shows \"" << target << "\"\n";
    return;
  }
  if (!driver.longPress(view, seconds)) out_ << "hold: \"" << target << "\" is covered by another view\n";
}

// What the reader thread and the loop share. A reader still waiting for a line when the shell ends
// (the window was closed) is left behind, so it holds this and never runs a command after the end.
struct Shell::RunState {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  bool readerEnded = false;
  bool ran = false;  // the line handed over has run
  bool goOn = true;  // and did not ask to quit
  // The terminal's last line is a prompt (and what is typed after it) the person has not ended.
  bool lineOpen = false;
};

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
  loop.runUntil(
      [this] {
        auto state = running_.lock();
        if (!state) return false;
        std::lock_guard lock(state->mutex);
        return state->finished;
      },
      *seconds);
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
  if (!settled && !screensMoving() && client.pendingRequests() == 0 && ui::WebView::pagesInProgress() > 0)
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
  auto shows = [&] {
    return driver.find(target) || (target[0] == '#' && driver.findPath(target)) || driver.findContaining(target);
  };
  // A web page's text shows too, as `tap` finds it there: in an engine's page, or in the text of a
  // page read without one.
  auto pageShows = [&] {
    ui::WebView* web = webViewOnShow();
    if (!web) return false;
    if (web->usesEngine()) return pageElementAt(*web, target, kPageAnswerSeconds).has_value();
    return web->page().text().find(target) != std::string::npos;
  };
  constexpr double kStep = 0.1;
  auto& loop = foundation::RunLoop::main();
  for (int step = 0; !shows() && !pageShows(); ++step) {
    if (step * kStep >= most || windowClosed()) {
      out_ << "waitfor: nothing on screen shows \"" << target << "\" after " << most << " seconds\n";
      return;
    }
    // On a manual clock the wait takes no real time: replies get a real moment to come in. On a
    // real one the step ends as soon as the text shows.
    if (loop.clock().isManual()) driver.wait(kStep);
    loop.runUntil(shows, kStep);
  }
}

// A window closed meanwhile ends a wait at once.
bool Shell::windowClosed() const {
  auto state = running_.lock();
  if (!state) return false;
  std::lock_guard lock(state->mutex);
  return state->finished;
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

void Shell::push(const std::string& argument) {
  auto payload = foundation::parseJson(argument);
  if (!payload || !payload->is_object()) {
    out_ << "push: the notification must be a JSON object, for example push {\"type\":\"vod\",\"value\":\"12;;34\"}\n";
    return;
  }
  auto& app = ui::Application::sharedApplication();
  const bool foreground = app.applicationState() != ui::ApplicationState::Background;
  if (hooks_.push)
    hooks_.push(*payload);
  else
    app.receiveRemoteNotification(*payload);
  // An application in the foreground takes a push without showing anything: say it arrived.
  out_ << (foreground ? "push: delivered to the application in the foreground (no banner while it is open)\n"
                      : "push: delivered to the application in the background\n");
}

void Shell::network(const std::string& argument) {
  const auto state = numberArgument(argument);
  if (!state || *state != std::floor(*state) || *state < -1 || *state > 2 ||
      !net::Reachability::shared().setStatus(static_cast<int>(*state)))
    out_ << "network: usage: network -1|0|1|2 (unknown, none, mobile data, Wi-Fi)\n";
}

// The lock screen's and the control centre's play and pause commands.
void Shell::remote(const std::string& argument) {
  int subtype = argument == "play" ? media::kRemoteControlPlay : argument == "pause" ? media::kRemoteControlPause : 0;
  if (!subtype)
    out_ << "remote: usage: remote play|pause\n";
  else if (!media::sendRemoteControlEvent(subtype))
    out_ << "remote: nothing receives remote commands now\n";
}

void Shell::background(const std::string&) { ui::Application::sharedApplication().enterBackground(); }

void Shell::foreground(const std::string&) { ui::Application::sharedApplication().enterForeground(); }

void Shell::screenshot(const std::string& argument) {
  if (argument.empty()) {
    out_ << "screenshot: usage: screenshot FILE\n";
  } else if (!hooks_.screenshot) {
    out_ << "screenshot: this build cannot draw screens\n";
  } else if (settleScreen(); !hooks_.screenshot(argument)) {
    out_ << "screenshot: could not write " << argument << "\n";
  } else {
    out_ << "screenshot: " << argument << "\n";
  }
}

void Shell::check(const std::string&) { out_ << describe(checkScreen()); }

void Shell::openScreen(const std::string& argument) {
  const size_t space = argument.find(' ');
  const std::string name = argument.substr(0, space);
  const std::string rest = space == std::string::npos ? "" : foundation::trim(argument.substr(space + 1));
  if (name.empty()) {
    out_ << "open: usage: open NAME [JSON], for example open MediaCenterController {\"live_catid\":\"30\"}\n";
    return;
  }
  Json inputs = Json::object();
  if (!rest.empty()) {
    auto parsed = foundation::parseJson(rest);
    if (!parsed || !parsed->is_object()) {
      out_ << "open: the inputs must be a JSON object, for example {\"live_catid\":\"30\"}\n";
      return;
    }
    inputs = std::move(*parsed);
  }
  if (!hooks_.open) {
    out_ << "open: this build opens no screens by name\n";
    return;
  }
  const std::string problem = hooks_.open(name, inputs);
  if (!problem.empty()) out_ << "open: " << problem << "\n";
}

void Shell::showToCamera(const std::string& path) {
  if (path.empty()) {
    out_ << "camera: usage: camera FILE (a picture held in front of the camera)\n";
    return;
  }
  auto& app = ui::Application::sharedApplication();
  const size_t openedBefore = app.openedURLs().size();
  const std::string problem = media::Camera::shared().showPictureFile(path);
  if (!problem.empty()) {
    out_ << "camera: " << problem << "\n";
    return;
  }
  // The picture is read on the capture queues; what they find comes back to the main loop.
  auto& loop = foundation::RunLoop::main();
  loop.runUntil([] { return media::SerialQueue::pendingEverywhere() == 0; }, 10);
  loop.drain();
  out_ << "camera: " << path << "\n";
  const auto& opened = app.openedURLs();
  for (size_t i = openedBefore; i < opened.size(); ++i)
    out_ << "camera: the system was asked to open " << opened[i] << "\n";
}

void Shell::pick(const std::string& argument) {
  if (argument.empty()) {
    out_ << "pick: usage: pick FILE… (pictures for the picker on top) or pick cancel\n";
    return;
  }
  ui::ImagePickerController* picker = nullptr;
  if (ui::Window* window = screenWindow())
    for (ui::ViewController* screen = window->rootViewController(); screen; screen = screen->presentedViewController())
      if (auto* found = dynamic_cast<ui::ImagePickerController*>(screen)) picker = found;
  if (!picker) {
    out_ << "pick: no camera or photo-library picker is on show\n";
    return;
  }
  auto keep = picker->shared_from_this();
  if (argument == "cancel") {
    picker->cancel();
    out_ << "pick: cancelled\n";
    return;
  }
  std::vector<std::string> files;
  for (const auto& file : foundation::split(argument, " "))
    if (!file.empty()) files.push_back(file);
  // A person cannot choose more than the picker lets them: the pick is refused rather than cut
  // short, and the picker stays up for another.
  if (const int most = picker->mostPictures(); most > 0 && files.size() > static_cast<size_t>(most)) {
    out_ << "pick: this picker takes " << (most == 1 ? "one picture" : std::to_string(most) + " pictures")
         << " at most; " << files.size() << " given\n";
    return;
  }
  std::vector<ui::ImageRef> images;
  for (const auto& file : files) {
    std::string problem;
    auto image = ui::Image::withContentsOfFile(file, &problem);
    if (!image) {
      out_ << "pick: " << problem << "\n";
      return;
    }
    images.push_back(image);
  }
  picker->finishPicking(images);
  out_ << "pick: " << images.size() << (images.size() == 1 ? " picture\n" : " pictures\n");
}

void Shell::javaScript(const std::string& argument) {
  ui::WebView* web = webViewOnShow();
  if (!web) {
    out_ << "js: no web page is on show\n";
    return;
  }
  if (argument.empty()) {
    if (web->evaluatedScripts().empty()) out_ << "js: the application has sent the page no script\n";
    printScripts(out_, *web, 0, "js: the page got ");
    return;
  }
  std::weak_ptr<ui::Responder> alive = web->weak_from_this();
  size_t before = web->evaluatedScripts().size() + 1;  // the script itself is recorded first
  // The page answers on the main loop (from the engine's thread): the loop turns until it has, so
  // the screen keeps going meanwhile.
  struct Answer {
    bool done = false, ok = true;
    std::string value;
  };
  auto answer = std::make_shared<Answer>();
  web->evaluateJavaScript(argument, [answer](bool ok, const std::string& value) {
    answer->done = true;
    answer->ok = ok;
    answer->value = value;
  });
  foundation::RunLoop::main().runUntil([answer] { return answer->done; }, kScriptAnswerSeconds);
  if (!answer->done)
    out_ << "js: the page did not answer within " << int(kScriptAnswerSeconds) << " seconds\n";
  else if (!answer->ok)
    out_ << "js: the page's error: " << answer->value << "\n";
  else
    out_ << "js: " << (answer->value.empty() ? "(no answer)" : answer->value) << "\n";
  // What the application sent back (a bridge call made by the script is answered at once).
  foundation::RunLoop::main().drain();
  if (!alive.expired()) printScripts(out_, *web, before, "js: the page got ");
}

void Shell::bridge(const std::string& argument) {
  auto command = foundation::parseJson(argument);
  if (!command || !command->is_object() || !command->contains("t")) {
    out_ << "bridge: usage: bridge {\"t\":\"login|regist|share\",\"v\":\"…\",\"callback\":\"cb\"}\n";
    return;
  }
  ui::WebView* web = webViewOnShow();
  if (!web) {
    out_ << "bridge: no web page is on show\n";
    return;
  }
  if (!hooks_.bridgeAddress) {
    out_ << "bridge: this build has no web bridge\n";
    return;
  }
  auto address = hooks_.bridgeAddress(*command, web->pageAddress());
  if (!address) {
    out_ << "bridge: the command cannot be sent\n";
    return;
  }
  std::weak_ptr<ui::Responder> alive = web->weak_from_this();
  size_t before = web->evaluatedScripts().size();
  // The page sends a command the way its script does: by loading the command's address.
  bool loaded = web->navigate(*address);
  out_ << "bridge: "
       << (loaded ? "the page loaded the address (no bridge took it)" : "the application took the command") << "\n";
  foundation::RunLoop::main().drain();
  if (alive.expired()) return;
  if (web->evaluatedScripts().size() == before) out_ << "bridge: nothing reached the page\n";
  printScripts(out_, *web, before, "bridge: the page got ");
}

void Shell::afterCommand() {
  foundation::RunLoop::main().drain();
  if (printAfter_) printScreen();
  if (!screenshotDir_.empty() && hooks_.screenshot) {
    settleScreen();
    char name[32];
    std::snprintf(name, sizeof name, "/%03d.png", ++screenshotCount_);
    if (!hooks_.screenshot(screenshotDir_ + name))
      out_ << "screenshot: could not write " << screenshotDir_ + name << "\n";
  }
}

// The lines a person typed while a command ran (the terminal drew none of them), kept to run one at
// a time, and the start of a line not yet ended, which the next line read from the input completes.
class Shell::TypedAhead {
 public:
  explicit TypedAhead(std::shared_ptr<TypeAhead> terminal) : terminal_(std::move(terminal)) {}

  // Takes what was typed since the last command started; true when a whole line of it waits.
  bool takeTyped() {
    const std::string typed = commandRan_ ? terminal_->takeTyped() : std::string();
    for (size_t from = 0; from < typed.size();) {
      const size_t end = typed.find('\n', from);
      if (end == std::string::npos) {
        start_ += typed.substr(from);
        break;
      }
      lines_.push_back(start_ + typed.substr(from, end - from));
      start_.clear();
      from = end + 1;
    }
    return !lines_.empty();
  }
  std::string nextLine() {
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
  }
  // The start of the line being typed, which the terminal no longer shows.
  const std::string& start() const { return start_; }
  std::string completed(const std::string& rest) { return std::exchange(start_, {}) + rest; }
  void commandStarts() {
    terminal_->commandStarts();
    commandRan_ = true;
  }

 private:
  std::shared_ptr<TypeAhead> terminal_;
  std::deque<std::string> lines_;
  std::string start_;
  bool commandRan_ = false;  // before the first, the terminal drew what was typed
};

// Prints on the person's line, unless the run has ended (the line is then ended for good).
bool Shell::printOnLine(RunState& state, const std::string& text, bool endsLine) {
  std::lock_guard lock(state.mutex);
  if (state.finished) return false;
  out_ << text << std::flush;
  state.lineOpen = !endsLine && (state.lineOpen || !text.empty());
  return true;
}

// The next line to run: one typed ahead, drawn whole after its prompt, or the next of the input.
// None once the input or the run has ended.
std::optional<std::string> Shell::nextLine(RunState& state, std::istream& in, TypedAhead& typed) {
  if (!printOnLine(state, prompt_, false)) return std::nullopt;
  if (typed.takeTyped()) {
    std::string line = typed.nextLine();
    if (!printOnLine(state, line + "\n", true)) return std::nullopt;
    return line;
  }
  if (!printOnLine(state, typed.start(), false)) return std::nullopt;
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  {
    // The person ended the line, and the terminal drew its end.
    std::lock_guard lock(state.mutex);
    state.lineOpen = false;
  }
  return typed.completed(line);
}

// Runs one line on the main loop and waits until it has run; false once the run ends or the line
// asked to quit.
bool Shell::runOnLoop(foundation::RunLoop& loop, const std::shared_ptr<RunState>& state, const std::string& line,
                      bool echo, TypedAhead& typed) {
  std::unique_lock lock(state->mutex);
  if (state->finished) return false;
  state->ran = false;
  typed.commandStarts();
  loop.post([this, state, line, echo] {
    {
      std::lock_guard check(state->mutex);
      if (state->finished) return;
    }
    if (echo && !foundation::trim(line).empty()) out_ << "> " << line << "\n";
    bool keep = execute(line);
    // What a command printed is out before the next one runs, also into a file or a pipe:
    // whoever reads along sees each command's answer as it comes.
    out_.flush();
    std::lock_guard done(state->mutex);
    state->goOn = keep;
    state->ran = true;
    state->done.notify_all();
  });
  state->done.wait(lock, [&] { return state->ran || state->finished; });
  return !state->finished && state->goOn;
}

// The reader thread: lines are read here and handed to the main loop one at a time, so the loop
// keeps turning while a person thinks, and a command that waits (a nested run) never runs the next
// command inside itself.
void Shell::readCommands(foundation::RunLoop& loop, const std::shared_ptr<RunState>& state, std::istream& in, bool echo,
                         std::shared_ptr<TypeAhead> terminal) {
  TypedAhead typed(std::move(terminal));
  while (const auto line = nextLine(*state, in, typed))
    if (!runOnLoop(loop, state, *line, echo, typed)) break;
  std::lock_guard lock(state->mutex);
  state->readerEnded = true;
  // The end of the input ends the shell unless something else (a window) keeps the program open.
  if (!state->finished && (!state->goOn || quitAtEndOfInput_)) {
    state->finished = true;
    loop.post([&loop] { loop.quit(); });
  }
}

int Shell::run(std::istream& in, bool echo) {
  auto state = std::make_shared<RunState>();
  running_ = state;
  // Made and ended with the run: the terminal is as it was found when run() returns.
  auto typeAhead = std::make_shared<TypeAhead>(terminal_);
  // The reader posts to the loop it is handed, taken here: only the main thread asks for the main loop.
  auto& loop = foundation::RunLoop::main();
  std::thread reader([this, &loop, state, &in, echo, typeAhead] { readCommands(loop, state, in, echo, typeAhead); });
  loop.run();
  typeAhead->restore();
  bool readerEnded;
  {
    std::lock_guard lock(state->mutex);
    state->finished = true;
    // Ended while the person's line is open (the window closed at the prompt): the program's line
    // ends before it goes, so what the terminal prints next starts a line of its own.
    if (state->lineOpen) out_ << "\n" << std::flush;
    state->lineOpen = false;
    state->done.notify_all();
    readerEnded = state->readerEnded;
  }
  // A reader still waiting for a line (the window was closed) is left behind, holding the state.
  if (readerEnded)
    reader.join();
  else
    reader.detach();
  return 0;
}

void Shell::requestQuit() {
  if (auto state = running_.lock()) {
    std::lock_guard lock(state->mutex);
    state->finished = true;
    state->done.notify_all();
  }
  foundation::RunLoop::main().quit();
}

}  // namespace shell

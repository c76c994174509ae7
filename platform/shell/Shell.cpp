// The shell's commands by name, and those that play a finger, a key or the system: typing, Return,
// pans and swipes, back, a push, the network, the camera and the pickers, pictures of the screen.
#include "platform/shell/Shell.h"

#include "platform/shell/ScreenCheck.h"
#include "platform/shell/ShellParts.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/media/AudioSession.h"
#include "platform/media/CaptureBackend.h"
#include "platform/media/CaptureSession.h"
#include "platform/net/Reachability.h"
#include "platform/services/ShareClient.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <thread>
#include <utility>

namespace shell {

namespace {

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

// Every shown window laid out and what is queued on the loop run, so a picture shows what the
// last command left on the screen.
void settleScreen() {
  foundation::RunLoop::main().drain();
  for (const auto& window : ui::Application::sharedApplication().windows()) window->layoutIfNeeded();
}

}  // namespace

std::optional<double> numberArgument(const std::string& text) {
  // Decimal only: strtod would also take "0x10" (16), "inf" and "nan".
  if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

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
      {"pick", "pick FILE…|camera|cancel", &Shell::pick},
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
  // An alert takes Return before the field behind it, as the window's Return does: a page's dialog
  // is answered by its default button, and the page's focused button beneath is not pressed again.
  if (auto alert = ui::AlertView::frontAlert()) {
    if (alert->defaultButtonIndex() < 0)
      out_ << "return: the alert waits for one of its buttons\n";
    else
      alert->dismissWithClickedButtonIndex(alert->defaultButtonIndex(), true);
    return;
  }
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
    out_ << "pick: usage: pick FILE… (pictures for the picker on top), pick camera (the camera picker's "
            "shutter) or pick cancel\n";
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
  if (argument == "camera") {
    takeWithCamera(*picker);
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

// The camera picker's shutter: the picture the camera sees now, taken on a thread of its own while
// the loop turns.
void Shell::takeWithCamera(ui::ImagePickerController& picker) {
  if (picker.sourceType() != ui::ImagePickerController::SourceType::Camera) {
    out_ << "pick: the picker on show is not the camera's\n";
    return;
  }
  const bool devices = media::captureBackend() == media::CaptureBackend::Devices;
  const auto inputs = devices ? media::listCameraInputs() : std::vector<std::string>{};
  if (devices && inputs.empty()) {
    out_ << "pick: 请检查相机权限设置后重新尝试\n";
    return;
  }
  auto taken = std::make_shared<media::TakenPicture>();
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread worker([taken, done, devices, input = inputs.empty() ? std::string() : inputs.front()] {
    *taken = media::takeCameraPicture(devices, input);
    *done = true;
  });
  foundation::RunLoop::main().runUntil([done] { return done->load(); }, 60);
  worker.join();
  const auto& picture = taken->picture;
  if (!picture) {
    out_ << "pick: the camera took no picture: " << taken->error << "\n";
    return;
  }
  auto image = ui::Image::withPixels(picture->width, picture->height, picture->rgba);
  picker.finishPicking({image});
  out_ << "pick: 1 picture from the camera\n";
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

}  // namespace shell

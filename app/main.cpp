// tvapp: the application in the simulator shell. The launch sequence runs against the configured
// hosts (the local station by default); the shell prints the screen on top and takes commands from
// a script or from standard input.
#include "lib/DataCenter/ConfigService.h"
#include "program/AppComposition.h"
#include "program/AppDelegate.h"
#include "program/AppServices.h"
#include "program/InterfaceFiles.h"
#include "service/StatisticsService.h"
#include "view/common/OpenableScreens.h"
#include "view/common/WebController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/CaptureBackend.h"
#include "platform/media/Player.h"
#include "platform/net/CurlLibrary.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"
#include "platform/render/RenderLibrary.h"
#include "platform/shell/EndSignals.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/Nib.h"
#include "platform/window/WindowLibrary.h"
#include "view/common/EditionImages.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <ext/stdio_filebuf.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The sanitized build checks for leaks when the process ends (LeakSanitizer, part of
// AddressSanitizer); this program ends with _Exit, past that check, and runs it itself.
#if defined(__SANITIZE_ADDRESS__)
#define TVAPP_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define TVAPP_LEAK_CHECK 1
#endif
#endif
#ifdef TVAPP_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace {

void usage() {
  std::puts(
      "usage: tvapp [--edition NAME] [--home DIR] [--config-host URL] [--maker-host URL]\n"
      "             [--store-lookup URL] [--script FILE] [--screenshots DIR] [--media clock|ffmpeg]\n"
      "             [--capture devices|stand-in] [--camera-input INPUT]...\n"
      "             [--window] [--scale N] [--audio-out FILE.wav] [--log-stderr]\n"
      "  --edition       the edition to run (a kAppType value: VelMora, CorLen, BriSsa, TamSel, OderWick,\n"
      "                  FennRow, QuilLam; default $TVAPP_EDITION or VelMora)\n"
      "  --home          the installation's home folder (default $TVAPP_HOME or ~/.local/share/tvapp)\n"
      "  --config-host   the regional configuration host (default $TVAPP_CONFIG_HOST or the edition's);\n"
      "                  the edition's other addresses on the same station move with it\n"
      "  --maker-host    the maker's system host (default $TVAPP_MAKER_HOST or the edition's)\n"
      "  --store-lookup  the store lookup address (default $TVAPP_STORE_LOOKUP or the edition's)\n"
      "  --script        run the shell commands of FILE and exit after the last one\n"
      "  --screenshots   write a PNG of the screen to DIR after every command\n"
      "  --media         the players' back end: ffmpeg (default) decodes what the addresses serve,\n"
      "                  clock plays described media by the clock\n"
      "  --capture       the microphone's and cameras' back end: devices (default) records the\n"
      "                  desktop's default sound input and its V4L2 cameras (/dev/video*), stand-in\n"
      "                  hears a generated tone and sees a generated test pattern\n"
      "  --camera-input  an input that stands for a camera with the devices back end, in place of\n"
      "                  /dev/video*: a device, a video file, or lavfi:GRAPH (say\n"
      "                  lavfi:testsrc2=size=640x480:rate=30); given twice, the second is the front one\n"
      "  --window        show the screen in a desktop window (closing it quits):\n"
      "                    mouse: a click taps, a drag pans or swipes, a press held still is a long\n"
      "                    press, the wheel scrolls; the back button goes back, the forward button\n"
      "                    steps a web page forward; a middle click pastes the primary selection\n"
      "                    Escape, Alt+Left: back (Escape over an alert answers it by its cancel button)\n"
      "                    Alt+Right: a web page forward\n"
      "                    typed text goes into the field being edited; Return returns;\n"
      "                    Tab, Shift+Tab: the next, the previous field\n"
      "                    Backspace, Delete, Ctrl+Backspace, Ctrl+Delete: delete a character, a word\n"
      "                    arrows, Home, End (Shift selects; Ctrl+Left, Ctrl+Right by words):\n"
      "                    move the caret, or outside a field scroll, as Page Up, Page Down and\n"
      "                    Space (Shift+Space back) do; Ctrl+Home, Ctrl+End: to either end\n"
      "                    Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V (Ctrl+Insert, Shift+Delete, Shift+Insert):\n"
      "                    select all, copy, cut, paste; Ctrl+Z: undo; Ctrl+Shift+Z, Ctrl+Y: redo\n"
      "                    F5: shake the device; F6: to the background and back\n"
      "                    Ctrl+Q, Ctrl+W: quit\n"
      "  --scale         pixels per screen point of the window's picture (default 2)\n"
      "  --audio-out     write what would be heard to a WAV file instead of the sound device\n"
      "  --log-stderr    write the log to standard error (by default it goes to a file in the home\n"
      "                  folder, Library/Logs, whose path is printed at start)\n"
      "Without --script the shell reads commands from standard input (in a window too).");
  // The help comes before anything registers and the program ends after it: the files that add
  // those screens are all it registers (registering every file was a third of --help's work).
  ui::Nib::setRegistrations(&registerOpenableScreens);
  // Which of them the application reaches is read by the build from its openers, so the first list
  // stays true as screens gain ways in.
  const auto screens = OpenableScreens::list();
  for (const bool opened : {false, true}) {
    std::puts(opened ? "Screens the application opens, which the shell's open NAME [JSON] also opens directly:"
                     : "Screens that nothing in the application opens, for the shell's open NAME [JSON]:");
    for (const auto& [name, inputs] : screens)
      if (applicationOpensScreen(name) == opened) std::printf("  open %s %s\n", name.c_str(), inputs.c_str());
  }
}

// The edition's icon picture, drawn with its other pictures, as the desktop's window icon.
constexpr const char* kWindowIconName = "share_icon_120";

// The three outside addresses an edition names, by flag and environment variable.
struct Override {
  const char* flag;
  const char* environment;
  const char* infoKey;
};
constexpr Override kOverrides[] = {{"--config-host", "TVAPP_CONFIG_HOST", "kConfigHost"},
                                   {"--maker-host", "TVAPP_MAKER_HOST", "kMakerHost"},
                                   {"--store-lookup", "TVAPP_STORE_LOOKUP", "kStoreLookupUrl"}};

// "scheme://host[:port]/" of an address; empty when it names none.
std::string originOf(const std::string& address) {
  const size_t scheme = address.find("://");
  if (scheme == std::string::npos || scheme == 0) return {};
  const size_t slash = address.find('/', scheme + 3);
  return slash == std::string::npos ? address + "/" : address.substr(0, slash + 1);
}

// An edition's settings name the station it was made for (the forum, the store's pages, the logo);
// a configuration host given elsewhere, another port or another machine, takes every address of
// that station with it, as it does the hosts the configuration hands out. An address given by its
// own flag stays as given.
void followConfigurationHost(const Json& info, std::map<std::string, std::string>& addresses) {
  const auto given = addresses.find("kConfigHost");
  if (given == addresses.end() || !info.is_object()) return;
  const std::string from = originOf(foundation::jsonString(info, "kConfigHost"));
  const std::string to = originOf(given->second);
  if (from.empty() || to.empty() || from == to) return;
  for (const auto& [key, value] : info.items())
    if (value.is_string() && !addresses.count(key) && value.get_ref<const std::string&>().starts_with(from))
      addresses[key] = to + value.get<std::string>().substr(from.size());
}

// What the process still holds once the program has ended its part is either reachable (the
// platform's objects that live for the process) or lost: in the sanitized build a lost block is
// reported, and the process ends with the sanitizer's failure status, as every test program does
// (ASAN_OPTIONS=detect_leaks=0 leaves it out). Nothing without the sanitizer.
void checkLeaks() {
#ifdef TVAPP_LEAK_CHECK
  __lsan_do_leak_check();
#endif
}

// The exit status of a run that was otherwise fine, when a screen outlived its application object:
// the sanitized build fails it, as a leak fails it (the sanitizer's own status); a person's build
// has said it in the log and ends as asked.
#ifdef TVAPP_LEAK_CHECK
constexpr int kScreensOutlivedStatus = 1;
#else
constexpr int kScreensOutlivedStatus = 0;
#endif

// A start refused after the log has begun: what was logged is written, and the process ends
// without the static destructors, as at the end of a run (see shutDown()).
int refuseToStart() {
  foundation::log::flush();
  std::fflush(stdout);
  std::fflush(stderr);
  checkLeaks();
  std::_Exit(2);
}

// Set when the person closes the window (or quits with its keys).
bool windowCloseAsked = false;

// The end of the program, in order: the application first (its delegate saves the template store
// and closes the local store) and its screens, which may still report as they go; then the hooks
// come out and the application object ends its services, last made first (the analytics socket's
// thread with its service); then what is kept on disk is written, then the log and the console are
// flushed.
//
// The network thread and the log's writer thread belong to the platform, which lives for the whole
// process, so they are still parked (or finishing a late reply) when main returns. Returning would
// run the static destructors while those threads may still use what they destroy (a socket handler
// meeting a destroyed error category, a completion meeting a destroyed cache), which the sanitizers
// report as a failure: the occasional exit status 1 after "quit" on a loaded machine. Everything
// that must reach the disk has been written here, so the process ends without running them; the
// leak check the end of the process would run is run here instead. False when a screen outlived
// its application object.
bool shutDown(std::unique_ptr<AppServices>& services) {
  // A quit before libcurl's loading has begun gives it up: nothing uses it now, and loading it
  // would compete with the end for the processor and the memory map.
  net::stopCurlLoading();
  // The delegate saves first, while the window is still there: a save that fails even now is said
  // where the person looks, and the window waits until they have read it (its button, or closing
  // the window once more); the terminal hears it too.
  ui::Application::sharedApplication().terminate();
  if (auto* delegate = AppDelegate::current(); delegate && !delegate->quitNotice().empty()) {
    std::fprintf(stderr, "tvapp: %s\n", delegate->quitNotice().c_str());
    // Ended by a signal (a logout, a closed terminal), nobody may be there to close it.
    if (window::isWindowOpen() && shell::EndSignals::received() == 0) {
      windowCloseAsked = false;
      constexpr double kLongestWait = 3600;
      foundation::RunLoop::main().runUntil([] { return windowCloseAsked || ui::AlertView::visibleAlerts().empty(); },
                                           kLongestWait);
    }
  }
  window::closeWindow();
  ui::Application::sharedApplication().closeScreens();
  // Nothing more is heard; a sound file gets its final size.
  media::AudioOutput::shared().close();
  // Usage records still queued get a short, bounded chance to reach the log server.
  constexpr double kAnalyticsFlushSeconds = 1.0;
  StatisticsService::sharedInstance().flushForExit(kAnalyticsFlushSeconds);
  // Requests still running answer once with the cancel error while the services can take it, and
  // changed cookies are written.
  net::HttpClient::shared().shutdown();
  services->endHooks();
  // Screens end with their application object: one still alive here is held by something that
  // would run it after the services it uses have gone (a timer, a task, a reply). The sanitized
  // build, which the tests run, says so on the terminal too, and fails as it does on a leak.
  const auto live = ui::liveScreens();
  if (!live.empty()) {
    const std::string held = "screens outlived their application object: " + ui::describeLiveScreens(live);
    foundation::log::error(held);
#ifdef TVAPP_LEAK_CHECK
    std::fprintf(stderr, "tvapp: %s\n", held.c_str());
#endif
  }
  services.reset();
  foundation::UserDefaults::standard().synchronize();
  foundation::log::flush();
  std::cout.flush();
  // Only the output streams: a shell reader still waiting for a line holds standard input's lock.
  std::fflush(stdout);
  std::fflush(stderr);
  checkLeaks();
  return live.empty();
}

// What the command line asks for.
struct Options {
  std::optional<std::string> edition, home, script, screenshots, audioOut;
  bool wantWindow = false;
  bool logToStandardError = false;
  double scale = window::WindowOptions().scale;
  media::BackendKind mediaBackend = media::BackendKind::FFmpeg;
  media::CaptureBackend captureBackend = media::CaptureBackend::Devices;
  std::vector<std::string> cameraInputs;
  std::map<std::string, std::string> addresses;  // Info key → address
};

// Reads the options (the environment's addresses first, the flags over them); an exit status when
// the program ends here (--help, or an option it cannot take).
std::optional<int> readOptions(int argc, char** argv, Options& o) {
  for (const auto& given : kOverrides)
    if (const char* value = std::getenv(given.environment); value && *value) o.addresses[given.infoKey] = value;

  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      usage();
      return 0;
    }
    if (arg == "--window") {
      o.wantWindow = true;
      continue;
    }
    if (arg == "--log-stderr") {
      o.logToStandardError = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "tvapp: unknown or incomplete option %s\n", arg.c_str());
      usage();
      return 2;
    }
    std::string value = argv[++i];
    bool known = true;
    if (arg == "--edition")
      o.edition = value;
    else if (arg == "--home")
      o.home = value;
    else if (arg == "--script")
      o.script = value;
    else if (arg == "--screenshots")
      o.screenshots = value;
    else if (arg == "--audio-out")
      o.audioOut = value;
    else if (arg == "--scale") {
      o.scale = foundation::doubleValue(value);
      if (!(o.scale >= 0.25 && o.scale <= 8)) {
        std::fprintf(stderr, "tvapp: the scale must be a number from 0.25 to 8, not %s\n", value.c_str());
        return 2;
      }
    } else if (arg == "--media") {
      auto kind = media::backendNamed(value);
      if (!kind) {
        std::fprintf(stderr, "tvapp: no media back end named %s (clock or ffmpeg)\n", value.c_str());
        return 2;
      }
      o.mediaBackend = *kind;
    } else if (arg == "--capture") {
      auto kind = media::captureBackendNamed(value);
      if (!kind) {
        std::fprintf(stderr, "tvapp: no capture back end named %s (devices or stand-in)\n", value.c_str());
        return 2;
      }
      o.captureBackend = *kind;
    } else if (arg == "--camera-input") {
      o.cameraInputs.push_back(value);
    } else {
      known = false;
      for (const auto& given : kOverrides)
        if (arg == given.flag) {
          o.addresses[given.infoKey] = value;
          known = true;
        }
    }
    if (!known) {
      std::fprintf(stderr, "tvapp: unknown option %s\n", arg.c_str());
      usage();
      return 2;
    }
  }
  return std::nullopt;
}

// The file in the home whose lock says a program is using it.
constexpr const char* kHomeLockFile = ".tvapp.lock";

// The home folder.
void chooseHome(const Options& o) {
  if (!o.home) return;
  foundation::paths::setHome(*o.home);
  foundation::UserDefaults::reloadStandard();
}

// The log: to a file, so the terminal shows the shell alone; once, where it is.
void startLog(const Options& o) {
  if (o.logToStandardError) {
    foundation::log::keepToStandardError();
    return;
  }
  foundation::log::addRollingFile(foundation::paths::join(foundation::paths::home(), "Library/Logs"));
  if (foundation::log::hasRollingFile()) {
    foundation::log::setConsoleShown(false);
    std::fprintf(stderr, "tvapp: the log goes to %s (--log-stderr shows it here)\n",
                 foundation::log::rollingFilePath().c_str());
    return;
  }
  // A home that cannot take the log (read-only, full) is said once; the log does not fall back to
  // the terminal, where it would bury the shell's own lines.
  foundation::log::sayCannotWrite(foundation::log::rollingFileProblem());
  foundation::log::setConsoleShown(false);
}

// The home is held while the program runs (a lock on a file in it, which the system lets go when
// the process ends, however it ends): two programs on one home would both write its settings,
// keychain and store. False, said on standard error, when another program holds it.
bool holdHome() {
  const std::string home = foundation::paths::home();
  foundation::paths::createDirectories(home);
  const std::string lockPath = foundation::paths::join(home, kHomeLockFile);
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // A home where the lock cannot even be made (read-only) is used as it is; its store says so.
  if (fd < 0) return true;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    // Kept open for the whole run: closing it would let the lock go.
    // The id is written over the last holder's and the file is then cut to it. Emptying the file
    // first freed its block on disk, and a file system that discards freed blocks (this machine's
    // does) held every start for that, often some milliseconds.
    const std::string pid = std::to_string(::getpid()) + "\n";
    const bool named = ::pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size()) &&
                       ::ftruncate(fd, static_cast<off_t>(pid.size())) == 0;
    (void)named;  // the id only names the holder in the next program's sentence
    return true;
  }
  char held[32] = {};
  const ssize_t got = ::pread(fd, held, sizeof held - 1, 0);
  ::close(fd);
  std::string holder = got > 0 ? foundation::trim(std::string(held, static_cast<size_t>(got))) : std::string();
  const std::string process = holder.empty() ? std::string() : "（进程 " + holder + "）";
  std::fprintf(stderr,
               "tvapp: 主目录 %s 正被另一个 tvapp%s使用，两个程序不能同时使用一个主目录；"
               "请先结束那个程序，或用 --home 指定另一个目录\n",
               home.c_str(), process.c_str());
  return false;
}

// The edition and the addresses given for it, before anything reads its settings: the
// configuration, the version check and the store lookup then use the given addresses. False when
// there is no such edition.
bool selectEdition(Options& o) {
  if (o.edition && !foundation::Bundle::selectEdition(*o.edition)) {
    std::fprintf(stderr, "tvapp: no edition named %s\n", o.edition->c_str());
    return false;
  }
  Json info = foundation::Bundle::main().infoDictionary();
  followConfigurationHost(info, o.addresses);
  for (const auto& [key, address] : o.addresses) info[key] = address;
  foundation::Bundle::main().setInfoDictionary(info);
  for (const auto& [key, address] : o.addresses) ConfigService::sharedInstance().setValue(key, address);
  // The network is there when the hosts the edition talks to can be reached: a local station needs
  // loopback only.
  std::vector<std::string> hosts;
  for (const auto& [key, value] : info.items())
    if (value.is_string() && (value.get_ref<const std::string&>().starts_with("http://") ||
                              value.get_ref<const std::string&>().starts_with("https://")))
      hosts.push_back(value.get<std::string>());
  net::Reachability::shared().setHostsInUse(hosts);
  return true;
}

// What is heard goes to the sound device (opened when the first sound plays) or to the file. False
// when the file cannot be written.
bool chooseMedia(const Options& o) {
  if (o.audioOut) {
    if (auto used = media::AudioOutput::shared().useFile(*o.audioOut); !used) {
      std::fprintf(stderr, "tvapp: %s\n", used.error().c_str());
      return false;
    }
  } else {
    media::AudioOutput::shared().useSystem();
  }
  return true;
}

// Every service, hook and reporter, then the application's launch: its first screen and its first
// requests (which go out once libcurl is loaded, on the network thread).
void launchApplication(const Options& o, AppServices& services) {
  foundation::RunLoop::main();  // the application's loop, on the system clock
  AppComposition::install(services, o.mediaBackend);
  media::setCaptureBackend(o.captureBackend);
  media::setCameraInputs(o.cameraInputs);
  auto& application = ui::Application::sharedApplication();
  application.setDelegate(std::make_shared<AppDelegate>());
  application.launch(nullptr);
}

std::unique_ptr<shell::Shell> makeShell(const Options& o) {
  shell::Hooks hooks;
  hooks.screenshot = [](const std::string& path) { return render::renderApplicationToPngOnDemand(path); };
  hooks.bridgeAddress = &WebController::bridgeAddress;
  hooks.open = &OpenableScreens::open;
  auto shell = std::make_unique<shell::Shell>(std::cout, hooks);
  if (o.screenshots) {
    foundation::paths::createDirectories(*o.screenshots);
    shell->setScreenshotDirectory(*o.screenshots);
  }
  // A person typing at a terminal sees where the next command goes.
  if (!o.script && ::isatty(STDIN_FILENO)) {
    shell->setPrompt("tvapp> ");
    shell->setTerminal(STDIN_FILENO);
  }
  return shell;
}

// The desktop window, when asked for; the shell goes on without one that cannot open.
void openWindow(const Options& o, shell::Shell& shell) {
  if (!o.wantWindow) return;
  window::WindowOptions options;
  options.scale = o.scale;
  // The desktop shows the window as the phone shows the application: by the edition's name and icon.
  options.title = foundation::jsonString(foundation::Bundle::main().infoDictionary(), "CFBundleDisplayName", "tvapp");
  options.icon = EditionImages::getCurrentBundleImage(kWindowIconName);
  options.placeFile = foundation::paths::join(foundation::paths::preferences(), "window.json");
  auto onClose = [&shell] {
    windowCloseAsked = true;
    shell.requestQuit();
  };
  if (auto opened = window::openWindow(options, onClose); !opened) {
    std::fprintf(stderr, "tvapp: %s; the shell goes on without a window\n", opened.error().c_str());
    return;
  }
  // Standard input still takes commands; its end leaves the window open until it is closed.
  if (!o.script) shell.setQuitAtEndOfInput(false);
  std::fprintf(stderr,
               "tvapp: the window is open: click, drag, hold and wheel as a finger; Escape, Alt+Left or "
               "the mouse's back button (back), Alt+Right or its forward button (a page forward), F5 (shake), "
               "F6 (background and back); close it to quit\n");
}

}  // namespace

int main(int argc, char** argv) {
  // Screens register the first time one is asked for (the help's list of them too). The table of
  // interface files is the process's: it names code the program is built with, the same for every
  // application object, and the help needs it before there is one.
  ui::Nib::setRegistrations(&registerInterfaceFiles);
  Options options;
  if (auto status = readOptions(argc, argv, options)) {
    // The help and a refused option end here: nothing was started that a static destructor must
    // end, and tearing down what the help's list of screens built took --help some 3 % of its time.
    std::fflush(stdout);
    std::fflush(stderr);
    checkLeaks();
    std::_Exit(*status);
  }
  // The terminal shows the program's own lines: what the processes it starts write to their
  // standard error (the web engine's) goes to the log instead, once they are started.
  foundation::log::keepTerminalApart();
  chooseHome(options);
  if (!holdHome()) {
    std::fflush(stderr);
    checkLeaks();
    std::_Exit(1);
  }
  startLog(options);
  // libcurl and its thirty libraries load on a worker once the first screen is shown: nothing on
  // the way to it waits for them (the client queues the launch's first requests until they are
  // loaded), and the loader's relocations, most of a start's work, do not take the processor from
  // it. Only past the options: a thread still loading while main returns meets the static
  // destructors (a hang at exit was seen), and every later refusal ends the process without them
  // (refuseToStart()).
  net::holdCurlLoading();
  // The application object: every service of the application is made in it on first use, and
  // ends with it (see shutDown()) in the reverse of the order AppServices lists them.
  auto services = std::make_unique<AppServices>();
  // Made first, so it ends last: services and screens remove their observations when they end.
  foundation::NotificationCenter::defaultCenter();
  if (!selectEdition(options)) return refuseToStart();
  // Read over its descriptor, which the shell waits on beside its end: a script from a pipe
  // (`--script <(…)`) still open when the program ends does not hold the end up.
  std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> scriptBuffer;
  std::istream scriptFile(nullptr);
  if (options.script) {
    const int fd = ::open(options.script->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::fprintf(stderr, "tvapp: cannot read the script %s\n", options.script->c_str());
      return refuseToStart();
    }
    scriptBuffer = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, std::ios::in);
    scriptFile.rdbuf(scriptBuffer.get());
  }
  if (!chooseMedia(options)) return refuseToStart();

  launchApplication(options, *services);
  auto shell = makeShell(options);
  openWindow(options, *shell);
  shell->printScreen();
  // The loading begins a frame's time after the first screen is shown, so that the window's first
  // frame and what the person typed ahead are not queued behind it: the loader's thirty libraries
  // take some 16 ms of a processor, and on a machine of two a thread it shares one with waited up
  // to 2 ms for it. The launch's first requests leave that much later, beside a loading that takes
  // longer and a network's answer. A quit before then loads nothing (see shutDown()).
  constexpr double kLoadingAfterFirstScreen = 1.0 / 60;
  foundation::RunLoop::main().performAfter(
      kLoadingAfterFirstScreen, [] { net::releaseCurlLoading(); }, foundation::RunLoopMode::Common);
  const int result = options.script ? shell->run(scriptFile, true) : shell->run(std::cin, false);

  const bool screensEnded = shutDown(services);
  // No static destructor runs after this: see shutDown().
  std::_Exit(result != 0 || screensEnded ? result : kScreensOutlivedStatus);
}

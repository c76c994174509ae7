// tvapp: the application in the simulator shell. The launch sequence runs against the configured
// hosts (the local station by default); the shell prints the screen on top and takes commands from
// a script or from standard input.
#include "lib/DataCenter/ConfigService.h"
#include "program/AppComposition.h"
#include "program/AppDelegate.h"
#include "service/StatisticsService.h"
#include "view/common/OpenableScreens.h"
#include "view/common/WebController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/Player.h"
#include "platform/net/CurlLibrary.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"
#include "platform/render/RenderLibrary.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/window/WindowLibrary.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

void usage() {
  std::puts(
      "usage: tvapp [--edition NAME] [--home DIR] [--config-host URL] [--maker-host URL]\n"
      "             [--store-lookup URL] [--script FILE] [--screenshots DIR] [--media clock|ffmpeg]\n"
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
      "  --window        show the screen in a desktop window: the mouse is a finger (click, drag,\n"
      "                  hold, wheel), typed text goes into the field being edited, Return returns,\n"
      "                  Escape or Alt+Left goes back, F5 shakes the device, F6 sends the application\n"
      "                  to the background and back; closing the window quits\n"
      "  --scale         pixels per screen point of the window's picture (default 2)\n"
      "  --audio-out     write what would be heard to a WAV file instead of the sound device\n"
      "  --log-stderr    write the log to standard error (by default it goes to a file in the home\n"
      "                  folder, Library/Logs, whose path is printed at start)\n"
      "Without --script the shell reads commands from standard input (in a window too).\n"
      "Screens that nothing in the application opens, for the shell's open NAME [JSON]:");
  for (const auto& [name, inputs] : OpenableScreens::list())
    std::printf("  open %s %s\n", name.c_str(), inputs.c_str());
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

// A start refused after the log has begun: what was logged is written, and the process ends
// without the static destructors, as at the end of a run (see shutDown()).
int refuseToStart() {
  foundation::log::flush();
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(2);
}

// The end of the program, in order: the application first (its delegate saves the template store
// and closes the local store), then the hooks come out so nothing reaches a service any more, then
// what is kept on disk is written, then the log and the console are flushed.
//
// The network thread, the analytics socket's thread and the log's writer thread belong to services
// that live for the whole process, so they are still parked (or finishing a late reply) when main
// returns. Returning would run the static destructors while those threads may still use what they
// destroy (a socket handler meeting a destroyed error category, a completion meeting a destroyed
// cache), which the sanitizers report as a failure: the occasional exit status 1 after "quit" on a
// loaded machine. Everything that must reach the disk has been written here, so the process ends
// without running them.
void shutDown() {
  window::closeWindow();
  ui::Application::sharedApplication().terminate();
  // Nothing more is heard; a sound file gets its final size.
  media::AudioOutput::shared().close();
  // Usage records still queued get a short, bounded chance to reach the log server.
  constexpr double kAnalyticsFlushSeconds = 1.0;
  StatisticsService::sharedInstance().flushForExit(kAnalyticsFlushSeconds);
  // Requests still running answer once with the cancel error while the services can take it, and
  // changed cookies are written.
  net::HttpClient::shared().shutdown();
  AppComposition::uninstall();
  foundation::UserDefaults::standard().synchronize();
  foundation::log::flush();
  std::cout.flush();
  // Only the output streams: a shell reader still waiting for a line holds standard input's lock.
  std::fflush(stdout);
  std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> edition, home, script, screenshots, audioOut;
  bool wantWindow = false;
  bool logToStandardError = false;
  double scale = window::WindowOptions().scale;
  media::BackendKind mediaBackend = media::BackendKind::FFmpeg;
  std::map<std::string, std::string> addresses;  // Info key → address
  for (const auto& o : kOverrides)
    if (const char* value = std::getenv(o.environment); value && *value) addresses[o.infoKey] = value;

  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      usage();
      return 0;
    }
    if (arg == "--window") {
      wantWindow = true;
      continue;
    }
    if (arg == "--log-stderr") {
      logToStandardError = true;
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
      edition = value;
    else if (arg == "--home")
      home = value;
    else if (arg == "--script")
      script = value;
    else if (arg == "--screenshots")
      screenshots = value;
    else if (arg == "--audio-out")
      audioOut = value;
    else if (arg == "--scale") {
      scale = foundation::doubleValue(value);
      if (!(scale >= 0.25 && scale <= 8)) {
        std::fprintf(stderr, "tvapp: the scale must be a number from 0.25 to 8, not %s\n", value.c_str());
        return 2;
      }
    } else if (arg == "--media") {
      auto kind = media::backendNamed(value);
      if (!kind) {
        std::fprintf(stderr, "tvapp: no media back end named %s (clock or ffmpeg)\n", value.c_str());
        return 2;
      }
      mediaBackend = *kind;
    } else {
      known = false;
      for (const auto& o : kOverrides)
        if (arg == o.flag) {
          addresses[o.infoKey] = value;
          known = true;
        }
    }
    if (!known) {
      std::fprintf(stderr, "tvapp: unknown option %s\n", arg.c_str());
      usage();
      return 2;
    }
  }

  if (home) {
    foundation::paths::setHome(*home);
    foundation::UserDefaults::reloadStandard();
  }
  // The log (requests, replies, the sockets' chatter) goes to a file, so the terminal shows the
  // shell alone; once, where it is.
  if (!logToStandardError) {
    foundation::log::addRollingFile(foundation::paths::join(foundation::paths::home(), "Library/Logs"));
    if (foundation::log::hasRollingFile()) {
      foundation::log::setConsoleShown(false);
      std::fprintf(stderr, "tvapp: the log goes to %s (--log-stderr shows it here)\n",
                   foundation::log::rollingFilePath().c_str());
    }
  }
  // libcurl and its thirty libraries load on a worker from here on, while the settings, the local
  // store and the first screen are made: the launch's first request waits for them, and with the
  // loading begun only then, the first screen waited for all of it. After the log's thread is
  // started: while a library loads, a new thread waits for the loader. Only past the options: a
  // thread still loading while main returns meets the static destructors (a hang at exit was seen),
  // and every later refusal ends the process without them (refuseToStart()).
  net::preloadCurl();
  if (edition && !foundation::Bundle::selectEdition(*edition)) {
    std::fprintf(stderr, "tvapp: no edition named %s\n", edition->c_str());
    return refuseToStart();
  }
  // Before anything reads the edition's settings: the configuration, the version check and the
  // store lookup then use the given addresses.
  Json info = foundation::Bundle::main().infoDictionary();
  followConfigurationHost(info, addresses);
  for (const auto& [key, address] : addresses) info[key] = address;
  foundation::Bundle::main().setInfoDictionary(info);
  for (const auto& [key, address] : addresses) ConfigService::sharedInstance().setValue(key, address);
  // The network is there when the hosts the edition talks to can be reached: a local station needs
  // loopback only.
  std::vector<std::string> hosts;
  for (const auto& [key, value] : info.items())
    if (value.is_string() && (value.get_ref<const std::string&>().starts_with("http://") ||
                              value.get_ref<const std::string&>().starts_with("https://")))
      hosts.push_back(value.get<std::string>());
  net::Reachability::shared().setHostsInUse(hosts);

  std::ifstream scriptFile;
  if (script) {
    scriptFile.open(*script);
    if (!scriptFile) {
      std::fprintf(stderr, "tvapp: cannot read the script %s\n", script->c_str());
      return refuseToStart();
    }
  }

  // What is heard goes to the sound device (opened when the first sound plays) or to the file.
  if (audioOut) {
    if (auto problem = media::AudioOutput::shared().useFile(*audioOut)) {
      std::fprintf(stderr, "tvapp: %s\n", problem->c_str());
      return refuseToStart();
    }
  } else {
    media::AudioOutput::shared().useSystem();
  }
  media::setBackend(mediaBackend);

  foundation::RunLoop::main();  // the application's loop, on the system clock
  AppComposition::install();
  auto& application = ui::Application::sharedApplication();
  application.setDelegate(std::make_shared<AppDelegate>());
  application.launch(nullptr);

  shell::Hooks hooks;
  hooks.screenshot = [](const std::string& path) { return render::renderApplicationToPngOnDemand(path); };
  hooks.bridgeAddress = &WebController::bridgeAddress;
  hooks.open = &OpenableScreens::open;
  shell::Shell shell(std::cout, hooks);
  if (screenshots) {
    foundation::paths::createDirectories(*screenshots);
    shell.setScreenshotDirectory(*screenshots);
  }
  if (wantWindow) {
    window::WindowOptions options;
    options.scale = scale;
    // The desktop shows the window as the phone shows the application: by the edition's name and icon.
    options.title = foundation::jsonString(foundation::Bundle::main().infoDictionary(), "CFBundleDisplayName", "tvapp");
    options.icon = ConfigService::sharedInstance().getCurrentBundleImage(kWindowIconName);
    options.placeFile = foundation::paths::join(foundation::paths::preferences(), "window.json");
    if (auto problem = window::openWindow(options, [&shell] { shell.requestQuit(); })) {
      std::fprintf(stderr, "tvapp: %s; the shell goes on without a window\n", problem->c_str());
    } else {
      // Standard input still takes commands; its end leaves the window open until it is closed.
      if (!script) shell.setQuitAtEndOfInput(false);
      std::fprintf(stderr,
                   "tvapp: the window is open: click, drag, hold and wheel as a finger; Return, Escape or "
                   "Alt+Left (back), F5 (shake), F6 (background and back); close it to quit\n");
    }
  }
  // A person typing at a terminal sees where the next command goes.
  if (!script && ::isatty(STDIN_FILENO)) shell.setPrompt("tvapp> ");
  shell.printScreen();
  const int result = script ? shell.run(scriptFile, true) : shell.run(std::cin, false);

  shutDown();
  // No static destructor runs after this: see shutDown().
  std::_Exit(result);
}

// Part of the platform library (not of the engine library it loads).
#include "platform/webengine/WebEngineLibrary.h"

#include "platform/foundation/LibraryLoader.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/CookieJar.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace webengine {

namespace {

constexpr const char* kLibraryName = "libtvapp_web.so";
using StartEntry = Engine* (*)(const EngineOptions*, std::string*);

std::atomic<bool> g_enabled{false};
Engine* g_engine = nullptr;
bool g_tried = false;

// The engine's thread, its web processes and its display end before the program's run loop goes.
void endEngine() {
  if (!g_engine) return;
  g_engine->shutdown();
}

// Where the engine keeps its cookies and caches (the cookies in cookies.sqlite there).
std::string dataFolder() { return foundation::paths::caches() + "/WebKit"; }

// The pages' sessions are in the engine's cookies: only the owner reads its folder and its cookie
// file. The file is made before the engine opens it, since SQLite keeps a file's mode and gives its
// journals the same.
void protectDataFolder(const std::string& folder) {
  if (!foundation::paths::createDirectories(folder)) return;
  ::chmod(folder.c_str(), 0700);
  const std::string cookies = folder + "/cookies.sqlite";
  const int fd = ::open(cookies.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
  ::chmod(cookies.c_str(), 0600);
}

}  // namespace

void setEnabled(bool enabled) {
  g_enabled = enabled;
  // Signing out drops every cookie of the process, the pages' with the request layer's: the
  // engine's when it runs, else the file it starts from.
  static bool clearing = false;
  if (!enabled || clearing) return;
  clearing = true;
  net::CookieJar::shared().addClearListener([] {
    if (g_engine)
      g_engine->clearCookies();
    else
      foundation::paths::removePath(dataFolder() + "/cookies.sqlite");
  });
}
bool isEnabled() { return g_enabled; }

Engine* shared() {
  if (!g_enabled) return nullptr;
  if (g_tried) return g_engine;
  g_tried = true;
  std::string error;
  auto start =
      reinterpret_cast<StartEntry>(foundation::loadLibrarySymbol(kLibraryName, "tvapp_web_engine_start", error));
  if (!start) {
    foundation::log::error("the web engine cannot be loaded; pages are read without it: " + error);
    return nullptr;
  }
  // The main loop of the moment (a test installs one of its own for each case); what comes while
  // none is installed is dropped, as the view it was for has gone with its loop.
  foundation::RunLoop::main();
  EngineOptions options;
  options.post = [](std::function<void()> task) { foundation::RunLoop::postToMain(std::move(task)); };
  options.log = [](bool failure, const std::string& line) {
    if (failure)
      foundation::log::error(line);
    else
      foundation::log::info(line);
  };
  options.dataFolder = dataFolder();
  protectDataFolder(options.dataFolder);
  g_engine = start(&options, &error);
  if (!g_engine) {
    foundation::log::error("the web engine cannot be started; pages are read without it: " + error);
    return nullptr;
  }
  std::atexit(endEngine);
  foundation::log::info("the web engine is started");
  return g_engine;
}

}  // namespace webengine

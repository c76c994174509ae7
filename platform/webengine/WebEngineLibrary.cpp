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
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace webengine {

namespace {

constexpr const char* kLibraryName = "libtvapp_web.so";
using StartEntry = foundation::Result<Engine*> (*)(const EngineOptions*);

bool isSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// DISPLAY as the engine's web processes inherit it when the program has no display: the engine
// starts a private one and names it here, and again after that display ended. setenv while other
// threads may read the environment is undefined, so the entry is put in once, empty, while the
// program is still one thread, and its value is written in place, its first character last: a
// reader sees an empty DISPLAY (no display, as the window treats it) or a name. The web processes
// are started by the engine's own thread, which writes it; the window reads it only at start,
// before any engine. Room for ":" and a display number of any size.
char g_displayEntry[32] = "DISPLAY=";
constexpr size_t kDisplayValueAt = sizeof "DISPLAY=" - 1;

// Whether a session bus is there to be reached without starting one: named, or at the place both
// D-Bus libraries look when none is named.
bool sessionBusThere() {
  if (isSet("DBUS_SESSION_BUS_ADDRESS")) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat bus {};
  return runtime && *runtime && ::stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode);
}

// The engine reads these from the environment when it starts; the environment is set here, while
// the program is still one thread (static initialisation). The pages are drawn in software on
// every machine, a server's and the tests' alike; a value the person set is kept.
//
// The engine's GTK draws off the screen: a screen reader finds nothing there (the window the person
// sees is the program's own), so it starts without GTK's accessibility bridge. That bridge, and any
// library that asks for the session bus (the engine's own processes too), would otherwise have
// libdbus or GIO fork a child to start a bus where none runs (dbus-launch --autolaunch); forked
// from a program of several threads, such a child was seen waiting for ever on a lock another
// thread held (the sanitizer's allocator's), outliving the program. The program asks no session
// bus for anything: without one, the address named here starts none.
const bool kEnvironmentSet = [] {
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
  if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) putenv(g_displayEntry);
  setenv("NO_AT_BRIDGE", "1", 1);
  setenv("GTK_A11Y", "none", 1);
  if (!sessionBusThere()) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  return true;
}();

// On the engine's thread.
bool nameDisplay(const std::string& name) {
  char* value = g_displayEntry + kDisplayValueAt;
  if (std::getenv("DISPLAY") != value || name.empty() || name.size() >= sizeof g_displayEntry - kDisplayValueAt)
    return false;
  std::atomic_ref<char>(value[0]).store('\0', std::memory_order_release);
  for (size_t i = 1; i <= name.size(); ++i)
    std::atomic_ref<char>(value[i]).store(i < name.size() ? name[i] : '\0', std::memory_order_relaxed);
  std::atomic_ref<char>(value[0]).store(name[0], std::memory_order_release);
  return true;
}

enum class Phase { NotStarted, Starting, Started, Failed };

// The one engine of the program and its start, shared by the main thread and the thread that
// starts the engine.
struct EngineHost {
  std::atomic<bool> enabled{false};
  std::mutex mutex;
  std::condition_variable changed;
  Phase phase = Phase::NotStarted;
  Engine* engine = nullptr;
  std::thread starter;
  // What waits for the start, run on the main loop once it is over.
  std::vector<std::function<void(Engine*)>> waiting;
};

EngineHost& host() {
  // Lives for the process: the engine ends at exit, after every object that may still ask for it.
  static EngineHost* theHost = new EngineHost;
  return *theHost;
}

// The engine's thread, its web processes and its display end before the program's run loop goes.
void endEngine() {
  EngineHost& h = host();
  if (h.starter.joinable()) h.starter.join();
  if (h.engine) h.engine->shutdown();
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

void post(std::function<void()> task) { foundation::RunLoop::postToMain(std::move(task)); }

// On the starter's thread: loads the library and starts the engine (its own thread, and a display).
Engine* load(EngineOptions options) {
  protectDataFolder(options.dataFolder);
  // The engine's web and network processes inherit the program's standard error and write the
  // engine's own English there (a cookie store it cannot write): it goes to the log.
  foundation::log::logChildrenStandardError("web engine process: ");
  auto loaded = foundation::loadLibrarySymbol(kLibraryName, "tvapp_web_engine_start");
  if (!loaded) {
    foundation::log::error("the web engine cannot be loaded; pages are read without it: " + loaded.error());
    return nullptr;
  }
  auto engine = reinterpret_cast<StartEntry>(*loaded)(&options);
  if (!engine) {
    foundation::log::error("the web engine cannot be started; pages are read without it: " + engine.error());
    return nullptr;
  }
  foundation::log::info("the web engine is started");
  return *engine;
}

// Begins the start unless it has begun; the caller holds the lock.
void beginStart() {
  EngineHost& h = host();
  if (h.phase != Phase::NotStarted) return;
  h.phase = Phase::Starting;
  (void)kEnvironmentSet;
  // The main loop of the moment (a test installs one of its own for each case); what comes while
  // none is installed is dropped, as the view it was for has gone with its loop.
  foundation::RunLoop::main();
  EngineOptions options;
  options.post = post;
  options.log = [](bool failure, const std::string& line) {
    if (failure)
      foundation::log::error(line);
    else
      foundation::log::info(line);
  };
  options.dataFolder = dataFolder();
  options.nameDisplay = nameDisplay;
  std::atexit(endEngine);
  h.starter = std::thread([options = std::move(options), &h] {
    Engine* engine = load(options);
    std::vector<std::function<void(Engine*)>> waiting;
    {
      std::lock_guard lock(h.mutex);
      h.engine = engine;
      h.phase = engine ? Phase::Started : Phase::Failed;
      waiting.swap(h.waiting);
      h.changed.notify_all();
    }
    for (auto& done : waiting) post([done = std::move(done), engine] { done(engine); });
  });
}

}  // namespace

void setEnabled(bool enabled) {
  host().enabled = enabled;
  // Signing out drops every cookie of the process, the pages' with the request layer's: the
  // engine's when it runs, else the file it starts from.
  static bool clearing = false;
  if (!enabled || clearing) return;
  clearing = true;
  net::CookieJar::shared().addClearListener([] {
    if (Engine* engine = started())
      engine->clearCookies();
    else
      foundation::paths::removePath(dataFolder() + "/cookies.sqlite");
  });
}
bool isEnabled() { return host().enabled; }

Engine* started() {
  EngineHost& h = host();
  std::lock_guard lock(h.mutex);
  return h.phase == Phase::Started ? h.engine : nullptr;
}

void startInBackground(std::function<void(Engine*)> done) {
  EngineHost& h = host();
  std::lock_guard lock(h.mutex);
  if (!h.enabled || h.phase == Phase::Started || h.phase == Phase::Failed) {
    Engine* engine = h.enabled ? h.engine : nullptr;
    post([done = std::move(done), engine] { done(engine); });
    return;
  }
  h.waiting.push_back(std::move(done));
  beginStart();
}

Engine* shared() {
  EngineHost& h = host();
  if (!h.enabled) return nullptr;
  std::unique_lock lock(h.mutex);
  beginStart();
  h.changed.wait(lock, [&h] { return h.phase == Phase::Started || h.phase == Phase::Failed; });
  return h.engine;
}

}  // namespace webengine

#pragma once

// The web engine on WebKitGTK (WebKitEngine.cpp), as its pages (EnginePage.h) see it.

#include "platform/webengine/EnginePage.h"
#include "platform/webengine/PrivateDisplay.h"
#include "platform/webengine/WebEngine.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace webengine {

class WebKitEngine : public Engine {
 public:
  explicit WebKitEngine(EngineOptions options) : options_(std::move(options)) {}
  ~WebKitEngine() override { shutdown(); }

  foundation::Result<void> start();
  std::unique_ptr<Page> createPage(std::weak_ptr<PageListener> listener, const PageOptions& options) override;
  void clearCookies() override;
  void shutdown() override;

  // Runs `task` on the engine's thread, always on a later turn of its loop: never in the caller
  // (which g_main_context_invoke does where it can take the context), and never once the engine's
  // thread has ended.
  void invoke(std::function<void()> task);
  void post(std::function<void()> task) { options_.post(std::move(task)); }
  void log(bool error, const std::string& line) {
    if (options_.log) options_.log(error, line);
  }
  GdkDevice* pointerDevice() const { return pointer_; }
  GdkDevice* keyboardDevice() const { return keyboard_; }
  WebKitWebContext* context() const { return context_; }
  WebKitWebContext* outsideContext() const { return outsideContext_; }
  // Whether the engine moves a main frame's step to another site to a web process of its own.
  bool swapsProcesses() const { return swapsProcesses_; }
  // A view was made: a page its process starts under its number is never a step's.
  void viewMade(WebKitWebView* view) { viewPages_.insert(webkit_web_view_get_page_id(view)); }
  // A display to draw on: the one the engine has, else a new one (a private display where the
  // program has none); false with a log line when none can be had.
  bool ensureDisplay();
  // The view every page's view is related to, so that the pages share one web process.
  WebKitWebView* processAnchor();
  // Keeps a call's data until its answer; the number is what WebKit carries.
  gpointer holdCall(PendingCall call) {
    const uint64_t token = ++lastCall_;
    calls_.emplace(token, std::move(call));
    return reinterpret_cast<gpointer>(static_cast<uintptr_t>(token));
  }
  // The call's data, or nothing where it was let go (or the engine has ended).
  static std::optional<PendingCall> takeCall(gpointer token);
  // Lets go of a page's calls whose answers will not come: a waiting script's caller hears the page
  // has gone.
  void dropCalls(const EnginePage* page);
  // A request of the served scheme: the file of the asking page's folder, or a failure.
  void serve(WebKitURISchemeRequest* request);

 private:
  // The private display's name, or empty where the program has a display of its own.
  foundation::Result<std::string> startDisplay();
  foundation::Result<void> openDisplay(const std::string& name);
  void loseDisplay();
  // The web context every page's view is made in, with its data, caches and served scheme.
  void makeContext();
  void run();

  EngineOptions options_;
  std::thread thread_;
  GMainLoop* loop_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  // Where the pages from elsewhere are made: the same data and cookies, other memory settings.
  WebKitWebContext* outsideContext_ = nullptr;
  // The pages' cookies and caches, shared by both contexts and kept when they are made anew.
  WebKitWebsiteDataManager* data_ = nullptr;
  GdkDisplay* display_ = nullptr;
  // A hidden view that never loads a page of its own: the pages' views are made related to it.
  GtkWidget* anchorWindow_ = nullptr;
  WebKitWebView* anchor_ = nullptr;
  bool gtkReady_ = false;
  GdkDevice* pointer_ = nullptr;
  GdkDevice* keyboard_ = nullptr;
  // The display's server where the engine draws on a private display.
  PrivateDisplay xvfb_;
  // Whether the program had no display of its own, so that the engine draws on one it starts.
  bool privateDisplay_ = false;
  std::vector<std::weak_ptr<EnginePage>> pages_;
  std::unordered_map<uint64_t, PendingCall> calls_;
  uint64_t lastCall_ = 0;
  std::mutex mutex_;
  std::condition_variable ready_;
  bool started_ = false, stopped_ = false;
  std::string startError_;
  bool swapsProcesses_ = false;
  std::set<uint64_t> viewPages_;
  // A web process tells of a page it started (PageProcess.h).
  static gboolean onProcessMessage(WebKitWebContext*, WebKitUserMessage* message, gpointer engine);
};

// The engine whose thread this is: WebKit's answers come on it. It belongs to the thread rather
// than the engine: an answer carries only its call's number, and a page let go off the engine's
// thread, perhaps after its engine, asks whether it is on its engine's thread without touching it.
extern thread_local WebKitEngine* t_engine;

}  // namespace webengine

// The web engine on WebKitGTK: every page is a WebKitWebView in an offscreen window on the engine's
// own thread, which runs GLib's default main context. Nothing here touches the program's objects:
// what a page tells goes back as values through the poster the program gave.
#include "platform/webengine/WebKitEngine.h"

#include "platform/webengine/GLibLog.h"
#include "platform/webengine/PageProcess.h"
#include "platform/webengine/ServedFiles.h"
#include "platform/webengine/XErrorHooks.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>

namespace webengine {

// (WebKitEngine.h)
thread_local WebKitEngine* t_engine = nullptr;

namespace {

// The web processes' extension (ReferrerRule.h), in web-extensions/ beside this library.
constexpr const char* kReferrerGuard = "libtvapp_web_referrer.so";
std::string extensionFolder() {
  Dl_info info{};
  std::string library =
      dladdr(reinterpret_cast<void*>(&extensionFolder), &info) && info.dli_fname ? info.dli_fname : "";
  const size_t slash = library.rfind('/');
  return (slash == std::string::npos ? std::string(".") : library.substr(0, slash)) + "/web-extensions";
}

// The memory (MB) a web process and the network process are allowed: past a third of it the engine
// releases what it can (caches, the script engine's garbage), past half, harder.
constexpr guint kWebProcessMemoryMB = 192;
constexpr guint kNetworkProcessMemoryMB = 64;
// A page from elsewhere that keeps growing past what can be given back is ended at this multiple of
// its limit (our pages' process is never ended for its size: it holds every open article), and its
// size is looked at every second, not the engine's 30, so a page that eats memory is ended while the
// machine still has some.
constexpr double kOutsideKillThreshold = 1.5;
constexpr double kOutsidePollSeconds = 1;

// A task goes to the engine's thread through GLib's main context, under GLib's own locks, which
// ThreadSanitizer does not see (GLib is built without it): unmarked, every task's contents and the
// page it carries would count as written by one thread and read by another at once. Handing a task
// over releases its address, taking it acquires it, as the lock in between does.
void markHandOff(const void* task, bool taking) {
#if defined(__SANITIZE_THREAD__)
  if (taking)
    __tsan_acquire(const_cast<void*>(task));
  else
    __tsan_release(const_cast<void*>(task));
#else
  (void)task;
  (void)taking;
#endif
}

// A task for the engine's thread, carried through GLib.
gboolean runTask(gpointer data) {
  markHandOff(data, true);
  auto* task = static_cast<std::function<void()>*>(data);
  (*task)();
  return G_SOURCE_REMOVE;
}
void freeTask(gpointer data) {
  markHandOff(data, true);
  delete static_cast<std::function<void()>*>(data);
}

}  // namespace

void WebKitEngine::invoke(std::function<void()> task) {
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  auto* carried = new std::function<void()>(std::move(task));
  g_source_set_callback(source, runTask, carried, freeTask);
  // After the source and its callback are made, which GLib frees on the engine's thread.
  markHandOff(carried, false);
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

std::optional<PendingCall> WebKitEngine::takeCall(gpointer token) {
  if (!t_engine) return std::nullopt;
  auto found = t_engine->calls_.find(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(token)));
  if (found == t_engine->calls_.end()) return std::nullopt;
  PendingCall call = std::move(found->second);
  t_engine->calls_.erase(found);
  return call;
}

void WebKitEngine::dropCalls(const EnginePage* page) {
  for (auto it = calls_.begin(); it != calls_.end();) {
    if (it->second.owner != page) {
      ++it;
      continue;
    }
    if (it->second.done) post([done = std::move(it->second.done)] { done(false, "the page has gone"); });
    it = calls_.erase(it);
  }
}

gboolean WebKitEngine::onProcessMessage(WebKitWebContext*, WebKitUserMessage* message, gpointer data) {
  const char* name = webkit_user_message_get_name(message);
  if (!name || std::string_view(name) != kPageProcessMessage) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ti)"))) return TRUE;
  guint64 page = 0;
  gint32 pid = 0;
  g_variant_get(parameters, "(ti)", &page, &pid);
  // A view's own page, or else the page the latest step let go to another process goes to there (a
  // frame's step, which the engine does not tell from the page's, goes to no process of its own,
  // and one let go long ago is no longer waited for).
  std::shared_ptr<EnginePage> stepping;
  const gint64 since = g_get_monotonic_time() - gint64(kStepProcessWaitSeconds) * G_USEC_PER_SEC;
  for (auto& weak : static_cast<WebKitEngine*>(data)->pages_) {
    auto found = weak.lock();
    if (!found) continue;
    if (found->pageId() == page) {
      found->processStarted(pid);
      return TRUE;
    }
    if (found->awaitingProcess() > since && (!stepping || found->awaitingProcess() > stepping->awaitingProcess()))
      stepping = found;
  }
  // A view's that has gone (its word came late) is no step's either.
  if (stepping && !static_cast<WebKitEngine*>(data)->viewPages_.count(page)) stepping->stepStarted(pid);
  return TRUE;
}

void WebKitEngine::serve(WebKitURISchemeRequest* request) {
  for (auto& weak : pages_)
    if (auto page = weak.lock(); page && page->serve(request)) return;
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not served");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

foundation::Result<std::string> WebKitEngine::startDisplay() {
  if (!privateDisplay_) return std::string();
  auto name = xvfb_.start(options_.nameDisplay, [this] { loseDisplay(); });
  if (name) log(false, "web pages are drawn on a private virtual display " + *name);
  return name;
}

void WebKitEngine::loseDisplay() {
  log(true, "the web pages' display " + xvfb_.name() + " has ended; the pages stop, and a reload starts a new display");
  // The engine's own connection stays on it (ensureDisplay), with the clipboards WebKit took there.
  if (display_) settleSelectionsOfEndedDisplay(display_);
  for (auto& weak : pages_)
    if (auto page = weak.lock()) page->displayLost();
  if (anchorWindow_) gtk_widget_destroy(anchorWindow_);
  anchorWindow_ = nullptr;
  anchor_ = nullptr;
  // The contexts go with the pages: a spare process the engine keeps ready for a step to another
  // site saw the display end too, and a page it were given would end at once. The next pages are
  // made in new contexts, with the same data.
  g_object_unref(context_);
  g_object_unref(outsideContext_);
  makeContext();
}

foundation::Result<void> WebKitEngine::openDisplay(const std::string& name) {
  if (!gtkReady_) {
    // The engine's own connection is to the display named here.
    std::string program = "tvapp", option = "--display=" + name;
    char* args[] = {program.data(), option.data(), nullptr};
    char** argv = args;
    int argc = name.empty() ? 1 : 2;
    if (!gtk_init_check(&argc, &argv)) return foundation::Error{"the web engine finds no display"};
    gtkReady_ = true;
    display_ = gdk_display_get_default();
  } else {
    display_ = gdk_display_open(name.empty() ? nullptr : name.c_str());
    if (display_) gdk_display_manager_set_default_display(gdk_display_manager_get(), display_);
  }
  if (!display_) return foundation::Error{"the web engine finds no display"};
  // A focused field's caret stands still in the engine's pictures: a blinking one would make every
  // picture of a page with a field in focus new, and the page would never be at rest. The window
  // blinks it on its own clock (EnginePage::onSnapshot).
  if (GtkSettings* settings = gtk_settings_get_for_screen(gdk_display_get_default_screen(display_)))
    g_object_set(settings, "gtk-cursor-blink", FALSE, nullptr);
  // GDK reads the keyboard's map from the server the first time it is asked for (a key sent, a
  // view given the focus) and aborts the program where the server cannot answer: it is read now,
  // while the display is there, as the engine's connection stays on it after it ends.
  if (GdkKeymap* keymap = gdk_keymap_get_for_display(display_)) {
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(keymap, GDK_KEY_a, &keys, &count)) g_free(keys);
  }
  if (GdkSeat* seat = gdk_display_get_default_seat(display_)) {
    pointer_ = gdk_seat_get_pointer(seat);
    keyboard_ = gdk_seat_get_keyboard(seat);
  }
  // GDK's own handler ends the program at once (_exit) when any X connection breaks: the private
  // display's end ends only the pages. Where the display is the program's own, its end ends the
  // program as before.
  if (privateDisplay_) outliveDisplayEnd(display_);
  return {};
}

bool WebKitEngine::ensureDisplay() {
  if (display_ && (!privateDisplay_ || xvfb_.running())) return true;
  auto started = startDisplay();
  // With a display already (the private one ended), the web processes are given a new one; the
  // engine's own connection stays on the ended one, broken (its offscreen windows are drawn in
  // memory, the pictures by the web processes): WebKit makes its cursors once, on the display that
  // was GDK's default then, and GDK aborts when one is set on a window of another display. WebKit
  // takes its clipboards (the primary selection every selected text goes to, and the one a page
  // copies to) once for the process too, on GDK's default display of that moment: a new default
  // display would not move them. What GTK would wait for from the ended server is settled when it
  // ends (loseDisplay).
  if (started && display_) return true;
  foundation::Result<void> opened = started ? openDisplay(*started) : foundation::Result<void>(started.failure());
  if (opened) return true;
  log(true, "the web pages have no display: " + opened.error());
  return false;
}

WebKitWebView* WebKitEngine::processAnchor() {
  if (anchor_ || !display_) return anchor_;
  anchor_ = newWebView("web-context", context_, nullptr);
  viewMade(anchor_);
  anchorWindow_ = newMemoryWindow();
  gtk_container_add(GTK_CONTAINER(anchorWindow_), GTK_WIDGET(anchor_));
  return anchor_;
}

foundation::Result<void> WebKitEngine::start() {
  thread_ = std::thread([this] { run(); });
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [this] { return started_ || stopped_; });
  if (!started_) {
    foundation::Error failed{startError_};
    lock.unlock();
    if (thread_.joinable()) thread_.join();
    return failed;
  }
  return {};
}

void WebKitEngine::makeContext() {
  const bool first = !data_;
  if (!data_ && !options_.dataFolder.empty()) {
    const std::string base = options_.dataFolder + "/data", cache = options_.dataFolder + "/cache";
    data_ = webkit_website_data_manager_new("base-data-directory", base.c_str(), "base-cache-directory", cache.c_str(),
                                            nullptr);
  } else if (!data_) {
    data_ = webkit_website_data_manager_new_ephemeral();
  }
  WebKitWebsiteDataManager* data = data_;
  // One web process for the application's pages, shared by every view made related to the anchor
  // (a process per page cost a second of processor time and a hundred megabytes each). A main
  // frame's step to another site is taken to a web process of its own before its request is made,
  // its method, body and headers kept: a page of ours that steps to a stranger's site (a script, a
  // link, a form, a redirect) never loads it in our pages' process, and a form sent across arrives
  // whole. Within a site the process is kept. The engine says nothing when the process it moved a
  // step to ends before the step's page commits there (a redirect that names a local file): the
  // web processes tell which page they start (PageProcess.h), and that process is watched.
  auto* contextClass = static_cast<GObjectClass*>(g_type_class_ref(WEBKIT_TYPE_WEB_CONTEXT));
  const bool swaps = g_object_class_find_property(contextClass, "process-swap-on-cross-site-navigation-enabled");
  g_type_class_unref(contextClass);
  // The engine's default limit is the machine's memory, for a desktop browser's tabs; ours are a
  // phone's pages. The network process takes its settings when it starts, so they come first.
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(pressure, kNetworkProcessMemoryMB);
  if (first) webkit_website_data_manager_set_memory_pressure_settings(pressure);
  webkit_memory_pressure_settings_set_memory_limit(pressure, kWebProcessMemoryMB);
  auto newContext = [&] {
    return swaps ? WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                                   "memory-pressure-settings", pressure,
                                                   "process-swap-on-cross-site-navigation-enabled", TRUE, nullptr))
                 : WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                                   "memory-pressure-settings", pressure, nullptr));
  };
  // A context keeps processes its pages left for pages to come, as many as its cache model (one
  // setting for every context, read when a context is made) allows a browser: a document viewer's
  // keeps none, so a page's process ends with its last page. Set before our contexts are made.
  if (first) {
    WebKitWebContext* sizing = webkit_web_context_new_ephemeral();
    webkit_web_context_set_cache_model(sizing, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    g_object_unref(sizing);
  }
  context_ = newContext();
  swapsProcesses_ = swaps;
  // The pages from elsewhere share the data (cookies, caches) but not the memory settings: a
  // context's are its processes'.
  webkit_memory_pressure_settings_set_kill_threshold(pressure, kOutsideKillThreshold);
  webkit_memory_pressure_settings_set_poll_interval(pressure, kOutsidePollSeconds);
  outsideContext_ = newContext();
  webkit_memory_pressure_settings_free(pressure);
  // The pictures of our own pages: each page reads only its own folder's files.
  webkit_web_context_register_uri_scheme(
      context_, kServedScheme,
      [](WebKitURISchemeRequest* request, gpointer engine) { static_cast<WebKitEngine*>(engine)->serve(request); },
      this, nullptr);
  // Every web process loads the extension that holds the Referer to the page's origin on each
  // request to another (redirects included), whatever the page's markup asks.
  const std::string extensions = extensionFolder();
  if (first && access((extensions + "/" + kReferrerGuard).c_str(), R_OK) != 0)
    log(true, "the web pages' extension is missing from " + extensions +
                  "; pages ask for no more than their origin, and the engine takes their word; a step "
                  "whose process ends before its page comes is not seen");
  for (WebKitWebContext* made : {context_, outsideContext_}) {
    webkit_web_context_set_web_extensions_directory(made, extensions.c_str());
    g_signal_connect(made, "user-message-received", G_CALLBACK(onProcessMessage), this);
  }
  // Caches sized for a phone's pages, not a desktop browser's.
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_set_cache_model(outsideContext_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  if (!options_.dataFolder.empty()) {
    const std::string cookies = options_.dataFolder + "/cookies.sqlite";
    webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context_), cookies.c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  }
}

void WebKitEngine::run() {
  // This thread owns GLib's default context for the engine's whole life, before anything can be
  // handed over: a task invoked from the program's thread while no thread owned it ran there at
  // once (GLib acquires a free default context for the caller), and WebKit, made on that thread,
  // ended the program.
  GMainContext* context = g_main_context_default();
  g_main_context_acquire(context);
  t_engine = this;
  routeGLibLines(options_.log);
  auto fail = [this, context](std::string why) {
    t_engine = nullptr;
    g_main_context_release(context);
    std::lock_guard lock(mutex_);
    startError_ = std::move(why);
    stopped_ = true;
    ready_.notify_all();
  };
  auto isSet = [](const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
  };
  privateDisplay_ = !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY");
  auto name = startDisplay();
  if (!name) return fail(name.error());
  if (auto opened = openDisplay(*name); !opened) return fail(opened.error());
  makeContext();
  loop_ = g_main_loop_new(nullptr, FALSE);
  {
    std::lock_guard lock(mutex_);
    started_ = true;
    ready_.notify_all();
  }
  g_main_loop_run(loop_);
  for (auto& weak : pages_)
    if (auto page = weak.lock()) page->destroy();
  pages_.clear();
  if (anchorWindow_) gtk_widget_destroy(anchorWindow_);
  anchorWindow_ = nullptr;
  anchor_ = nullptr;
  // The display's server is ended by shutdown(), on the program's thread: GLib no longer watches it.
  xvfb_.unwatch();
  g_object_unref(context_);
  g_object_unref(outsideContext_);
  g_object_unref(data_);
  context_ = outsideContext_ = nullptr;
  data_ = nullptr;
  // The engine's processes see their connection close and end; a few turns let the views go.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  g_main_loop_unref(loop_);
  loop_ = nullptr;
  // Answers still out will not come: the loop that would take them has ended.
  calls_.clear();
  t_engine = nullptr;
  g_main_context_release(context);
}

namespace {

// The program's handle of a page: every call goes over to the engine's thread; the page goes with it.
class PageHandle : public Page {
 public:
  PageHandle(WebKitEngine& engine, std::shared_ptr<EnginePage> page) : engine_(engine), page_(std::move(page)) {}
  ~PageHandle() override {
    engine_.invoke([page = std::move(page_)]() mutable { page->end(); });
  }
  void load(const Request& r) override {
    on([r](EnginePage& p) { p.load(r); });
  }
  void loadHtml(const std::string& html, const std::string& base, const std::string& folder) override {
    on([html, base, folder](EnginePage& p) { p.loadHtml(html, base, folder); });
  }
  void reload() override {
    on([](EnginePage& p) { p.reload(); });
  }
  void stop() override {
    on([](EnginePage& p) { p.stop(); });
  }
  void goTo(uint64_t item, const Request& fallback) override {
    on([item, fallback](EnginePage& p) { p.goTo(item, fallback); });
  }
  void setViewport(double w, double h, double s) override {
    on([=](EnginePage& p) { p.setViewport(w, h, s); });
  }
  void scrollTo(double x, double y) override {
    on([=](EnginePage& p) { p.scrollTo(x, y); });
  }
  void evaluate(const std::string& script, ScriptDone done) override {
    auto carried = std::make_shared<ScriptDone>(std::move(done));
    on([script, carried](EnginePage& p) { p.evaluate(script, std::move(*carried)); });
  }
  void evaluateApart(const std::string& script, ScriptDone done) override {
    auto carried = std::make_shared<ScriptDone>(std::move(done));
    on([script, carried](EnginePage& p) { p.evaluate(script, std::move(*carried), kOwnWorld); });
  }
  void decide(uint64_t d, bool allow) override {
    on([=](EnginePage& p) { p.decide(d, allow); });
  }
  void answerDialog(uint64_t d, bool c, const std::string& text) override {
    on([=](EnginePage& p) { p.answerDialog(d, c, text); });
  }
  void pointer(Pointer k, double x, double y, uint64_t document, int64_t pressedAt) override {
    on([=](EnginePage& p) { p.pointer(k, x, y, document, pressedAt); });
  }
  void wheel(double x, double y, double dx, double dy) override {
    on([=](EnginePage& p) { p.wheel(x, y, dx, dy); });
  }
  void typeText(const std::string& t) override {
    on([t](EnginePage& p) { p.typeText(t); });
  }
  void compose(const std::string& t, size_t cursor) override {
    on([t, cursor](EnginePage& p) { p.compose(t, cursor); });
  }
  void key(Key k, bool shift) override {
    on([k, shift](EnginePage& p) { p.key(k, shift); });
  }
  void endProcess() override {
    on([](EnginePage& p) { p.endProcess(); });
  }

 private:
  void on(std::function<void(EnginePage&)> f) {
    engine_.invoke([page = page_, f = std::move(f)] { f(*page); });
  }
  WebKitEngine& engine_;
  std::shared_ptr<EnginePage> page_;
};

}  // namespace

std::unique_ptr<Page> WebKitEngine::createPage(std::weak_ptr<PageListener> listener, const PageOptions& options) {
  auto page = std::make_shared<EnginePage>(*this, std::move(listener), options);
  invoke([this, page] {
    page->ensureView();
    pages_.push_back(page);
    pages_.erase(std::remove_if(pages_.begin(), pages_.end(), [](auto& w) { return w.expired(); }), pages_.end());
  });
  return std::make_unique<PageHandle>(*this, page);
}

void WebKitEngine::clearCookies() {
  invoke([this] {
    if (!context_) return;
    webkit_website_data_manager_clear(webkit_web_context_get_website_data_manager(context_),
                                      WEBKIT_WEBSITE_DATA_COOKIES, 0, nullptr, nullptr, nullptr);
  });
}

void WebKitEngine::shutdown() {
  if (thread_.joinable()) {
    invoke([this] { g_main_loop_quit(loop_); });
    thread_.join();
  }
  xvfb_.end(SIGTERM);
}

}  // namespace webengine

extern "C" foundation::Result<webengine::Engine*> tvapp_web_engine_start(const webengine::EngineOptions* options) {
  auto engine = std::make_unique<webengine::WebKitEngine>(*options);
  if (auto started = engine->start(); !started) return started.failure();
  return engine.release();
}

// The web engine on WebKitGTK: every page is a WebKitWebView in an offscreen window on the engine's
// own thread, which runs GLib's default main context. Nothing here touches the program's objects:
// what a page tells goes back as values through the poster the program gave.
#include "platform/webengine/EventTranslation.h"
#include "platform/webengine/FrameCapture.h"
#include "platform/webengine/GLibLog.h"
#include "platform/webengine/PageProcess.h"
#include "platform/webengine/PrivateDisplay.h"
#include "platform/webengine/ServedFiles.h"
#include "platform/webengine/WebEngine.h"
#include "platform/webengine/XErrorHooks.h"

#include <gtk/gtk.h>
#include <jsc/jsc.h>
#include <webkit2/webkit2.h>
#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>

namespace webengine {

namespace {

// The script world of the program's own: the page's scripts neither see nor change what runs there.
constexpr const char* kOwnWorld = "tvapp";
// Tells the program, from the program's own world, that the page has taken a click's release (the
// focus the click gave is in place by then). Only the engine's own events count: a page's script
// cannot make one.
constexpr const char* kClickTakenScript =
    "addEventListener('mouseup', function (e) {"
    "  if (e.isTrusted) window.webkit.messageHandlers.tvappClickTaken.postMessage('');"
    "}, true);";
// How often a page that has not said it took a click is looked at (a script of the program's world
// that answers at once): its input waits while its process answers no look, and goes on once the
// process has answered this many looks in a row without word of the click (a document the
// program's world is not in, such as a blank page). A process that has answered none of this many
// looks is said to have stopped answering: the engine says so only for a key, not for a click.
constexpr guint kClickLookMs = 1000;
constexpr int kClickLooksAnswered = 5;
constexpr int kClickLooksSilent = 3;
// A signed page's address carries the session token in its query: what the page asks of another
// host (a picture, a link followed) names only the page's origin. Set before the page's own markup
// is read, so its first picture already goes out under it.
constexpr const char* kReferrerPolicyScript =
    "(function(){var m=document.createElement('meta');m.name='referrer';"
    "m.content='strict-origin-when-cross-origin';"
    "var p=document.head||document.documentElement;if(p)p.appendChild(m);})();";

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
// How often the process a step was moved to is looked at until the step's page commits there, and
// how long after the step is let go its process may start its page (a busy machine's start).
constexpr guint kStepProcessLookMs = 100;
constexpr int kStepProcessWaitSeconds = 10;

// Whether a process has ended (a child not yet reaped counts as ended).
bool processEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const size_t close = line.rfind(')');
  return close == std::string::npos || line.find(" Z ", close) == close + 1;
}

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

// A link followed or a form sent counts as such only when a person's event made it: the same step
// made by a page's script alone (a click() it calls, a form it submits, with no tap or key behind
// it) is the page's own step.
Navigation navigationOf(WebKitNavigationType type, bool byPerson) {
  switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return byPerson ? Navigation::LinkClicked : Navigation::Other;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return byPerson ? Navigation::FormSubmitted : Navigation::Other;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return Navigation::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD: return Navigation::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return Navigation::FormResubmitted;
    default: return Navigation::Other;
  }
}

// The site of a page as the engine tells sites apart (its scheme and registrable domain): a main
// frame's step from one site to another goes to a web process of its own.
std::string siteOf(const std::string& address) {
  GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return {};
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  std::string domain = host ? host : "";
  if (!domain.empty()) {
    GError* error = nullptr;
    // An address by number, or a host that is itself a public suffix, is its own domain.
    if (const char* base = soup_tld_get_base_domain(domain.c_str(), &error)) domain = base;
    if (error) g_error_free(error);
  }
  gchar* lower = g_ascii_strdown(((scheme ? std::string(scheme) : std::string()) + "://" + domain).c_str(), -1);
  std::string site = lower;
  g_free(lower);
  g_uri_unref(uri);
  return site;
}

class WebKitEngine;

// An offscreen window drawn in memory alone. GTK draws an offscreen window on a surface made like
// its display's, which is the X server's: once the private display has ended, the engine's
// connection to it is broken, and a view drawn there wrote into the broken connection's buffers and
// ended the program. The pictures the program shows come from the web processes, never from here.
GtkWidget* newMemoryWindow() {
  GtkWidget* window = gtk_offscreen_window_new();
  gtk_widget_realize(window);
  if (GdkWindow* drawn = gtk_widget_get_window(window))
    g_signal_connect(drawn, "create-surface",
                     G_CALLBACK(+[](GdkWindow*, gint width, gint height, gpointer) -> cairo_surface_t* {
                       return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1));
                     }),
                     nullptr);
  return window;
}

class EnginePage;

// What a page's asynchronous WebKit call carries to its answer. WebKit is handed only the call's
// number: an answer that never comes (the view went with its display, or the engine ended with the
// call in flight) leaves nothing behind, and a caller waiting on a script is answered when its page
// goes.
struct PendingCall {
  const EnginePage* owner = nullptr;
  std::weak_ptr<EnginePage> page;
  std::shared_ptr<Frame> frame;
  ScriptDone done;
};

// A page on the engine's thread. Its callbacks hold it through a weak reference, so a page that has
// gone takes no more callbacks.
class EnginePage : public std::enable_shared_from_this<EnginePage> {
 public:
  EnginePage(WebKitEngine& engine, std::weak_ptr<PageListener> listener, PageOptions options)
      : engine_(engine), listener_(std::move(listener)), options_(std::move(options)) {}
  ~EnginePage() { destroy(); }

  // Makes the page's view (and the engine's display when it has none); false when no display can
  // be had, and the program was told the page has gone.
  // `own`: the view shares the web process of our own pages, else it has one apart.
  bool ensureView(bool own = true);
  void destroy();
  // The engine's display ended: the view went with it, and the next load makes a new one.
  void displayLost();
  // The program dropped the page.
  void end() {
    ended_ = true;
    destroy();
  }

  void load(const Request& request);
  void loadHtml(const std::string& html, const std::string& baseUrl, const std::string& servedFolder);
  void reload();
  void stop() {
    forgetStepProcess();
    if (view_) webkit_web_view_stop_loading(view_);
  }
  void goBack() {
    if (!view_ || !webkit_web_view_can_go_back(view_)) return;
    leave();
    webkit_web_view_go_back(view_);
  }
  void goForward() {
    if (!view_ || !webkit_web_view_can_go_forward(view_)) return;
    leave();
    webkit_web_view_go_forward(view_);
  }
  void setViewport(double width, double height, double scale);
  void scrollTo(double x, double y);
  // In the page's world, or in the named one.
  void evaluate(const std::string& script, ScriptDone done, const char* world = nullptr);
  void decide(uint64_t decision, bool allow);
  void answerDialog(uint64_t dialog, bool confirmed);
  void pointer(Pointer kind, double x, double y);
  void wheel(double x, double y, double dx, double dy);
  void typeText(const std::string& text);
  void key(Key key, bool shift);
  void endProcess() {
    if (view_) webkit_web_view_terminate_web_process(view_);
  }
  // The number the engine gives the page's view, which the process it was made in names it by.
  uint64_t pageId() const { return view_ ? webkit_web_view_get_page_id(view_) : 0; }
  // A web process started the view's page (its first process, or the one a step went to).
  void processStarted(pid_t pid);
  // When (the monotonic clock's microseconds) the page's step to another process was let go, or 0
  // where none waits for its process.
  gint64 awaitingProcess() const { return awaitingProcess_; }
  // A web process started a page under a number no view has: the page a step of this view
  // goes to there.
  void stepStarted(pid_t pid);
  // Runs typed input now, or after the clicks the page has not yet taken.
  void input(std::function<void()> send);
  // The page took a click (or its clicks will not be told): the input held after them goes.
  void clickTaken(bool all = false);
  // Answers a request of the served scheme made by this page's view, if it is.
  bool serve(WebKitURISchemeRequest* request);

 private:
  template <typename F>
  void tell(F f);
  std::weak_ptr<EnginePage>* weakHandle() { return new std::weak_ptr<EnginePage>(weak_from_this()); }
  void wake();
  void frameTick();
  void takeFrame();
  EventTarget eventTarget() const;

  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer);
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer);
  static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer);
  static void onProgress(GObject*, GParamSpec*, gpointer);
  static void onResponsive(GObject*, GParamSpec*, gpointer);
  static gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer);
  static void onTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer);
  static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer);
  static void onUnaskedLink(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer);
  static void onClickTaken(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer);
  void watchClicks();
  void lookAtClicks();
  static void onSnapshot(GObject*, GAsyncResult*, gpointer);
  static void onContentSize(GObject*, GAsyncResult*, gpointer);
  // Whether a main frame's step to the address goes to a web process of its own.
  bool movesProcess(const std::string& url) const;
  // The process a step was moved to ended before the step's page committed there.
  void stepProcessEnded();
  // The step under way is over (committed, failed, replaced): its process is no longer watched.
  void forgetStepProcess() {
    stepPid_ = 0;
    awaitingProcess_ = 0;
  }
  // A step of the page to the address was let go; where the engine moves it to another process,
  // the process the next unknown page starts in is the step's.
  void stepLetGo(const std::string& url);

  void create(WebKitWebContext* context, WebKitWebView* related);

  WebKitEngine& engine_;
  std::weak_ptr<PageListener> listener_;
  PageOptions options_;
  // The program dropped the page: it makes no view again.
  bool ended_ = false;
  // The program was told the page has gone, and not told of a load since.
  bool goneTold_ = false;
  // Whether the view is one of our own pages', in their shared process.
  bool own_ = true;
  // The engine took a page of the view to a web process of its own: the view is no longer only of
  // the kind it was made for, and the program's next load makes it anew.
  bool moved_ = false;
  // The main frame's load between its start and its commit: a redirect then is that load's.
  bool provisional_ = false;
  // The address of the page the main frame last committed (the site a step leaves).
  std::string committed_;
  // Answers the program allowed that the engine takes to a web process of their own.
  std::set<uint64_t> movingAnswers_;
  // The process the view's page runs in, and the one a step under way was moved to (0: none). The
  // engine tells of the first's end, never of the second's: that one is looked at until the step
  // commits.
  pid_t pagePid_ = 0, stepPid_ = 0;
  guint stepTimer_ = 0;
  gint64 awaitingProcess_ = 0;
  // Steps asked about that the engine takes to a process of their own once let go.
  std::set<uint64_t> movingSteps_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  double width_ = 0, height_ = 0, scale_ = 1;
  // The load the program itself asked for: its navigation is not asked about again.
  std::string ownLoad_;
  // The folder the page of our own on show reads its pictures from, and that page (answered again
  // when the page is returned to).
  std::string servedFolder_, servedHtml_;
  uint64_t nextId_ = 0;
  std::map<uint64_t, WebKitPolicyDecision*> decisions_;
  std::map<uint64_t, std::string> newWindows_;
  std::map<uint64_t, WebKitScriptDialog*> dialogs_;
  guint frameTimer_ = 0, clickTimer_ = 0;
  // Clicks sent that the page has not said it took, the input typed after them, and the looks in a
  // row that found the page's process answering meanwhile.
  int clicksInFlight_ = 0, looksAnswered_ = 0, looksSilent_ = 0;
  bool lookOut_ = false, toldSilent_ = false;
  std::vector<std::function<void()>> heldInput_;
  // The program has sent the view elsewhere and the new page has not yet replaced the one on show:
  // that page's dialogs are its last words, closed unshown (the person has left it).
  bool leaving_ = false;
  void leave();
  bool frameInFlight_ = false;
  FrameCapture capture_;
  EventTranslator events_;
};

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
  void invoke(std::function<void()> task) {
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    auto* carried = new std::function<void()>(std::move(task));
    g_source_set_callback(source, runTask, carried, freeTask);
    // After the source and its callback are made, which GLib frees on the engine's thread.
    markHandOff(carried, false);
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
  }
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
thread_local WebKitEngine* t_engine = nullptr;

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

// ---- The page --------------------------------------------------------------------------------

template <typename F>
void EnginePage::tell(F f) {
  engine_.post([listener = listener_, f = std::move(f)]() mutable {
    if (auto l = listener.lock()) f(*l);
  });
}

bool EnginePage::ensureView(bool own) {
  if (view_ && (own != own_ || moved_)) {
    // A page of another kind than the one on show: its view is made anew in the other process.
    // The size in sight is kept for the new view.
    const double w = width_, h = height_, scale = scale_;
    destroy();
    capture_.forget();
    newWindows_.clear();
    width_ = w;
    height_ = h;
    scale_ = scale;
  }
  if (view_) return true;
  own_ = own;
  moved_ = false;
  provisional_ = false;
  committed_.clear();
  movingAnswers_.clear();
  pagePid_ = stepPid_ = 0;
  awaitingProcess_ = 0;
  movingSteps_.clear();
  if (ended_) return false;
  if (!engine_.ensureDisplay()) {
    goneTold_ = true;
    tell([](PageListener& l) { l.pageGone("no display"); });
    return false;
  }
  create(own ? engine_.context() : engine_.outsideContext(), own ? engine_.processAnchor() : nullptr);
  // The part in sight as the program last gave it.
  const double w = width_, h = height_, scale = scale_;
  width_ = height_ = 0;
  if (w > 0 && h > 0) setViewport(w, h, scale);
  return view_ != nullptr;
}

void EnginePage::create(WebKitWebContext* context, WebKitWebView* related) {
  // Related to the engine's anchor, a page of ours shares its web process with every other one: an
  // article opened after the one before does not start a process of its own. A page from elsewhere
  // is related to none and has a process of its own.
  // The user content (the question about unasked links below) is this page's alone.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  view_ = related ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager",
                                                 content, nullptr))
                  : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                                 content, nullptr));
  engine_.viewMade(view_);
  // The engine runs a script link and refuses a web page's link to a local file without asking the
  // navigation policy; such a tapped link is asked about like any other, and goes only on yes. The
  // handler and its listener live in a script world of the program's own, which no page script
  // sees: a page cannot post to the handler, and the listener takes only a person's click (a
  // script's click() or dispatched event is not trusted, and a page cannot make it so).
  g_signal_connect_data(
      content, "script-message-received::tvappUnaskedLink", G_CALLBACK(onUnaskedLink), weakHandle(),
      [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<EnginePage>*>(d); }, GConnectFlags(0));
  webkit_user_content_manager_register_script_message_handler_in_world(content, "tvappUnaskedLink", kOwnWorld);
  WebKitUserScript* unasked = webkit_user_script_new_for_world(
      "addEventListener('click', function (e) {"
      "  if (!e.isTrusted) return;"
      "  var a = e.target && e.target.closest ? e.target.closest('a[href], area[href]') : null;"
      "  if (!a || typeof a.protocol !== 'string') return;"
      "  if (a.protocol !== 'javascript:' && !(a.protocol === 'file:' && location.protocol !== 'file:')) return;"
      "  e.preventDefault();"
      "  window.webkit.messageHandlers.tvappUnaskedLink.postMessage(a.href);"
      "}, true);",
      WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kOwnWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, unasked);
  webkit_user_script_unref(unasked);
  g_signal_connect_data(
      content, "script-message-received::tvappClickTaken", G_CALLBACK(onClickTaken), weakHandle(),
      [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<EnginePage>*>(d); }, GConnectFlags(0));
  webkit_user_content_manager_register_script_message_handler_in_world(content, "tvappClickTaken", kOwnWorld);
  WebKitUserScript* clicks =
      webkit_user_script_new_for_world(kClickTakenScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kOwnWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, clicks);
  webkit_user_script_unref(clicks);
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  if (!options_.userAgent.empty()) webkit_settings_set_user_agent(settings, options_.userAgent.c_str());
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  // No page reads local files: a page of our own reads its pictures under the served scheme.
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  WebKitUserScript* referrer = webkit_user_script_new(kReferrerPolicyScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view_), referrer);
  webkit_user_script_unref(referrer);
  // A page that is left is not kept alive in memory for a way back: going back loads it again.
  webkit_settings_set_enable_page_cache(settings, FALSE);
  window_ = newMemoryWindow();
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_window_set_default_size(GTK_WINDOW(window_), 320, 480);
  gtk_widget_show_all(window_);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  g_signal_connect_data(
      view_, "decide-policy", G_CALLBACK(onDecidePolicy), weakHandle(),
      [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<EnginePage>*>(d); }, GConnectFlags(0));
  auto connect = [this](const char* signal, GCallback callback) {
    g_signal_connect_data(
        view_, signal, callback, weakHandle(),
        [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<EnginePage>*>(d); }, GConnectFlags(0));
  };
  connect("load-changed", G_CALLBACK(onLoadChanged));
  connect("load-failed", G_CALLBACK(onLoadFailed));
  connect("notify::estimated-load-progress", G_CALLBACK(onProgress));
  connect("notify::is-web-process-responsive", G_CALLBACK(onResponsive));
  connect("script-dialog", G_CALLBACK(onScriptDialog));
  connect("web-process-terminated", G_CALLBACK(onTerminated));
  connect("create", G_CALLBACK(onCreate));
}

void EnginePage::destroy() {
  if (frameTimer_) g_source_remove(frameTimer_);
  if (clickTimer_) g_source_remove(clickTimer_);
  if (stepTimer_) g_source_remove(stepTimer_);
  frameTimer_ = clickTimer_ = stepTimer_ = 0;
  pagePid_ = stepPid_ = 0;
  awaitingProcess_ = 0;
  // Input for a view that goes goes nowhere.
  clicksInFlight_ = looksAnswered_ = looksSilent_ = 0;
  lookOut_ = toldSilent_ = false;
  heldInput_.clear();
  for (auto& [id, decision] : decisions_) {
    webkit_policy_decision_ignore(decision);
    g_object_unref(decision);
  }
  decisions_.clear();
  for (auto& [id, dialog] : dialogs_) {
    webkit_script_dialog_close(dialog);
    webkit_script_dialog_unref(dialog);
  }
  dialogs_.clear();
  // Off the engine's running thread (the engine has ended) no call is left to let go.
  if (t_engine == &engine_) engine_.dropCalls(this);
  frameInFlight_ = false;
  if (window_) {
    gtk_widget_destroy(window_);
    window_ = nullptr;
    view_ = nullptr;
  }
}

void EnginePage::displayLost() {
  if (!view_) return;
  destroy();
  // The new view's first picture is sent.
  capture_.forget();
  newWindows_.clear();
  if (goneTold_) return;
  goneTold_ = true;
  tell([](PageListener& l) { l.pageGone("display ended"); });
}

void EnginePage::wake() {
  capture_.changed();
  if (frameTimer_ || !view_) return;
  frameTimer_ = g_timeout_add_full(
      G_PRIORITY_DEFAULT, kFrameIntervalMs,
      [](gpointer data) -> gboolean {
        auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
        if (!self) return G_SOURCE_REMOVE;
        if (self->capture_.resting()) {
          self->frameTimer_ = 0;
          return G_SOURCE_REMOVE;
        }
        self->frameTick();
        return G_SOURCE_CONTINUE;
      },
      weakHandle(), [](gpointer d) { delete static_cast<std::weak_ptr<EnginePage>*>(d); });
}

void EnginePage::frameTick() {
  if (!frameInFlight_ && width_ > 0 && height_ > 0) takeFrame();
}

void EnginePage::takeFrame() {
  frameInFlight_ = true;
  webkit_web_view_get_snapshot(view_, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr, onSnapshot,
                               engine_.holdCall({this, weak_from_this(), nullptr, nullptr}));
}

void EnginePage::onSnapshot(GObject* source, GAsyncResult* result, gpointer data) {
  const auto call = WebKitEngine::takeCall(data);
  GError* error = nullptr;
  cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
  auto self = call ? call->page.lock() : nullptr;
  if (error) g_error_free(error);
  if (!self) {
    if (surface) cairo_surface_destroy(surface);
    return;
  }
  self->frameInFlight_ = false;
  if (!surface) return;
  std::shared_ptr<Frame> frame = FrameCapture::pictureOf(surface, self->scale_);
  // The whole page's size goes with the picture, so the program's scroller matches it.
  webkit_web_view_evaluate_javascript(self->view_, FrameCapture::kContentSizeScript, -1, nullptr, nullptr, nullptr,
                                      onContentSize, self->engine_.holdCall({self.get(), self, frame, nullptr}));
}

void EnginePage::onContentSize(GObject* source, GAsyncResult* result, gpointer data) {
  const auto call = WebKitEngine::takeCall(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  auto self = call ? call->page.lock() : nullptr;
  const auto [cw, ch] = FrameCapture::contentSizeOf(value);
  if (value) g_object_unref(value);
  if (error) g_error_free(error);
  if (!self) return;
  std::shared_ptr<const Frame> frame = call->frame;
  if (!self->capture_.isNew(frame, cw, ch)) return;
  // A copy of its own goes to the program: nothing the engine allocates is shared.
  self->tell([copy = Frame(*frame), cw, ch](PageListener& l) mutable { l.pageFrame(std::move(copy), cw, ch); });
}

void EnginePage::load(const Request& request) {
  if (!ensureView(request.ownPage)) return;
  leave();
  goneTold_ = false;
  servedFolder_.clear();
  servedHtml_.clear();
  WebKitURIRequest* uri = webkit_uri_request_new(request.url.c_str());
  if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(uri)) {
    for (const auto& [name, value] : request.headers)
      if (name != "User-Agent") soup_message_headers_replace(headers, name.c_str(), value.c_str());
  }
  // The engine's own request carries no method of its own: the program's loads are all GETs. The
  // address is kept as the engine writes it ("HTTP://h" asks for "http://h/"), the form its
  // navigation question comes in: another would make the program's own load look like the page's.
  const gchar* asked = webkit_uri_request_get_uri(uri);
  ownLoad_ = asked ? asked : request.url;
  stepLetGo(ownLoad_);
  webkit_web_view_load_request(view_, uri);
  g_object_unref(uri);
  wake();
}

void EnginePage::loadHtml(const std::string& html, const std::string& baseUrl, const std::string& servedFolder) {
  if (!ensureView()) return;
  leave();
  goneTold_ = false;
  servedFolder_ = servedFolder;
  servedHtml_ = servedFolder.empty() ? std::string() : html;
  const std::string base = servedFolder.empty() ? baseUrl : std::string(kServedBase);
  if (base.empty()) {
    ownLoad_ = "about:blank";
  } else {
    // Known in the engine's own spelling, so the engine's report of this load is not taken for a
    // page of its own.
    WebKitURIRequest* request = webkit_uri_request_new(base.c_str());
    const gchar* written = webkit_uri_request_get_uri(request);
    ownLoad_ = written ? written : base;
    g_object_unref(request);
  }
  webkit_web_view_load_html(view_, html.c_str(), base.empty() ? nullptr : base.c_str());
  wake();
}

bool EnginePage::serve(WebKitURISchemeRequest* request) {
  if (!view_ || webkit_uri_scheme_request_get_web_view(request) != view_) return false;
  // Only while the page of our own is on show: a page the view went on to reads none of its files.
  const gchar* shown = webkit_web_view_get_uri(view_);
  const bool ours = !servedFolder_.empty() && shown && std::string_view(shown).starts_with(kServedBase);
  const std::string address =
      webkit_uri_scheme_request_get_uri(request) ? webkit_uri_scheme_request_get_uri(request) : "";
  std::string bytes;
  const char* type = nullptr;
  if (ours && address == kServedBase) {
    // The page itself, as when the view goes back to it.
    bytes = servedHtml_;
    type = "text/html";
  } else if (auto path = ours ? servedFilePath(servedFolder_, address) : std::nullopt;
             !path || !readServedFile(*path, bytes)) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not served");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return true;
  }
  GBytes* data = g_bytes_new(bytes.data(), bytes.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  webkit_uri_scheme_request_finish(request, stream, gint64(bytes.size()), type);
  g_object_unref(stream);
  g_bytes_unref(data);
  return true;
}

void EnginePage::reload() {
  if (!view_) return;
  leave();
  goneTold_ = false;
  const gchar* uri = webkit_web_view_get_uri(view_);
  ownLoad_ = uri ? uri : "";
  webkit_web_view_reload(view_);
  wake();
}

void EnginePage::setViewport(double width, double height, double scale) {
  if (scale <= 0) return;
  if (!view_) {
    // Kept for the view the next load makes.
    width_ = width;
    height_ = height;
    scale_ = scale;
    return;
  }
  const auto [drawnScale, w, h] = FrameCapture::drawnSize(width, height, scale);
  scale = drawnScale;
  if (width == width_ && height == height_ && scale == scale_) return;
  width_ = width;
  height_ = height;
  scale_ = scale;
  // The page lays out at the view's width in points: the window has the pixels, the zoom the scale.
  webkit_web_view_set_zoom_level(view_, scale);
  gtk_widget_set_size_request(GTK_WIDGET(view_), w, h);
  gtk_window_resize(GTK_WINDOW(window_), w, h);
  wake();
}

void EnginePage::scrollTo(double x, double y) {
  if (!view_) return;
  char script[96];
  std::snprintf(script, sizeof script, "window.scrollTo(%.1f,%.1f)", x, y);
  webkit_web_view_evaluate_javascript(view_, script, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  wake();
}

void EnginePage::evaluate(const std::string& script, ScriptDone done, const char* world) {
  if (!view_) {
    engine_.post([done = std::move(done)] { done(false, "the page has gone"); });
    return;
  }
  webkit_web_view_evaluate_javascript(
      view_, script.c_str(), gssize(script.size()), world, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto call = WebKitEngine::takeCall(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        bool ok = value != nullptr;
        std::string text;
        if (value) {
          if (jsc_value_is_undefined(value) || jsc_value_is_null(value)) {
          } else if (jsc_value_is_string(value) || jsc_value_is_number(value) || jsc_value_is_boolean(value)) {
            gchar* s = jsc_value_to_string(value);
            text = s ? s : "";
            g_free(s);
          } else {
            gchar* s = jsc_value_to_json(value, 0);
            if (s)
              text = s;
            else if (gchar* t = jsc_value_to_string(value)) {
              text = t;
              g_free(t);
            }
            g_free(s);
          }
          g_object_unref(value);
        } else if (error) {
          text = error->message;
        }
        if (error) g_error_free(error);
        auto self = call ? call->page.lock() : nullptr;
        if (!self) return;
        self->wake();
        if (call->done) self->engine_.post([done = std::move(call->done), ok, text] { done(ok, text); });
      },
      engine_.holdCall({this, weak_from_this(), nullptr, std::move(done)}));
  wake();
}

void EnginePage::decide(uint64_t decision, bool allow) {
  auto it = decisions_.find(decision);
  if (it != decisions_.end()) {
    // A page the engine cannot show is not shown, as the engine would have decided without us.
    const bool shown =
        !WEBKIT_IS_RESPONSE_POLICY_DECISION(it->second) ||
        webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(it->second));
    if (allow && shown) {
      if (movingSteps_.count(decision)) {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(it->second));
        const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        stepLetGo(uri ? uri : "");
      }
      webkit_policy_decision_use(it->second);
      if (movingAnswers_.count(decision)) moved_ = true;
    } else {
      webkit_policy_decision_ignore(it->second);
    }
    movingAnswers_.erase(decision);
    movingSteps_.erase(decision);
    g_object_unref(it->second);
    decisions_.erase(it);
  }
  auto opened = newWindows_.find(decision);
  if (opened != newWindows_.end()) {
    // A page's new window opens in this view, as the phone's web view does.
    if (allow && view_) {
      ownLoad_ = opened->second;
      webkit_web_view_load_uri(view_, opened->second.c_str());
    }
    newWindows_.erase(opened);
  }
  wake();
}

void EnginePage::answerDialog(uint64_t dialog, bool confirmed) {
  auto it = dialogs_.find(dialog);
  if (it == dialogs_.end()) return;
  if (webkit_script_dialog_get_dialog_type(it->second) == WEBKIT_SCRIPT_DIALOG_CONFIRM)
    webkit_script_dialog_confirm_set_confirmed(it->second, confirmed);
  webkit_script_dialog_close(it->second);
  webkit_script_dialog_unref(it->second);
  dialogs_.erase(it);
  wake();
}

EventTarget EnginePage::eventTarget() const {
  return {GTK_WIDGET(view_), scale_, engine_.pointerDevice(), engine_.keyboardDevice()};
}

void EnginePage::pointer(Pointer kind, double x, double y) {
  if (!view_) return;
  events_.pointer(eventTarget(), kind, x, y);
  if (kind == Pointer::Up) {
    // The engine sends a click's events to the page's process one after another as each is taken,
    // while typed text and keys go at once: on a busy process they would arrive before the click
    // had put the focus anywhere.
    ++clicksInFlight_;
    looksAnswered_ = 0;
    watchClicks();
  }
  wake();
}

void EnginePage::input(std::function<void()> send) {
  if (clicksInFlight_ > 0)
    heldInput_.push_back(std::move(send));
  else
    send();
}

void EnginePage::clickTaken(bool all) {
  clicksInFlight_ = all ? 0 : std::max(0, clicksInFlight_ - 1);
  looksAnswered_ = looksSilent_ = 0;
  if (toldSilent_) {
    toldSilent_ = false;
    tell([](PageListener& l) { l.pageAnswering(true); });
  }
  if (clicksInFlight_ > 0) return;
  if (clickTimer_) g_source_remove(clickTimer_);
  clickTimer_ = 0;
  auto held = std::move(heldInput_);
  heldInput_.clear();
  for (auto& send : held) send();
}

void EnginePage::watchClicks() {
  if (clickTimer_) return;
  clickTimer_ = g_timeout_add_full(
      G_PRIORITY_DEFAULT, kClickLookMs,
      [](gpointer data) -> gboolean {
        auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
        if (!self) return G_SOURCE_REMOVE;
        if (!self->view_ || self->clicksInFlight_ == 0) {
          self->clickTimer_ = 0;
          return G_SOURCE_REMOVE;
        }
        self->lookAtClicks();
        return G_SOURCE_CONTINUE;
      },
      weakHandle(), [](gpointer d) { delete static_cast<std::weak_ptr<EnginePage>*>(d); });
}

void EnginePage::lookAtClicks() {
  if (lookOut_) {
    // The last look is still unanswered: the process is busy, and its input waits however long.
    looksAnswered_ = 0;
    if (++looksSilent_ >= kClickLooksSilent && !toldSilent_) {
      toldSilent_ = true;
      engine_.log(true, "a web page stopped answering");
      tell([](PageListener& l) { l.pageAnswering(false); });
    }
    return;
  }
  lookOut_ = true;
  webkit_web_view_evaluate_javascript(
      view_, "0", -1, kOwnWorld, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto call = WebKitEngine::takeCall(data);
        GError* error = nullptr;
        if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error))
          g_object_unref(value);
        if (error) g_error_free(error);
        auto self = call ? call->page.lock() : nullptr;
        if (!self) return;
        self->lookOut_ = false;
        self->looksSilent_ = 0;
        if (self->toldSilent_) {
          self->toldSilent_ = false;
          self->tell([](PageListener& l) { l.pageAnswering(true); });
        }
        if (self->clicksInFlight_ > 0 && ++self->looksAnswered_ >= kClickLooksAnswered) self->clickTaken(true);
      },
      engine_.holdCall({this, weak_from_this(), nullptr, nullptr}));
}

void EnginePage::wheel(double x, double y, double dx, double dy) {
  if (!view_) return;
  EventTranslator::wheel(eventTarget(), x, y, dx, dy);
  wake();
}

void EnginePage::typeText(const std::string& text) {
  if (!view_ || text.empty()) return;
  input([this, script = EventTranslator::typingScript(text)] {
    if (!view_) return;
    webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    wake();
  });
}

void EnginePage::key(Key key, bool shift) {
  if (!view_) return;
  input([this, key, shift] {
    if (!view_) return;
    EventTranslator::key(eventTarget(), key, shift);
    wake();
  });
}

gboolean EnginePage::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer data) {
  auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
  if (!self) return FALSE;
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // Which process a page belongs in is known only by its address, which the program judges: a
    // main frame's web page waits for its word (a frame inside a page stays where its page is).
    auto* answer = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(answer)) return FALSE;
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(answer);
    const gchar* uri = response ? webkit_uri_response_get_uri(response) : nullptr;
    const std::string url = uri ? uri : "";
    if (!url.starts_with("http://") && !url.starts_with("https://")) return FALSE;
    const uint64_t id = ++self->nextId_;
    self->decisions_[id] = WEBKIT_POLICY_DECISION(g_object_ref(decision));
    const bool moved = self->movesProcess(url);
    if (moved) self->movingAnswers_.insert(id);
    self->tell([id, url, moved](PageListener& l) { l.pageResponse(id, url, moved); });
    return TRUE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const std::string url = webkit_uri_request_get_uri(request) ? webkit_uri_request_get_uri(request) : "";
  const Navigation navigation = navigationOf(webkit_navigation_action_get_navigation_type(action),
                                             webkit_navigation_action_is_user_gesture(action));
  const uint64_t id = ++self->nextId_;
  StepDetails details;
  const gchar* method = webkit_uri_request_get_http_method(request);
  if (method && *method) details.method = method;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // Asked like a navigation; on yes it loads in this view.
    webkit_policy_decision_ignore(decision);
    self->newWindows_[id] = url;
  } else {
    // A server's redirect while the main frame's load is under way belongs to that load (the
    // engine does not say which frame a step is of; a frame's redirect in that moment is taken
    // for the page's). It is asked about, as every step is, and is no new page of the history.
    details.redirect = webkit_navigation_action_is_redirect(action) && self->provisional_;
    // The program asked the question of its own loads before it made them.
    if (!details.redirect && !self->ownLoad_.empty() && url == self->ownLoad_) {
      self->ownLoad_.clear();
      webkit_policy_decision_use(decision);
      return TRUE;
    }
    const bool moves = self->movesProcess(url);
    if (!details.redirect) details.newProcess = moves;
    if (moves) self->movingSteps_.insert(id);
    self->decisions_[id] = WEBKIT_POLICY_DECISION(g_object_ref(decision));
  }
  self->tell([id, url, navigation, details](PageListener& l) { l.pageNavigation(id, url, navigation, details); });
  return TRUE;
}

bool EnginePage::movesProcess(const std::string& url) const {
  if (!engine_.swapsProcesses()) return false;
  // The engine keeps a page's process for a step within its site, and for the first page of a
  // view (which the view's process takes, shared by our pages).
  if (committed_.empty() || committed_.starts_with("about:")) return false;
  if (!url.starts_with("http://") && !url.starts_with("https://")) return false;
  return siteOf(committed_) != siteOf(url);
}

void EnginePage::processStarted(pid_t pid) {
  if (pid > 0 && !pagePid_) pagePid_ = pid;
}

void EnginePage::stepLetGo(const std::string& url) {
  if (movesProcess(url)) awaitingProcess_ = g_get_monotonic_time();
}

void EnginePage::stepStarted(pid_t pid) {
  awaitingProcess_ = 0;
  if (pid <= 0 || pid == pagePid_) return;
  stepPid_ = pid;
  if (stepTimer_) return;
  stepTimer_ = g_timeout_add_full(
      G_PRIORITY_DEFAULT, kStepProcessLookMs,
      [](gpointer data) -> gboolean {
        auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
        if (!self) return G_SOURCE_REMOVE;
        if (!self->view_ || !self->stepPid_) {
          self->stepTimer_ = 0;
          return G_SOURCE_REMOVE;
        }
        if (!processEnded(self->stepPid_)) return G_SOURCE_CONTINUE;
        self->stepTimer_ = 0;
        self->stepProcessEnded();
        return G_SOURCE_REMOVE;
      },
      weakHandle(), [](gpointer d) { delete static_cast<std::weak_ptr<EnginePage>*>(d); });
}

void EnginePage::stepProcessEnded() {
  // The engine forgets such a step without a word, and the page would be loading for ever: it
  // is stopped, and the page says its process went (the page it left runs on, unshown).
  forgetStepProcess();
  // A page no longer loading has no step under way (a frame's step went nowhere else).
  if (!webkit_web_view_is_loading(view_)) return;
  engine_.log(true, "the web process a page's step went to ended before its page came");
  provisional_ = false;
  leaving_ = false;
  webkit_web_view_stop_loading(view_);
  goneTold_ = true;
  tell([](PageListener& l) { l.pageGone("ended"); });
}

void EnginePage::onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
  if (!self) return;
  self->wake();
  if (event == WEBKIT_LOAD_STARTED) {
    self->provisional_ = true;
    self->tell([](PageListener& l) { l.pageStarted(); });
  } else if (event == WEBKIT_LOAD_COMMITTED) {
    self->provisional_ = false;
    // A step moved to another process has its page there now; the engine tells of that one's end.
    if (self->stepPid_) self->pagePid_ = self->stepPid_;
    self->forgetStepProcess();
    const gchar* uri = webkit_web_view_get_uri(view);
    self->committed_ = uri ? uri : "";
    self->leaving_ = false;
  } else if (event == WEBKIT_LOAD_FINISHED) {
    self->provisional_ = false;
    // The finished page's picture is sent even when it looks as the one before.
    self->capture_.forget();
    const gchar* uri = webkit_web_view_get_uri(view);
    std::string u = uri ? uri : "";
    // The title as the page's document has it by now (the view's own may lag a turn behind).
    webkit_web_view_evaluate_javascript(
        view, "document.title", -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto call = WebKitEngine::takeCall(data);
          GError* error = nullptr;
          JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
          // A page without a title, or one whose process went while it was asked (its error is the
          // engine's English), has none: never the error's words.
          std::string title;
          if (value && jsc_value_is_string(value)) {
            gchar* s = jsc_value_to_string(value);
            title = s ? s : "";
            g_free(s);
          }
          if (value) g_object_unref(value);
          if (error) g_error_free(error);
          auto page = call ? call->page.lock() : nullptr;
          if (!page) return;
          // A picture taken while the title was asked for went out before the finish, where the
          // program does not take it for the finished page's: the next goes out after the finish
          // even when it looks the same (a blank page's never changes).
          page->capture_.forget();
          page->wake();
          if (call->done) call->done(true, title);
        },
        // Called on the engine's thread with the title; a call let go with its page is told off
        // it, and tells nothing.
        self->engine_.holdCall(
            {self.get(), self, nullptr, [weak = std::weak_ptr<EnginePage>(self), u](bool asked, const std::string& t) {
               auto page = asked ? weak.lock() : nullptr;
               if (page) page->tell([t, u](PageListener& l) { l.pageFinished(t, u); });
             }}));
    self->wake();
  }
}

gboolean EnginePage::onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
  auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
  if (!self) return FALSE;
  self->provisional_ = false;
  self->forgetStepProcess();
  // A load the program refused or replaced is no failure.
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
    return TRUE;
  self->leaving_ = false;
  std::string message = error ? error->message : "";
  self->tell([message](PageListener& l) { l.pageFailed(message); });
  return TRUE;
}

void EnginePage::onProgress(GObject* object, GParamSpec*, gpointer data) {
  auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
  if (!self) return;
  const double progress = webkit_web_view_get_estimated_load_progress(WEBKIT_WEB_VIEW(object));
  self->wake();
  self->tell([progress](PageListener& l) { l.pageProgress(progress); });
}

void EnginePage::onResponsive(GObject* object, GParamSpec*, gpointer data) {
  auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
  if (!self) return;
  // A page busy for a while on a busy machine is no hung page, and our pages' process holds every
  // open article: the program asks the person before any process is ended. A page waiting for the
  // person's answer to its dialog is not hung, however long the person takes.
  const bool answering =
      webkit_web_view_get_is_web_process_responsive(WEBKIT_WEB_VIEW(object)) || !self->dialogs_.empty();
  if (!answering) self->engine_.log(true, "a web page stopped answering");
  self->tell([answering](PageListener& l) { l.pageAnswering(answering); });
}

void EnginePage::leave() {
  leaving_ = true;
  // The program sends the view elsewhere: a step under way is no longer the page's.
  forgetStepProcess();
  for (auto& [id, dialog] : dialogs_) {
    webkit_script_dialog_close(dialog);
    webkit_script_dialog_unref(dialog);
  }
  dialogs_.clear();
}

gboolean EnginePage::onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
  if (!self) return FALSE;
  // Handled here, unshown, it is answered as dismissed.
  if (self->leaving_) return TRUE;
  const auto type = webkit_script_dialog_get_dialog_type(dialog);
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) {
    // A prompt or a leave-page question: answered as if dismissed.
    return TRUE;
  }
  const uint64_t id = ++self->nextId_;
  self->dialogs_[id] = webkit_script_dialog_ref(dialog);
  const std::string message = webkit_script_dialog_get_message(dialog);
  const bool confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
  self->tell([id, message, confirm](PageListener& l) { l.pageDialog(id, message, confirm); });
  return TRUE;
}

void EnginePage::onTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
  if (!self) return;
  const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED                 ? "crashed"
                    : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "out of memory"
                                                                         : "ended";
  self->engine_.log(true, std::string("a web page's process ") + why);
  // Its decisions and dialogs went with it.
  for (auto& [id, decision] : self->decisions_) g_object_unref(decision);
  self->decisions_.clear();
  self->movingAnswers_.clear();
  self->provisional_ = false;
  // The next process the view has is its page's.
  self->pagePid_ = self->stepPid_ = 0;
  for (auto& [id, dialog] : self->dialogs_) webkit_script_dialog_unref(dialog);
  self->dialogs_.clear();
  self->frameInFlight_ = false;
  // Input held for the page went with it.
  self->clicksInFlight_ = self->looksAnswered_ = self->looksSilent_ = 0;
  self->lookOut_ = self->toldSilent_ = false;
  self->heldInput_.clear();
  std::string reasonText = why;
  self->goneTold_ = true;
  self->tell([reasonText](PageListener& l) { l.pageGone(reasonText); });
}

void EnginePage::onUnaskedLink(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
  if (!self) return;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!value || !jsc_value_is_string(value)) return;
  char* text = jsc_value_to_string(value);
  const std::string url = text ? text : "";
  g_free(text);
  // Asked like a navigation; on yes it loads in this view, as a new window's address does.
  const uint64_t id = ++self->nextId_;
  self->newWindows_[id] = url;
  self->tell([id, url](PageListener& l) { l.pageNavigation(id, url, Navigation::LinkClicked); });
}

void EnginePage::onClickTaken(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data) {
  if (auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock()) self->clickTaken();
}

GtkWidget* EnginePage::onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  // New windows are asked about (and opened in this view) by the policy decision.
  return nullptr;
}

// ---- The engine ------------------------------------------------------------------------------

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
  // was GDK's default then, and GDK aborts when one is set on a window of another display.
  if (started && display_) return true;
  foundation::Result<void> opened = started ? openDisplay(*started) : foundation::Result<void>(started.failure());
  if (opened) return true;
  log(true, "the web pages have no display: " + opened.error());
  return false;
}

WebKitWebView* WebKitEngine::processAnchor() {
  if (anchor_ || !display_) return anchor_;
  anchor_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, nullptr));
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
  void goBack() override {
    on([](EnginePage& p) { p.goBack(); });
  }
  void goForward() override {
    on([](EnginePage& p) { p.goForward(); });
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
  void answerDialog(uint64_t d, bool c) override {
    on([=](EnginePage& p) { p.answerDialog(d, c); });
  }
  void pointer(Pointer k, double x, double y) override {
    on([=](EnginePage& p) { p.pointer(k, x, y); });
  }
  void wheel(double x, double y, double dx, double dy) override {
    on([=](EnginePage& p) { p.wheel(x, y, dx, dy); });
  }
  void typeText(const std::string& t) override {
    on([t](EnginePage& p) { p.typeText(t); });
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

}  // namespace

}  // namespace webengine

extern "C" foundation::Result<webengine::Engine*> tvapp_web_engine_start(const webengine::EngineOptions* options) {
  auto engine = std::make_unique<webengine::WebKitEngine>(*options);
  if (auto started = engine->start(); !started) return started.failure();
  return engine.release();
}

// The pages of the web engine on WebKitGTK, on the engine's thread (EnginePage.h).
#include "platform/webengine/EnginePage.h"

#include "platform/webengine/ReferrerRule.h"
#include "platform/webengine/ServedFiles.h"
#include "platform/webengine/WebKitEngine.h"

#include <jsc/jsc.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <string_view>

namespace webengine {

namespace {

// Tells the program, from the program's own world, that the page has taken a click's release (the
// focus the click gave is in place by then). Only the engine's own events count: a page's script
// cannot make one.
constexpr const char* kClickTakenScript =
    "addEventListener('mouseup', function (e) {"
    "  if (e.isTrusted) window.webkit.messageHandlers.tvappClickTaken.postMessage('');"
    "}, true);";
// Tells the program, from the program's own world, the origin of each frame inside a page: a frame's
// document cannot change what that world sees.
constexpr const char* kFrameOriginScript =
    "if (window !== top) window.webkit.messageHandlers.tvappFrameOrigin.postMessage(String(location.origin));";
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

// A page's steps in its history (history.back(), forward(), go(n)) are the view's: its history holds
// the pages of both kinds of view, and no frame's steps. The page sees the same functions; go(0)
// reloads as ever.
constexpr const char* kHistoryScript =
    "(function(){var H=History.prototype,go=H.go,post=function(n){try{"
    "window.webkit.messageHandlers.tvappHistory.postMessage(n)}catch(e){}};"
    "H.back=function back(){post(-1)};H.forward=function forward(){post(1)};"
    "H.go=function(n){n=Math.trunc(Number(n))||0;if(!n)return go.call(this);post(n)};})();";
// How far a page's script may step at once.
constexpr int kLongestHistoryStep = 100;

// Whether a process has ended (a child not yet reaped counts as ended).
bool processEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const size_t close = line.rfind(')');
  return close == std::string::npos || line.find(" Z ", close) == close + 1;
}

// How long a person's tap or key may stand behind a step of the page. The engine itself carries
// the input's gesture for at most a second (through a timer the input's handler set); this only
// bounds the inputs a page may spend, and leaves a busy machine's slowness room.
constexpr gint64 kPersonsInputLifeMicroseconds = 10 * G_USEC_PER_SEC;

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

}  // namespace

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

// Kept a function of its own in every build, so that the leak rules find it in the stack.
[[gnu::noinline]] WebKitWebView* newWebView(const char* firstProperty, ...) {
  va_list properties;
  va_start(properties, firstProperty);
  GObject* view = g_object_new_valist(WEBKIT_TYPE_WEB_VIEW, firstProperty, properties);
  va_end(properties);
  return WEBKIT_WEB_VIEW(view);
}

template <typename F>
void EnginePage::tell(F f) {
  engine_.post([listener = listener_, f = std::move(f)]() mutable {
    if (auto l = listener.lock()) f(*l);
  });
}

bool EnginePage::ensureView(bool own) {
  if (view_ && (own != own_ || moved_)) {
    // A page of another kind than the one on show: it is shown in a view of its kind, the one kept
    // aside where there is one, else one made anew in the other process. The view on show is kept
    // aside with its page and history, for a back across kinds.
    keepShown();
    auto kept = std::find_if(kept_.begin(), kept_.end(), [own](const KeptView& k) { return k.own == own && !k.moved; });
    if (kept != kept_.end()) {
      KeptView shown = *kept;
      kept_.erase(kept);
      showKept(shown);
    }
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
    tell([](PageListener& l) { l.pageGone("no display", {}, {}); });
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
  view_ = related ? newWebView("related-view", related, "user-content-manager", content, nullptr)
                  : newWebView("web-context", context, "user-content-manager", content, nullptr);
  engine_.viewMade(view_);
  // Each handler of the program's world with the script there that posts to it, in every frame.
  auto ownHandler = [&](const char* name, GCallback callback, const char* script) {
    g_signal_connect_data(
        content, (std::string("script-message-received::") + name).c_str(), callback, weakHandle(),
        [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<EnginePage>*>(d); }, GConnectFlags(0));
    webkit_user_content_manager_register_script_message_handler_in_world(content, name, kOwnWorld);
    WebKitUserScript* user =
        webkit_user_script_new_for_world(script, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kOwnWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, user);
    webkit_user_script_unref(user);
  };
  // The engine runs a script link and refuses a web page's link to a local file without asking the
  // navigation policy; such a tapped link is asked about like any other, and goes only on yes. The
  // handler and its listener live in a script world of the program's own, which no page script
  // sees: a page cannot post to the handler, and the listener takes only a person's click (a
  // script's click() or dispatched event is not trusted, and a page cannot make it so).
  ownHandler("tvappUnaskedLink", G_CALLBACK(onUnaskedLink),
             "addEventListener('click', function (e) {"
             "  if (!e.isTrusted) return;"
             "  var a = e.target && e.target.closest ? e.target.closest('a[href], area[href]') : null;"
             "  if (!a || typeof a.protocol !== 'string') return;"
             "  if (a.protocol !== 'javascript:' && !(a.protocol === 'file:' && location.protocol !== 'file:')) return;"
             "  e.preventDefault();"
             "  window.webkit.messageHandlers.tvappUnaskedLink.postMessage(a.href);"
             "}, true);");
  ownHandler("tvappClickTaken", G_CALLBACK(onClickTaken), kClickTakenScript);
  ownHandler("tvappFrameOrigin", G_CALLBACK(onFrameOrigin), kFrameOriginScript);
  // The page's own steps in its history go through the view's history, which holds the pages of
  // both kinds and no frame's steps: the engine's own holds a view's alone, frames' steps included.
  g_signal_connect_data(
      content, "script-message-received::tvappHistory", G_CALLBACK(onHistoryStep), weakHandle(),
      [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<EnginePage>*>(d); }, GConnectFlags(0));
  webkit_user_content_manager_register_script_message_handler(content, "tvappHistory");
  WebKitUserScript* history = webkit_user_script_new(kHistoryScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, history);
  webkit_user_script_unref(history);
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
  connect("notify::uri", G_CALLBACK(onUri));
  connect("notify::is-web-process-responsive", G_CALLBACK(onResponsive));
  connect("script-dialog", G_CALLBACK(onScriptDialog));
  connect("web-process-terminated", G_CALLBACK(onTerminated));
  connect("create", G_CALLBACK(onCreate));
  g_signal_connect_data(
      webkit_web_view_get_back_forward_list(view_), "changed", G_CALLBACK(onHistoryChanged), weakHandle(),
      [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<EnginePage>*>(d); }, GConnectFlags(0));
}

void EnginePage::destroy() {
  forgetViewState();
  // Off the engine's running thread (the engine has ended) no call is left to let go.
  if (t_engine == &engine_) engine_.dropCalls(this);
  if (window_) {
    gtk_widget_destroy(window_);
    window_ = nullptr;
    view_ = nullptr;
  }
  for (KeptView& kept : kept_) destroyKept(kept);
  kept_.clear();
  for (auto& [number, known] : items_) g_object_unref(known.item);
  items_.clear();
}

void EnginePage::destroyKept(KeptView& kept) {
  for (auto it = items_.begin(); it != items_.end();) {
    if (it->second.view != kept.view) {
      ++it;
      continue;
    }
    g_object_unref(it->second.item);
    it = items_.erase(it);
  }
  gtk_widget_destroy(kept.window);
  kept.window = nullptr;
  kept.view = nullptr;
}

void EnginePage::keepShown() {
  if (!view_) return;
  // One view a kind is kept aside: a page left long ago loads anew when stepped back to.
  for (auto it = kept_.begin(); it != kept_.end();) {
    if (it->own != own_) {
      ++it;
      continue;
    }
    destroyKept(*it);
    it = kept_.erase(it);
  }
  // A page from elsewhere keeps no process once left, nor does a page a step of our view took to a
  // process of its own. Our pages' process is shared with every open article and stays.
  const bool end = !own_ || (moved_ && pagePid_ && pagePid_ != ourPid_);
  kept_.push_back({window_, view_, own_, moved_, end, end ? 0 : pagePid_, servedFolder_, servedHtml_});
  // The page kept aside says nothing more: the one shown next is the page's.
  leave();
  forgetViewState();
  WebKitWebView* kept = view_;
  window_ = nullptr;
  view_ = nullptr;
  if (end) webkit_web_view_terminate_web_process(kept);
  capture_.forget();
  newWindows_.clear();
}

void EnginePage::showKept(KeptView kept) {
  keepShown();
  window_ = kept.window;
  view_ = kept.view;
  own_ = kept.own;
  moved_ = kept.moved;
  pagePid_ = kept.pagePid;
  servedFolder_ = kept.servedFolder;
  servedHtml_ = kept.servedHtml;
  provisional_ = false;
  const gchar* uri = webkit_web_view_get_uri(view_);
  committed_ = uri ? uri : "";
  rememberShownItem();
  // Drawn at the size in sight now.
  const double w = width_, h = height_, scale = scale_;
  width_ = height_ = 0;
  if (w > 0 && h > 0) setViewport(w, h, scale);
  capture_.forget();
  wake();
}

void EnginePage::forgetViewState() {
  if (frameTimer_) g_source_remove(frameTimer_);
  if (clickTimer_) g_source_remove(clickTimer_);
  if (stepTimer_) g_source_remove(stepTimer_);
  if (uriLook_) g_source_remove(uriLook_);
  frameTimer_ = clickTimer_ = stepTimer_ = uriLook_ = 0;
  if (shownItem_) g_object_unref(shownItem_);
  shownItem_ = nullptr;
  programUrl_.clear();
  lastLetGo_.clear();
  pagePid_ = stepPid_ = 0;
  awaitingProcess_ = 0;
  // Input for a view that goes goes nowhere.
  personsInput_ = 0;
  frameOrigins_.clear();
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
  movingAnswers_.clear();
  movingSteps_.clear();
  gestureWindows_.clear();
  traversing_ = false;
  frameInFlight_ = false;
}

void EnginePage::displayLost() {
  if (!view_) return;
  destroy();
  // The new view's first picture is sent.
  capture_.forget();
  newWindows_.clear();
  if (goneTold_) return;
  goneTold_ = true;
  tell([](PageListener& l) { l.pageGone("display ended", {}, {}); });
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
  if (!self->shows(source)) {
    cairo_surface_destroy(surface);
    return;
  }
  std::shared_ptr<Frame> frame = FrameCapture::pictureOf(surface, self->scale_);
  // The whole page's size goes with the picture, so the program's scroller matches it. Measured
  // in the program's world: the engine runs a script it is asked for as a person's gesture, and a
  // page function run from here (a replaced Array.prototype.join) would step with one several times
  // a second.
  webkit_web_view_evaluate_javascript(self->view_, FrameCapture::kContentSizeScript, -1, kOwnWorld, nullptr, nullptr,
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
  ++loadsAsked_;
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
  programUrl_ = ownLoad_;
  stepLetGo(ownLoad_);
  webkit_web_view_load_request(view_, uri);
  g_object_unref(uri);
  wake();
}

void EnginePage::loadHtml(const std::string& html, const std::string& baseUrl, const std::string& servedFolder) {
  ++loadsAsked_;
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
  programUrl_ = ownLoad_;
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
  ++loadsAsked_;
  if (!view_) return;
  leave();
  goneTold_ = false;
  const gchar* uri = webkit_web_view_get_uri(view_);
  ownLoad_ = uri ? uri : "";
  programUrl_ = ownLoad_;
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
  webkit_web_view_evaluate_javascript(view_, script, -1, kOwnWorld, nullptr, nullptr, nullptr, nullptr);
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
      if (WEBKIT_IS_NAVIGATION_POLICY_DECISION(it->second)) {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(it->second));
        const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        lastLetGo_ = uri ? uri : "";
        letGoGesture_ = webkit_navigation_action_is_user_gesture(action);
        if (movingSteps_.count(decision)) stepLetGo(lastLetGo_);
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
      // The engine reports no gesture for this load: it carries the one the window was opened with.
      lastLetGo_ = opened->second;
      letGoGesture_ = gestureWindows_.count(decision) > 0;
      webkit_web_view_load_uri(view_, opened->second.c_str());
    }
    gestureWindows_.erase(decision);
    newWindows_.erase(opened);
  }
  wake();
}

void EnginePage::answerDialog(uint64_t dialog, bool confirmed, const std::string& text) {
  auto it = dialogs_.find(dialog);
  if (it == dialogs_.end()) return;
  const auto type = webkit_script_dialog_get_dialog_type(it->second);
  if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) webkit_script_dialog_confirm_set_confirmed(it->second, confirmed);
  // A prompt closed with no text set answers the page null.
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT && confirmed) webkit_script_dialog_prompt_set_text(it->second, text.c_str());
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
    personsInput_ = g_get_monotonic_time();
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
    webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, kOwnWorld, nullptr, nullptr, nullptr, nullptr);
    wake();
  });
}

void EnginePage::key(Key key, bool shift) {
  if (!view_) return;
  input([this, key, shift] {
    if (!view_) return;
    personsInput_ = g_get_monotonic_time();
    EventTranslator::key(eventTarget(), key, shift);
    wake();
  });
}

gboolean EnginePage::onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer data) {
  auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
  if (!self) return FALSE;
  // A page kept aside takes no step of its own: it is shown again as it was left.
  if (!self->shows(view)) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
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
    self->tell([id, url, moved, load = self->mainLoad_](PageListener& l) { l.pageResponse(id, url, moved, load); });
    return TRUE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const std::string url = webkit_uri_request_get_uri(request) ? webkit_uri_request_get_uri(request) : "";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION && !self->openedByMainFrame(action)) {
    webkit_policy_decision_ignore(decision);
    self->engine_.log(false, "a window a frame of another origin opened is not opened");
    return TRUE;
  }
  const Navigation navigation = self->navigationOf(action);
  const uint64_t id = ++self->nextId_;
  StepDetails details;
  const gchar* method = webkit_uri_request_get_http_method(request);
  if (method && *method) details.method = method;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // Asked like a navigation; on yes it loads in this view.
    webkit_policy_decision_ignore(decision);
    self->newWindows_[id] = url;
    if (navigation != Navigation::Other) self->gestureWindows_.insert(id);
  } else {
    // A server's redirect while the main frame's load is under way belongs to that load (the
    // engine does not say which frame a step is of; a frame's redirect in that moment is taken
    // for the page's). It is asked about, as every step is, and is no new page of the history.
    details.redirect = webkit_navigation_action_is_redirect(action) && self->provisional_;
    details.programLoad = details.redirect && self->mainLoad_.program;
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

Navigation EnginePage::navigationOf(WebKitNavigationAction* action) {
  const WebKitNavigationType type = webkit_navigation_action_get_navigation_type(action);
  switch (type) {
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return Navigation::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD: return Navigation::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return Navigation::FormResubmitted;
    default: break;
  }
  // A redirect carries the gesture of the link or form it redirects, whose input that step spent.
  const bool gesture = webkit_navigation_action_is_user_gesture(action);
  const bool byPerson = webkit_navigation_action_is_redirect(action) ? gesture && type != WEBKIT_NAVIGATION_TYPE_OTHER
                                                                     : spendPersonsInput(gesture);
  if (!byPerson) return Navigation::Other;
  // A step the tap's handler made (it set the location) is asked about as the tapped link is.
  return type == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED ? Navigation::FormSubmitted : Navigation::LinkClicked;
}

bool EnginePage::spendPersonsInput(bool gesture) {
  if (!gesture || !personsInput_) return false;
  const bool fresh = g_get_monotonic_time() - personsInput_ <= kPersonsInputLifeMicroseconds;
  personsInput_ = 0;
  return fresh;
}

bool EnginePage::openedByMainFrame(WebKitNavigationAction* action) const {
  // The engine names the opening document only by the Referer it gives the new window's request
  // (the origin alone towards another origin). A page of the program's own (no web address) sends
  // none, and neither does a page whose referrer policy says so or a secure page opening a plain
  // one: such a window is the main frame's only where no frame of another origin is in the page,
  // which could hide itself so.
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(webkit_navigation_action_get_request(action));
  const char* referrer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  const auto opener = referrer && *referrer ? originOf(referrer) : std::nullopt;
  auto main = originOf(committed_);
  if (main && main->scheme != "http" && main->scheme != "https") main.reset();
  if (opener) return main && *opener == *main;
  const auto frames = view_ ? frameOrigins_.find(webkit_web_view_get_user_content_manager(view_)) : frameOrigins_.end();
  if (frames == frameOrigins_.end()) return true;
  return std::none_of(frames->second.begin(), frames->second.end(), [&](const std::string& frame) {
    const auto origin = originOf(frame);
    // Within a page of no web address, a frame of its own (blank, written in place) has none.
    return main ? origin != main : origin && (origin->scheme == "http" || origin->scheme == "https");
  });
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
  if (pid > 0 && own_ && !moved_) ourPid_ = pid;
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
  tell([url = mainStart_, load = mainLoad_](PageListener& l) { l.pageGone("ended", url, load); });
}

void EnginePage::onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
  if (!self || !self->shows(view)) return;
  self->wake();
  if (event == WEBKIT_LOAD_STARTED) {
    self->provisional_ = true;
    // Only the main frame's loads are told here. Its address is the one asked for, before any
    // redirect: the program's own load is known by it. The engine shows the address of a load the
    // program asked for at once, but that of the page's own step only once its page has come: until
    // then it is the step last let go.
    const gchar* uri = webkit_web_view_get_uri(view);
    self->mainStart_ = uri ? uri : "";
    if (self->mainStart_ == self->committed_ && !self->lastLetGo_.empty()) self->mainStart_ = self->lastLetGo_;
    self->mainLoad_ = MainLoad{};
    self->mainLoad_.loadsAsked = self->loadsAsked_;
    self->mainLoad_.gesture = self->letGoGesture_ && self->mainStart_ == self->lastLetGo_;
    self->lastLetGo_.clear();
    if ((!self->programUrl_.empty() && self->mainStart_ == self->programUrl_) || self->traversing_) {
      self->mainLoad_.program = true;
      self->programUrl_.clear();
    }
    self->traversalLoad_ = self->traversing_;
    self->traversing_ = false;
    self->tell([](PageListener& l) { l.pageStarted(); });
  } else if (event == WEBKIT_LOAD_REDIRECTED) {
    self->mainLoad_.redirected = true;
  } else if (event == WEBKIT_LOAD_COMMITTED) {
    self->provisional_ = false;
    // A step moved to another process has its page there now; the engine tells of that one's end.
    if (self->stepPid_) self->pagePid_ = self->stepPid_;
    self->forgetStepProcess();
    const gchar* uri = webkit_web_view_get_uri(view);
    self->committed_ = uri ? uri : "";
    self->frameOrigins_.erase(webkit_web_view_get_user_content_manager(view));
    self->leaving_ = false;
    // Whatever load the program asked for, the one that has its page now is the last.
    self->programUrl_.clear();
    self->rememberShownItem();
    const uint64_t item = self->traversalLoad_ ? self->traversalItem_ : self->itemNumber(view, self->shownItem_);
    self->traversalLoad_ = false;
    self->tell(
        [url = self->committed_, load = self->mainLoad_, item](PageListener& l) { l.pageCommitted(url, load, item); });
  } else if (event == WEBKIT_LOAD_FINISHED) {
    self->provisional_ = false;
    // The finished page's picture is sent even when it looks as the one before.
    self->capture_.forget();
    const gchar* uri = webkit_web_view_get_uri(view);
    std::string u = uri ? uri : "";
    // The title as the page's document has it by now (the view's own may lag a turn behind).
    webkit_web_view_evaluate_javascript(
        view, "document.title", -1, kOwnWorld, nullptr, nullptr,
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

gboolean EnginePage::onLoadFailed(WebKitWebView* view, WebKitLoadEvent event, gchar* failingUri, GError* error,
                                  gpointer data) {
  auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
  if (!self) return FALSE;
  if (!self->shows(view)) return TRUE;
  self->provisional_ = false;
  self->traversing_ = self->traversalLoad_ = false;
  self->forgetStepProcess();
  // A load the program refused or replaced is no failure.
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
    return TRUE;
  self->leaving_ = false;
  MainLoad load = self->mainLoad_;
  // A load of the program's that failed before it started, or after its page had come, is the
  // history's page that failed, not a step of its own.
  if (!self->programUrl_.empty()) load = MainLoad{true, false, self->loadsAsked_, false};
  if (event == WEBKIT_LOAD_COMMITTED) load.program = true;
  self->programUrl_.clear();
  std::string message = error ? error->message : "";
  std::string url = self->mainStart_.empty() && failingUri ? failingUri : self->mainStart_;
  self->tell([message, url, load](PageListener& l) { l.pageFailed(message, url, load); });
  return TRUE;
}

void EnginePage::onProgress(GObject* object, GParamSpec*, gpointer data) {
  auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
  if (!self || !self->shows(object)) return;
  const double progress = webkit_web_view_get_estimated_load_progress(WEBKIT_WEB_VIEW(object));
  self->wake();
  self->tell([progress](PageListener& l) { l.pageProgress(progress); });
}

void EnginePage::onUri(GObject* object, GParamSpec*, gpointer data) {
  auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
  if (!self || self->uriLook_ || !self->shows(object)) return;
  // Looked at once the engine has told what came with the change: a load's start or redirect
  // changes the address too, and the engine tells of the address before it tells of the load.
  self->uriLook_ = g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer d) -> gboolean {
        if (auto page = static_cast<std::weak_ptr<EnginePage>*>(d)->lock()) {
          page->uriLook_ = 0;
          page->lookAtUri();
        }
        return G_SOURCE_REMOVE;
      },
      self->weakHandle(), [](gpointer d) { delete static_cast<std::weak_ptr<EnginePage>*>(d); });
}

void EnginePage::lookAtUri() {
  if (!view_ || provisional_) return;
  const gchar* uri = webkit_web_view_get_uri(view_);
  const std::string moved = uri ? uri : "";
  // A load that failed or was refused gives the address of the page on show back.
  if (moved.empty() || moved == committed_) return;
  // The program's step to an item within the document on show moves it with no load: it is over.
  const bool traversed = traversing_;
  traversing_ = false;
  if (traversed) leaving_ = false;
  // The engine shows the address of a load the program asked for at once, before the load starts;
  // only one that differs from the page on show by its fragment alone is no load but a move.
  auto document = [](const std::string& url) { return url.substr(0, url.find('#')); };
  if (!traversed && (moved == programUrl_ || moved == lastLetGo_) && document(moved) != document(committed_)) return;
  committed_ = moved;
  // The engine makes a step of its own history for a fragment followed and the page's pushState,
  // and changes the one on show for its replaceState: a step the program was not told of is new.
  rememberShownItem();
  bool added = false;
  const uint64_t item = traversed ? traversalItem_ : itemNumber(view_, shownItem_, &added);
  tell(
      [moved, added, asked = loadsAsked_, item](PageListener& l) { l.pageMovedInDocument(moved, added, asked, item); });
  // The program's load of an address the page already shows, but for its fragment, moves within
  // the document and loads nothing: it is over.
  if (moved == programUrl_ || traversed) {
    programUrl_.clear();
    const gchar* title = webkit_web_view_get_title(view_);
    tell([t = std::string(title ? title : ""), moved](PageListener& l) { l.pageFinished(t, moved); });
  }
}

void EnginePage::rememberShownItem() {
  WebKitBackForwardListItem* item =
      webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view_));
  if (item == shownItem_) return;
  if (shownItem_) g_object_unref(shownItem_);
  shownItem_ = item ? WEBKIT_BACK_FORWARD_LIST_ITEM(g_object_ref(item)) : nullptr;
}

uint64_t EnginePage::itemNumber(WebKitWebView* view, WebKitBackForwardListItem* item, bool* fresh) {
  if (fresh) *fresh = false;
  if (!item) return 0;
  for (const auto& [number, known] : items_)
    if (known.item == item) return number;
  if (fresh) *fresh = true;
  items_[++lastItem_] = {view, WEBKIT_BACK_FORWARD_LIST_ITEM(g_object_ref(item))};
  return lastItem_;
}

void EnginePage::onHistoryChanged(WebKitBackForwardList* list, WebKitBackForwardListItem* added, gpointer removed,
                                  gpointer data) {
  auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
  if (!self) return;
  // Steps the engine let go are stepped to no more: their pages load anew.
  for (GList* gone = static_cast<GList*>(removed); gone; gone = gone->next)
    for (auto it = self->items_.begin(); it != self->items_.end(); ++it)
      if (it->second.item == gone->data) {
        g_object_unref(it->second.item);
        self->items_.erase(it);
        break;
      }
  if (!added || !self->view_ || webkit_web_view_get_back_forward_list(self->view_) != list) return;
  // A new step while the page is loading is the load's, told when it commits; one with another
  // address is a step within the document, told when the address changes. One at the address on
  // show with nothing loading is a frame's: the page on show is the same, now as that step.
  if (self->provisional_ || webkit_web_view_is_loading(self->view_)) return;
  const gchar* uri = webkit_back_forward_list_item_get_uri(added);
  if (!uri || self->committed_ != uri) return;
  bool fresh = false;
  const uint64_t item = self->itemNumber(self->view_, added, &fresh);
  self->rememberShownItem();
  self->tell([item, asked = self->loadsAsked_](PageListener& l) { l.pageFrameStepped(item, asked); });
}

void EnginePage::onHistoryStep(WebKitUserContentManager* content, WebKitJavascriptResult* result, gpointer data) {
  auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
  if (!self || !self->view_ || webkit_web_view_get_user_content_manager(self->view_) != content) return;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!value || !jsc_value_is_number(value)) return;
  const double asked = jsc_value_to_double(value);
  if (!(asked >= -kLongestHistoryStep && asked <= kLongestHistoryStep)) return;
  const int delta = int(asked);
  if (delta != 0) self->tell([delta](PageListener& l) { l.pageHistoryStep(delta); });
}

void EnginePage::goTo(uint64_t number, const Request& fallback) {
  auto known = items_.find(number);
  WebKitWebView* holder = known != items_.end() ? known->second.view : nullptr;
  WebKitBackForwardListItem* item = holder ? known->second.item : nullptr;
  // The step must still be in its view's history (a later step from before it let it go).
  bool held = false;
  if (item) {
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(holder);
    held = webkit_back_forward_list_get_current_item(list) == item;
    for (GList* (*part)(WebKitBackForwardList*) :
         {webkit_back_forward_list_get_back_list, webkit_back_forward_list_get_forward_list}) {
      GList* steps = part(list);
      held = held || g_list_find(steps, item);
      g_list_free(steps);
    }
  }
  if (!held || ended_) {
    load(fallback);
    return;
  }
  ++loadsAsked_;
  if (holder != view_) {
    // A page kept aside whose process ended loads anew, in a view of its kind.
    auto kept = std::find_if(kept_.begin(), kept_.end(), [holder](const KeptView& k) { return k.view == holder; });
    if (kept == kept_.end() || kept->ended) {
      --loadsAsked_;
      load(fallback);
      return;
    }
    KeptView shown = *kept;
    kept_.erase(kept);
    showKept(shown);
  }
  leave();
  goneTold_ = false;
  programUrl_.clear();
  WebKitBackForwardListItem* current =
      webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view_));
  const gchar* shownUri = webkit_web_view_get_uri(view_);
  const std::string shown = shownUri ? shownUri : "";
  const char* itemUri = webkit_back_forward_list_item_get_uri(item);
  // A page kept as it was, or a step within the document at the same address, moves nothing the
  // engine tells of: it is over at once (a load it starts after all tells of itself).
  bool over = false;
  if (item == current) {
    over = true;
  } else {
    traversing_ = true;
    webkit_web_view_go_to_back_forward_list_item(view_, item);
    over = itemUri && shown == itemUri;
  }
  traversalItem_ = number;
  if (over) {
    traversing_ = false;
    leaving_ = false;
    const gchar* title = webkit_web_view_get_title(view_);
    tell([shown, number, asked = loadsAsked_, t = std::string(title ? title : "")](PageListener& l) {
      l.pageMovedInDocument(shown, false, asked, number);
      l.pageFinished(t, shown);
    });
  }
  capture_.forget();
  wake();
}

void EnginePage::onResponsive(GObject* object, GParamSpec*, gpointer data) {
  auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
  if (!self || !self->shows(object)) return;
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

gboolean EnginePage::onScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer data) {
  auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
  if (!self) return FALSE;
  // A page kept aside is not on show: its dialog is answered as dismissed, unshown.
  if (!self->shows(view)) return TRUE;
  // Handled here, unshown, it is answered as dismissed.
  if (self->leaving_) return TRUE;
  const auto type = webkit_script_dialog_get_dialog_type(dialog);
  // A leave-page question: answered as if dismissed.
  if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) return TRUE;
  const uint64_t id = ++self->nextId_;
  self->dialogs_[id] = webkit_script_dialog_ref(dialog);
  const std::string message = webkit_script_dialog_get_message(dialog);
  const bool confirm = type != WEBKIT_SCRIPT_DIALOG_ALERT;
  std::optional<std::string> prompt;
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    const gchar* text = webkit_script_dialog_prompt_get_default_text(dialog);
    prompt = text ? text : "";
  }
  self->tell([id, message, confirm, prompt](PageListener& l) { l.pageDialog(id, message, confirm, prompt); });
  return TRUE;
}

void EnginePage::onTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
  if (!self) return;
  if (!self->shows(view)) {
    // A page kept aside whose process ended loads anew when stepped back to.
    for (KeptView& kept : self->kept_)
      if (kept.view == view) kept.ended = true;
    return;
  }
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
  self->tell([reasonText](PageListener& l) { l.pageGone(reasonText, {}, {}); });
}

void EnginePage::onUnaskedLink(WebKitUserContentManager* content, WebKitJavascriptResult* result, gpointer data) {
  auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
  if (!self || !self->view_ || webkit_web_view_get_user_content_manager(self->view_) != content) return;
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

void EnginePage::onFrameOrigin(WebKitUserContentManager* content, WebKitJavascriptResult* result, gpointer data) {
  auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
  JSCValue* value = self ? webkit_javascript_result_get_js_value(result) : nullptr;
  if (!value || !jsc_value_is_string(value)) return;
  gchar* origin = jsc_value_to_string(value);
  self->frameOrigins_[content].insert(origin ? origin : "null");
  g_free(origin);
}

GtkWidget* EnginePage::onCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) {
  // No window is made: a link's new window was asked about by its policy decision, and a script's
  // (window.open) is asked about here as a tapped link is, when a tap stands behind it. One the
  // page opens by itself is not opened, as a browser stops a pop-up.
  auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
  if (!self || !self->shows(view)) return nullptr;
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  const std::string url = uri ? uri : "";
  if (url.empty() || url == "about:blank") return nullptr;
  if (!self->openedByMainFrame(action)) {
    self->engine_.log(false, "a window a frame of another origin opened is not opened");
    return nullptr;
  }
  if (!self->spendPersonsInput(webkit_navigation_action_is_user_gesture(action))) {
    self->engine_.log(false, "a window a page opened by itself is not opened");
    return nullptr;
  }
  // On yes it loads in this view, as a new window's address does, with the person's gesture.
  const uint64_t id = ++self->nextId_;
  self->newWindows_[id] = url;
  self->gestureWindows_.insert(id);
  self->tell([id, url](PageListener& l) { l.pageNavigation(id, url, Navigation::LinkClicked); });
  return nullptr;
}

}  // namespace webengine

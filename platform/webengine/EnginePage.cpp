// The pages of the web engine on WebKitGTK, on the engine's thread (EnginePage.h): the view a page
// is shown in, made with the program's own script world, and let go. What the page does once made
// stands in the EnginePage*.cpp files beside this one, an idea a file.
#include "platform/webengine/EnginePage.h"

#include "platform/webengine/EnginePageTell.h"

#include <jsc/jsc.h>

#include <algorithm>
#include <cstdarg>

namespace webengine {

namespace {

// Tells the program, from the program's own world, that the page has taken a click's release (the
// focus the click gave is in place by then). Only the engine's own events count: a page's script
// cannot make one.
constexpr const char* kClickTakenScript =
    "addEventListener('mouseup', function (e) {"
    "  if (e.isTrusted) window.webkit.messageHandlers.tvappClickTaken.postMessage('');"
    "}, true);";
// Judges a person's press where the page's process takes it, in the program's own world, before any
// listener of the page's or of the program's: a press made before the document began (its time is
// when the person pressed) was made on the document before, and goes nowhere here, with its release
// and its click; a page's script can neither see this nor make a trusted event. The engine gives a
// press made before the document's time origin (which the link's step sets, often after a quick
// second click) the time 0, so that one is refused too. The engine may time the pointer's event and
// the mouse's event of one press apart: either one made early refuses the press.
constexpr const char* kPressJudgeScript =
    "(function () {"
    "  var start = performance.now(), refused = false, pointerDown = false;"
    "  function judge(e) {"
    "    if (!e.isTrusted) return;"
    "    var early = e.timeStamp < start;"
    "    if (e.type === 'pointerdown') { refused = early; pointerDown = true; }"
    "    else if (e.type === 'mousedown') { refused = (pointerDown && refused) || early; pointerDown = false; }"
    "    if (!refused) return;"
    "    e.stopImmediatePropagation();"
    "    e.preventDefault();"
    "    if (e.type === 'mouseup') {"
    "      try { window.webkit.messageHandlers.tvappClickTaken.postMessage(''); } catch (x) {}"
    "    }"
    "  }"
    "  ['pointerdown', 'mousedown', 'pointerup', 'mouseup', 'click', 'auxclick', 'dblclick', 'contextmenu']"
    "    .forEach(function (type) { addEventListener(type, judge, true); });"
    "})();";
// Tells the program, from the program's own world, the origin and address of each frame's document
// inside a page as it comes (before any script of its own), and how many frames the main frame's own
// document holds as they are added (a frame whose document runs no script says nothing of itself): a
// frame's document cannot change what that world sees.
constexpr const char* kFrameOriginScript =
    "(function () {"
    "  var post = function (s) { window.webkit.messageHandlers.tvappFrameOrigin.postMessage(s); };"
    "  if (window !== top) { post('frame ' + String(location.origin) + ' ' + String(location.href)); return; }"
    "  var told = 0, look = function () { if (window.length > told) { told = window.length; post('count ' + told); } };"
    "  new MutationObserver(look).observe(document, {childList: true, subtree: true});"
    "})();";
// Tells the program, from the program's own world, where a person's click landed: in the main
// frame's own document or in a frame inside it (a click reaches only the document it lands in), and
// the link it landed on. Only the engine's own events count, and a page's script can neither post
// here nor stop the listener, which is in place before any of the page's own.
constexpr const char* kTapScript =
    "addEventListener('click', function (e) {"
    "  if (!e.isTrusted) return;"
    "  var a = e.target && e.target.closest ? e.target.closest('a[href], area[href]') : null;"
    "  var link = a && typeof a.href === 'string' ? a.href : '';"
    "  window.webkit.messageHandlers.tvappTap.postMessage((window === top ? 'main ' : 'frame ') + link);"
    "}, true);";
// Tells the program, from the program's own world, that the main frame's document changed its size
// (a picture came, a font, the page's script), however long after the load: the engine looks at the
// page again, and its next picture carries the new size. Without it a page at rest for a few seconds
// would keep the size it had.
constexpr const char* kResizedScript =
    "if (window === top && typeof ResizeObserver === 'function') {"
    "  new ResizeObserver(function () { window.webkit.messageHandlers.tvappResized.postMessage(''); })"
    "    .observe(document.documentElement);"
    "}";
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
  // Typed text and compositions reach whatever field has the page's focus, in any frame.
  GObject* method = newPageInputMethod(onCaretArea, weakHandle(),
                                       [](gpointer d) { delete static_cast<std::weak_ptr<EnginePage>*>(d); });
  webkit_web_view_set_input_method_context(view_, WEBKIT_INPUT_METHOD_CONTEXT(method));
  g_object_unref(method);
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
  WebKitUserScript* presses =
      webkit_user_script_new_for_world(kPressJudgeScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kOwnWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, presses);
  webkit_user_script_unref(presses);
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
  ownHandler("tvappTap", G_CALLBACK(onTap), kTapScript);
  ownHandler("tvappResized", G_CALLBACK(onResized), kResizedScript);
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
  // No window system makes an offscreen window the active one: the engine is told so, as of the
  // window in front, so that the page knows it has the focus (document.hasFocus()), draws the caret
  // of a focused field and its selection as the chosen one. GTK's own handling of a window's focus
  // is the window system's (an offscreen window has none there): it is not run.
  if (GdkWindow* drawn = gtk_widget_get_window(window_)) {
    GdkEvent* focus = gdk_event_new(GDK_FOCUS_CHANGE);
    focus->focus_change.window = GDK_WINDOW(g_object_ref(drawn));
    focus->focus_change.send_event = TRUE;
    focus->focus_change.in = TRUE;
    g_signal_connect(window_, "focus-in-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean { return TRUE; }), nullptr);
    gboolean stopped = FALSE;
    g_signal_emit_by_name(window_, "focus-in-event", focus, &stopped);
    gtk_widget_send_focus_change(GTK_WIDGET(view_), focus);
    gdk_event_free(focus);
  }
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
  connect("notify::title", G_CALLBACK(onTitle));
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
  if (caretHiding_) webkit_user_style_sheet_unref(caretHiding_);
  caretHiding_ = nullptr;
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
  tap_.reset();
  caretArea_.reset();
  frameOrigins_.clear();
  frameDocuments_.clear();
  framesCounted_.clear();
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

}  // namespace webengine

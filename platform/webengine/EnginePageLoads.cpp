// A page's loads: those the program asks for (its files served to its own pages alone), and what
// the engine tells of the main frame's load from its start to its finish or failure.
#include "platform/webengine/EnginePage.h"

#include "platform/webengine/EnginePageTell.h"
#include "platform/webengine/ServedFiles.h"

#include <jsc/jsc.h>

#include <string_view>

namespace webengine {

void EnginePage::load(const Request& request) {
  ++loadsAsked_;
  stepBefore_ = 0;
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
  stepBefore_ = 0;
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
  stepBefore_ = 0;
  if (!view_) return;
  leave();
  goneTold_ = false;
  // Asked about as the page's own reload is: a form's answer is sent again only when the person
  // says so.
  const gchar* uri = webkit_web_view_get_uri(view_);
  programUrl_ = uri ? uri : "";
  webkit_web_view_reload(view_);
  wake();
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
    self->stepBefore_ = 0;
    self->tell([](PageListener& l) { l.pageStarted(); });
  } else if (event == WEBKIT_LOAD_REDIRECTED) {
    self->mainLoad_.redirected = true;
  } else if (event == WEBKIT_LOAD_COMMITTED) {
    self->provisional_ = false;
    ++self->documents_;
    // A step moved to another process has its page there now; the engine tells of that one's end.
    if (self->stepPid_) self->pagePid_ = self->stepPid_;
    self->forgetStepProcess();
    const gchar* uri = webkit_web_view_get_uri(view);
    self->committed_ = uri ? uri : "";
    self->frameOrigins_.erase(webkit_web_view_get_user_content_manager(view));
    self->frameDocuments_.erase(webkit_web_view_get_user_content_manager(view));
    self->framesCounted_.erase(webkit_web_view_get_user_content_manager(view));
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
  self->stepBefore_ = 0;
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

void EnginePage::onTitle(GObject* object, GParamSpec*, gpointer data) {
  auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
  if (!self || !self->shows(object)) return;
  const gchar* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(object));
  self->tell([t = std::string(title ? title : "")](PageListener& l) { l.pageTitleChanged(t); });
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

}  // namespace webengine

// A page's steps asked of the program: the engine's policy decisions, the windows a page opens and
// the links the engine would follow unasked, each held until the program's answer.
#include "platform/webengine/EnginePage.h"

#include "platform/webengine/EnginePageTell.h"
#include "platform/webengine/ReferrerRule.h"

#include <algorithm>
#include <cstdlib>

namespace webengine {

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
      // The program's step back or forward refused before its load began (a form's answer the
      // person would not send again): the page on show stays, and the step is over.
      bool stepRefused = false;
      if (stepBefore_ && WEBKIT_IS_NAVIGATION_POLICY_DECISION(it->second)) {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(it->second));
        const WebKitNavigationType type = webkit_navigation_action_get_navigation_type(action);
        const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        stepRefused =
            (type == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD || type == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED) && uri &&
            stepTargetUrl_ == uri;
      }
      // A reload of a form's answer the person would not send again: the page on show stays, and
      // keeps its dialogs.
      if (!stepRefused && WEBKIT_IS_NAVIGATION_POLICY_DECISION(it->second) &&
          webkit_navigation_action_get_navigation_type(webkit_navigation_policy_decision_get_navigation_action(
              WEBKIT_NAVIGATION_POLICY_DECISION(it->second))) == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED)
        leaving_ = false;
      webkit_policy_decision_ignore(it->second);
      if (stepRefused) this->stepRefused();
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
  // Where the person's tap landed is read before the step spends it.
  const std::optional<Tap> tap = self->personsTap();
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION && !self->openedByMainFrame(action, url, tap)) {
    webkit_policy_decision_ignore(decision);
    self->windowRefused(action, url, tap);
    return TRUE;
  }
  const Navigation navigation = self->navigationOf(action);
  const uint64_t id = ++self->nextId_;
  StepDetails details;
  if (!webkit_navigation_action_is_redirect(action)) {
    details.mainDocument = self->mainSender(action, url, tap, &details.senderDoubt);
    details.tappedInMain =
        (navigation == Navigation::LinkClicked || navigation == Navigation::FormSubmitted) && tap && tap->main;
  }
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

std::optional<EnginePage::Tap> EnginePage::personsTap() const {
  if (!tap_ || !personsInput_ || tap_->input != personsInput_) return std::nullopt;
  return tap_;
}

bool EnginePage::openedByMainFrame(WebKitNavigationAction* action, const std::string& url,
                                   const std::optional<Tap>& tap) const {
  // The engine names the opening document only by the Referer it gives the new window's request
  // (the origin alone towards another origin). A page of the program's own (no web address) sends
  // none, and neither does a page whose referrer policy says so, a noreferrer link or a secure page
  // opening a plain one.
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(webkit_navigation_action_get_request(action));
  const char* referrer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  const auto opener = referrer && *referrer ? originOf(referrer) : std::nullopt;
  auto main = originOf(committed_);
  if (main && main->scheme != "http" && main->scheme != "https") main.reset();
  if (opener) return main && *opener == *main;
  // Without one, the window the person's tap on a link of the main frame's own document opens is
  // that document's: a click in a frame never reaches it, and a frame handed the tap's gesture (a
  // message the page posted to it) opens no window at that link's address.
  if (tap && tap->main && !tap->link.empty() && tap->link == url && webkit_navigation_action_is_user_gesture(action))
    return true;
  // Any other is the main frame's only where no frame of another origin is in the page, which could
  // hide itself so.
  const auto frames = view_ ? frameOrigins_.find(webkit_web_view_get_user_content_manager(view_)) : frameOrigins_.end();
  if (frames == frameOrigins_.end()) return true;
  return std::none_of(frames->second.begin(), frames->second.end(), [&](const std::string& frame) {
    const auto origin = originOf(frame);
    // Within a page of no web address, a frame of its own (blank, written in place) has none.
    return main ? origin != main : origin && (origin->scheme == "http" || origin->scheme == "https");
  });
}

std::string EnginePage::mainSender(WebKitNavigationAction* action, const std::string& url,
                                   const std::optional<Tap>& tap, std::string* doubt) const {
  auto refused = [doubt](const char* why) {
    if (doubt) *doubt = why;
    return std::string();
  };
  const auto main = originOf(committed_);
  if (!main) return refused("the page on show has no web address");
  // The person's tap on that very link in the main frame's own document (the engine's own click,
  // which reaches only the document it lands in), whatever Referer the link sends.
  if (tap && tap->main && !tap->link.empty() && tap->link == url && webkit_navigation_action_is_user_gesture(action))
    return committed_;
  // The engine's Referer is the sending document's address (or its origin alone, or nothing, as
  // that document's policy says), made by the engine: a document of another origin (a frame, or a
  // page the view has since left) cannot make it name our page.
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(webkit_navigation_action_get_request(action));
  const char* referrer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  const bool named = referrer && *referrer;
  if (named && originOf(referrer) != main) return refused("it names a document of another origin as its sender");
  const void* content = view_ ? webkit_web_view_get_user_content_manager(view_) : nullptr;
  const auto documents = frameDocuments_.find(content);
  const auto counted = framesCounted_.find(content);
  const size_t told = documents == frameDocuments_.end() ? 0 : documents->second.size();
  const size_t seen = counted == framesCounted_.end() ? 0 : counted->second;
  // With no frame in the page, no other document can step: the main document's script asks in any
  // form (a jump to the program's own scheme carries no Referer).
  if (told == 0 && seen == 0) return committed_;
  // Beside frames, the step names the main document's very address: a frame of our origin can be
  // at our page's very address, or in a document that names its parent's (written in place, blank,
  // a blob); one that runs no script says nothing of itself, but names our page only where our page
  // itself wrote it so.
  if (!named) return refused("beside a frame inside the page, a step naming no sender may be the frame's");
  auto document = [](std::string_view address) { return std::string(address.substr(0, address.find('#'))); };
  const std::string sender = document(referrer);
  if (sender != document(committed_)) return refused("it names another document than the page's own as its sender");
  if (documents == frameDocuments_.end()) return committed_;
  for (const auto& [origin, address] : documents->second) {
    if (originOf(origin) != main) continue;
    if (document(address) == sender || (!address.starts_with("http://") && !address.starts_with("https://")))
      return refused("a frame of the page's own origin may have sent it");
  }
  return committed_;
}

void EnginePage::windowRefused(WebKitNavigationAction* action, const std::string& url, const std::optional<Tap>& tap) {
  engine_.log(false, "a window a frame of another origin opened is not opened");
  // A person who tapped a link in a frame (an advert) hears that it does not open. A window a frame
  // opens on a tap on our page (handed its gesture) is the frame's doing alone: nothing is said.
  if (!tap || tap->main || !spendPersonsInput(webkit_navigation_action_is_user_gesture(action))) return;
  StepDetails details;
  details.refusedWindow = true;
  tell(
      [id = ++nextId_, url, details](PageListener& l) { l.pageNavigation(id, url, Navigation::LinkClicked, details); });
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

void EnginePage::onTap(WebKitUserContentManager* content, WebKitJavascriptResult* result, gpointer data) {
  auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
  if (!self || !self->view_ || webkit_web_view_get_user_content_manager(self->view_) != content) return;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!value || !jsc_value_is_string(value)) return;
  char* text = jsc_value_to_string(value);
  const std::string told = text ? text : "";
  g_free(text);
  const size_t space = told.find(' ');
  if (space == std::string::npos) return;
  // The click comes with the person's input the program sent last, which a step may yet spend.
  self->tap_ = Tap{told.compare(0, space, "main") == 0, told.substr(space + 1), self->personsInput_};
}

void EnginePage::onFrameOrigin(WebKitUserContentManager* content, WebKitJavascriptResult* result, gpointer data) {
  auto self = static_cast<std::weak_ptr<EnginePage>*>(data)->lock();
  JSCValue* value = self ? webkit_javascript_result_get_js_value(result) : nullptr;
  if (!value || !jsc_value_is_string(value)) return;
  gchar* text = jsc_value_to_string(value);
  const std::string told = text ? text : "";
  g_free(text);
  if (told.starts_with("count ")) {
    size_t& counted = self->framesCounted_[content];
    counted = std::max<size_t>(counted, std::strtoul(told.c_str() + 6, nullptr, 10));
    return;
  }
  // "frame ORIGIN ADDRESS": neither holds a space.
  if (!told.starts_with("frame ")) return;
  const size_t space = told.find(' ', 6);
  const std::string origin = told.substr(6, space == std::string::npos ? std::string::npos : space - 6);
  self->frameOrigins_[content].insert(origin.empty() ? "null" : origin);
  self->frameDocuments_[content].emplace(origin, space == std::string::npos ? "" : told.substr(space + 1));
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
  const std::optional<Tap> tap = self->personsTap();
  if (!self->openedByMainFrame(action, url, tap)) {
    self->windowRefused(action, url, tap);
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
  StepDetails details;
  details.mainDocument = self->mainSender(action, url, tap, &details.senderDoubt);
  details.tappedInMain = tap && tap->main;
  self->tell([id, url, details](PageListener& l) { l.pageNavigation(id, url, Navigation::LinkClicked, details); });
  return nullptr;
}

}  // namespace webengine

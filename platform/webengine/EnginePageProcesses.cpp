// A page's web processes: which step goes to a process of its own, the process a step went to
// watched until its page comes, and a process that stops answering or ends.
#include "platform/webengine/EnginePage.h"

#include "platform/webengine/EnginePageTell.h"

#include <fstream>

namespace webengine {

namespace {

// Whether a process has ended (a child not yet reaped counts as ended).
bool processEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const size_t close = line.rfind(')');
  return close == std::string::npos || line.find(" Z ", close) == close + 1;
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

}  // namespace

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

}  // namespace webengine

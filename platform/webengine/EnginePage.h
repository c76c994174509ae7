#pragma once

// A page of the web engine (WebKitEngine.h): a WebKitWebView in an offscreen window, on the
// engine's thread.

#include "platform/webengine/EventTranslation.h"
#include "platform/webengine/FrameCapture.h"
#include "platform/webengine/WebEngine.h"

#include <gtk/gtk.h>
#include <sys/types.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace webengine {

// The script world of the program's own: the page's scripts neither see nor change what runs there.
constexpr const char* kOwnWorld = "tvapp";

// How often the process a step was moved to is looked at until the step's page commits there, and
// how long after the step is let go its process may start its page (a busy machine's start).
constexpr guint kStepProcessLookMs = 100;
constexpr int kStepProcessWaitSeconds = 10;

class WebKitEngine;

// An offscreen window drawn in memory alone. GTK draws an offscreen window on a surface made like
// its display's, which is the X server's: once the private display has ended, the engine's
// connection to it is broken, and a view drawn there wrote into the broken connection's buffers and
// ended the program. The pictures the program shows come from the web processes, never from here.
GtkWidget* newMemoryWindow();

// Every view of the engine is made here, with the properties given (ending in null). The script
// engine's global object, which a view makes, keeps blocks for the life of the process, made in the
// script engine's frames, which have no names: the test programs' leak rules name this function
// for them, so that a GObject made anywhere else by our code and never let go is still reported.
WebKitWebView* newWebView(const char* firstProperty, ...);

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
  // A picture's call: how many size changes of the document had been seen when it was asked for.
  uint64_t resizes = 0;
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
  // Steps to a page of the history the engine told of (pageCommitted, pageMovedInDocument), in the
  // view of the page that holds it; where none holds it any longer, `fallback` loads anew.
  void goTo(uint64_t item, const Request& fallback);
  void setViewport(double width, double height, double scale);
  void scrollTo(double x, double y);
  // In the page's world, or in the named one.
  void evaluate(const std::string& script, ScriptDone done, const char* world = nullptr);
  void decide(uint64_t decision, bool allow);
  void answerDialog(uint64_t dialog, bool confirmed, const std::string& text);
  void pointer(Pointer kind, double x, double y, uint64_t document, int64_t pressedAt);
  void wheel(double x, double y, double dx, double dy);
  void typeText(const std::string& text);
  void compose(const std::string& text, size_t cursor);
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
  static void onUri(GObject*, GParamSpec*, gpointer);
  static void onTitle(GObject*, GParamSpec*, gpointer);
  // The main frame's address changed with no load under way: a step within its document.
  void lookAtUri();
  // The engine's history step now on show, which a step within the document is told apart by.
  void rememberShownItem();
  // The number the program is told an item of a view's history by (made at its first telling), and
  // whether it is told of it for the first time.
  uint64_t itemNumber(WebKitWebView* view, WebKitBackForwardListItem* item, bool* fresh = nullptr);
  // The view's list took a step or let steps go. A step with no load under way at the address on
  // show is a frame's: the page on show is now that step.
  static void onHistoryChanged(WebKitBackForwardList*, WebKitBackForwardListItem* added, gpointer removed, gpointer);
  // The page's script asked to step in the history (history.back(), forward(), go(n)).
  static void onHistoryStep(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer);
  // Whether the signal comes from the view on show: a view kept aside takes no steps of its own,
  // shows no dialogs and tells nothing.
  bool shows(gconstpointer view) const { return view_ && view == static_cast<gconstpointer>(view_); }
  // The view on show, with its page and history, goes aside (one view a kind is kept; the one kept
  // before goes), or a view kept aside is shown again as it was left. A page from elsewhere left
  // keeps no process: only its history is kept, and it loads anew when stepped back to.
  struct KeptView {
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    bool own = true, moved = false;
    // Its process was ended as it went aside: stepped back to, its page loads anew.
    bool ended = false;
    pid_t pagePid = 0;
    std::string servedFolder, servedHtml;
  };
  void keepShown();
  void showKept(KeptView kept);
  void destroyKept(KeptView& kept);
  // Lets go of what the page knew of the view on show, the view itself left as it is.
  void forgetViewState();
  static void onResponsive(GObject*, GParamSpec*, gpointer);
  static gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer);
  static void onTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer);
  static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer);
  static void onUnaskedLink(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer);
  static void onClickTaken(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer);
  static void onFrameOrigin(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer);
  // The page took a person's click: in the main frame's own document or in a frame, on a link or not.
  static void onTap(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer);
  // The engine placed the caret of the field being edited (the view's pixels).
  static void onCaretArea(gpointer page, int x, int y, int width, int height);
  void watchClicks();
  void lookAtClicks();
  struct SnapshotAnswer {
    PendingCall call;
    std::shared_ptr<EnginePage> self;
    cairo_surface_t* surface = nullptr;
  };
  static std::optional<SnapshotAnswer> snapshotAnswer(GObject*, GAsyncResult*, gpointer);
  static void onSnapshot(GObject*, GAsyncResult*, gpointer);
  // The same moment drawn without caret or selection, for the caret's hidden half.
  static void onBareSnapshot(GObject*, GAsyncResult*, gpointer);
  // The whole page's size is measured for the picture, then it goes out; `resizes` is the count of size
  // changes seen when the picture was asked for.
  void measure(std::shared_ptr<Frame> frame, uint64_t resizes);
  static void onContentSize(GObject*, GAsyncResult*, gpointer);
  // The main frame's document changed its size.
  static void onResized(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer);
  // The kind of a step as the program asks about it. A link followed, a form sent or a step the
  // page's script made counts as the person's only when the engine says a person's input stands
  // behind it (a script's click(), dispatched event or timer of its own has none) and a tap or key
  // the person gave this page is left to spend on it: one input, one step of the person's, so a
  // handler cannot make one tap into many questions.
  Navigation navigationOf(WebKitNavigationAction* action);
  bool spendPersonsInput(bool gesture);
  // Where the page took the person's tap or key that a step may yet spend, as the program's own
  // listener saw its click: none where it has not (yet) told of one for that input.
  struct Tap {
    // In the main frame's own document, not in a frame inside it.
    bool main = false;
    // The link tapped (its address as the page resolved it), or empty.
    std::string link;
    // The person's input it came with (personsInput_).
    gint64 input = 0;
  };
  std::optional<Tap> personsTap() const;
  // Whether a new window was opened by the main frame's document (or one of its origin): a frame of
  // another origin inside the page (an advert) opens none in its place, whatever gesture it was
  // handed (a message the page posted to it on the person's tap carries one).
  bool openedByMainFrame(WebKitNavigationAction* action, const std::string& url, const std::optional<Tap>& tap) const;
  // The address of the main frame's own document where it sent the step; empty, with the reason in
  // `doubt`, where a frame inside the page may have sent it. The engine's question names no sending
  // frame: the step is the main document's where the person tapped that very link in it, where no
  // frame has been in the page since its document came, or, beside frames, where the document the
  // engine names as its sender (its Referer) is the main document's own address and no frame of
  // its origin may be at that address (a frame of another origin cannot name it).
  std::string mainSender(WebKitNavigationAction* action, const std::string& url, const std::optional<Tap>& tap,
                         std::string* doubt = nullptr) const;
  // A window refused as a frame's: said to the person where their tap in that frame asked for it.
  void windowRefused(WebKitNavigationAction* action, const std::string& url, const std::optional<Tap>& tap);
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
  // The address of the page the main frame last committed, or moved to within its document (the
  // site a step leaves).
  std::string committed_;
  // How many loads the program has asked of the page; the address (as the engine writes it) of
  // the one whose start has not yet come; and the main frame's load under way, or the last one,
  // with the address it started from.
  uint64_t loadsAsked_ = 0;
  std::string programUrl_, mainStart_;
  // The address of the last step the program let go (a frame's, or the main frame's next load).
  std::string lastLetGo_;
  MainLoad mainLoad_;
  // The engine's own history step on show (held), and the look at a changed address that waits
  // for what else the engine tells with it (a load's start comes with its address).
  WebKitBackForwardListItem* shownItem_ = nullptr;
  guint uriLook_ = 0;
  // The history's items the program was told of, by number, each held with the view it is of.
  struct KnownItem {
    WebKitWebView* view = nullptr;
    WebKitBackForwardListItem* item = nullptr;
  };
  std::map<uint64_t, KnownItem> items_;
  uint64_t lastItem_ = 0;
  // Views of the other kind (or that a step took to another process) kept aside with their
  // histories.
  std::vector<KeptView> kept_;
  // The program stepped to an item of the history (this one): the load it starts is the program's,
  // and its page is that item (the engine's list names it the one on show only later).
  bool traversing_ = false, traversalLoad_ = false;
  uint64_t traversalItem_ = 0;
  // The step on show when the program stepped within the view's own history (and the step's
  // address): a step refused before its load began leaves that page on show, whatever address the
  // engine showed for the step meanwhile.
  uint64_t stepBefore_ = 0;
  std::string stepBeforeUrl_, stepTargetUrl_;
  // The program's step was refused before its load began: the program is told the page on show.
  void stepRefused();
  // Whether the step last let go had a person's gesture behind it, and the new windows opened
  // with one.
  bool letGoGesture_ = false;
  std::set<uint64_t> gestureWindows_;
  // Answers the program allowed that the engine takes to a web process of their own.
  std::set<uint64_t> movingAnswers_;
  // The process the view's page runs in, and the one a step under way was moved to (0: none). The
  // engine tells of the first's end, never of the second's: that one is looked at until the step
  // commits.
  pid_t pagePid_ = 0, stepPid_ = 0;
  // Our pages' shared process, as a view of ours last told it.
  pid_t ourPid_ = 0;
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
  // When the person's last tap or key was sent (the monotonic clock's microseconds), while no step
  // has spent it (0: none). A new one takes the place of one left unspent: taps on a page's text
  // are kept for no later step.
  gint64 personsInput_ = 0;
  // The page's word on where the person's last tap landed.
  std::optional<Tap> tap_;
  // The origins of the frames inside each view's main-frame page since it committed (by the view's
  // user content), as each frame says from the program's world ("null" for an opaque one).
  std::map<const void*, std::set<std::string>> frameOrigins_;
  // The documents of those frames (origin, address) as they came, and how many frames the main
  // frame's own document counted in it at most (a frame whose document runs no script tells
  // nothing of itself).
  std::map<const void*, std::set<std::pair<std::string, std::string>>> frameDocuments_;
  std::map<const void*, size_t> framesCounted_;
  // The program has sent the view elsewhere and the new page has not yet replaced the one on show:
  // that page's dialogs are its last words, closed unshown (the person has left it).
  bool leaving_ = false;
  void leave();
  bool frameInFlight_ = false;
  // The document's size changes seen (its resize notices), and whether the program has been told
  // that the picture saying the latest is still to come.
  uint64_t resizes_ = 0;
  bool sizePending_ = false;
  void sizeSeen(bool pending);
  // Where the engine last placed the caret of a field being edited (the view's pixels), if it has.
  std::optional<FrameCapture::Area> caretArea_;
  // What clears that caret for the picture of its hidden half.
  WebKitUserStyleSheet* caretHiding_ = nullptr;
  // The main frame's documents, counted as each commits (or a view kept aside is shown again), and
  // the one on show when the picture in flight was asked for: a picture that comes after another
  // document has taken its place shows a page that is gone, and is taken again.
  uint64_t documents_ = 0, pictureDocument_ = 0;
  // The person's press went to a document no longer on show: its move and release go nowhere too.
  bool clickDropped_ = false;
  FrameCapture capture_;
  EventTranslator events_;
};

}  // namespace webengine

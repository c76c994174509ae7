#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/html/PageContent.h"
#include "platform/ui/DelegateRef.h"
#include "platform/ui/Image.h"
#include "platform/ui/PageDialogs.h"
#include "platform/ui/PageHistory.h"
#include "platform/ui/PageTextInput.h"
#include "platform/ui/ResubmitQuestion.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SilentPageQuestion.h"
#include "platform/ui/TextInput.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace webengine {
class Engine;
class Page;
struct StepDetails;
struct MainLoad;
}  // namespace webengine

namespace ui {

class WebView;
class Label;
class Button;

enum class WebViewNavigationType {
  LinkClicked = 0,
  FormSubmitted = 1,
  BackForward = 2,
  Reload = 3,
  FormResubmitted = 4,
  Other = 5
};

// What the program's page side answers for an address: the page's (or a picture's) bytes, or a
// failure a person can read.
struct WebFetchResult {
  bool ok = false;
  std::string body;
  std::string error;
};
// A fetch in flight. Dropping it ends the fetch: its completion never runs.
using WebFetchHandle = std::shared_ptr<void>;
// Fetches an address for the web views; the completion runs at most once, on the main loop, and
// never inside the call.
using WebFetch = std::function<WebFetchHandle(const WebRequest&, std::function<void(const WebFetchResult&)>)>;

// One block of the page on show, laid out in the page's content coordinates (the scroll view's).
struct WebPageBox {
  html::PageBlock block;
  // A picture's address, resolved against the page's address.
  std::string address;
  Rect frame;
  // The picture once it has arrived; until then a box stands in its place.
  ImageRef image;
};

class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  virtual bool webViewShouldStartLoadWithRequest(WebView&, const WebRequest&, WebViewNavigationType) { return true; }
  virtual void webViewDidStartLoad(WebView&) {}
  virtual void webViewDidFinishLoad(WebView&) {}
  // The page on show, loaded, has another title (its script changed it).
  virtual void webViewDidChangeTitle(WebView&) {}
  virtual void webViewDidFailLoadWithError(WebView&, const std::string& error) {}
  // The page's content height changed (the engine laid the page out anew: a picture came, a font,
  // a script), at any time, also long after the load finished: a view that sizes itself to the
  // page follows it here.
  virtual void webViewDidChangeContentHeight(WebView&, double height) {}
};

// A web view: it records what it is asked to load and run. Every load, whether asked for by the
// application, by a link or by the page's script, passes the delegate's should-start question
// first; requests carry the registered user agent.
//
// The page side plays the page. In the program a page fetch is installed (setPageFetch): every
// load then fetches its address (or takes its HTML string), reads the page on a later run-loop turn
// and finishes with the page's title, its blocks laid out at the view's width and the content
// height; the pictures follow as they arrive. Such a page runs no script. Without one (tests) the caller plays the page
// by hand: finishing or failing a load, clicking links, running script alerts and confirms, reporting the content
// height.
//
// With the web engine (webengine::setEnabled, turned on by the program in every build) a web view
// is a real browser page: the engine loads, lays out and draws the page and runs its script; the view shows
// the engine's picture of the part in sight, its scroller follows the page's height, a tap goes to
// the page as a click, typed text to what has the page's focus, and every navigation of the page
// (a link, a form, a script) passes the delegate's should-start question first. Where the engine
// cannot be started the view reads the page itself, as above, and scripts sent to it answer nothing.
class WebView : public View, public TextInput {
 public:
  // The user agent when none is registered under "UserAgent" in the user defaults.
  static constexpr const char* kDefaultUserAgent =
      "Mozilla/5.0 (iPhone; CPU iPhone OS 9_3 like Mac OS X) AppleWebKit/601.1.46 (KHTML, like Gecko) Mobile/13E233";

  WebView();
  explicit WebView(const Rect& frame) : WebView() { setFrame(frame); }
  ~WebView() override;

  WebViewDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(WebViewDelegate* d) { delegate_.set(d); }

  // Loading. A refused load changes nothing.
  void loadRequest(const WebRequest& request);
  void loadRequest(const std::string& url) { loadRequest(WebRequest{url}); }
  void loadHTMLString(const std::string& html, const std::string& baseUrl);
  // A page of the program's own that shows files of `folder` (downloaded pictures): its base is
  // servedBase(), under which it reads the folder's files and no other, never a file page (whose
  // script could read any file the program can).
  void loadHTMLStringServingFolder(const std::string& html, const std::string& folder);
  static std::string servedBase();
  // The address under which such a page reads the folder's file of that name.
  static std::string servedAddress(const std::string& fileName);
  void reload();
  // Back skips a page the page itself stepped away from with no tap or key of the person's since
  // it came (a page sending itself on after a while), as browsers do; a page's own history.back()
  // skips none.
  bool canGoBack() const { return history_.backTarget() >= 0; }
  bool canGoForward() const { return history_.canGoForward(); }
  void goBack() { stepTo(history_.backTarget()); }
  void goForward() { stepTo(history_.index() + 1); }

  // What is on show: the request (with the headers it was sent with) or the HTML and its base.
  const WebRequest& request() const { return current().request; }
  const std::string& html() const { return current().html; }
  const std::string& baseUrl() const { return current().baseUrl; }
  bool isLoading() const { return loading_; }
  double estimatedProgressForTesting() const { return progress_; }
  // Told every time the load progress changes (0 … 1).
  void setProgressHandler(std::function<void(double)> handler) { progressHandler_ = std::move(handler); }
  const std::string& title() const { return title_; }
  // Every request that passed the should-start question, in order.
  const std::vector<WebRequest>& loadedRequestsForTesting() const { return loaded_; }

  // Script: recorded, and run in the engine's page; its value comes only through a completion.
  void evaluateJavaScript(const std::string& script);
  // The script's value, on the main loop, never inside the call: from the engine's page (a string
  // as it is, other values as JSON; ok false with the page's error). Without the engine no page
  // runs it: ok false.
  using ScriptCompletion = std::function<void(bool ok, const std::string& value)>;
  void evaluateJavaScript(const std::string& script, ScriptCompletion done);
  const std::vector<std::string>& evaluatedScripts() const { return scripts_; }
  // The same in a script world of the program's own (engine only, not recorded): it reads the
  // page's document as the engine loaded it, where nothing the page's scripts define or change
  // reaches it.
  void evaluateJavaScriptApart(const std::string& script, ScriptCompletion done);
  static std::string userAgent();

  // Page-side hooks for the whole application: how a page's alert and confirm are shown. Without
  // handlers an alert is only logged and a confirm answers false.
  using AlertHandler = std::function<void(WebView&, const std::string& message)>;
  using ConfirmHandler = std::function<bool(WebView&, const std::string& message)>;
  static void setAlertHandler(AlertHandler handler);
  static void setConfirmHandler(ConfirmHandler handler);
  // A page's alert, confirm or prompt as the engine's page asks it (PageDialogs.h): the page waits
  // until the person answers (or the page is left, which closes the panel unanswered).
  using PageDialog = PageDialogs::Dialog;
  using PageDialogAnswer = PageDialogs::Answer;
  using PageDialogAnswered = PageDialogs::Answered;
  // Shows the panel; `answer` is called at most once, when the person answers. Returns what takes
  // the panel down unanswered. Without it a page's alerts and confirms go to the alert and confirm
  // handlers, and its prompts answer null.
  using PageDialogHandler =
      std::function<std::function<void()>(WebView&, const PageDialog&, PageDialogAnswered answer)>;
  static void setPageDialogHandler(PageDialogHandler handler);

  ScrollView& scrollView();
  void setScalesPageToFit(bool v) { scalesPageToFit_ = v; }
  void setDataDetectorTypes(unsigned t) { detectors_ = t; }

  // The page side of the program: installed once at start-up; empty turns it off (tests).
  static void setPageFetch(WebFetch fetch);
  // Which web addresses are pages of our own (the program's trusted hosts): their pages share one
  // web process with the pages the program writes; any other page's process is apart. Without it
  // every web address is a page from elsewhere.
  using OwnPageTest = std::function<bool(const std::string& url)>;
  static void setOwnPageTest(OwnPageTest test);
  // Which of the page-side hooks above are installed in the application object in force.
  struct InstalledHooks {
    bool alert, confirm, pageDialog, pageFetch, ownPageTest;
  };
  static InstalledHooks installedHooks();

  // The page on show as the page side read it (empty before a page has been read), and its blocks
  // laid out at the view's width.
  const html::PageContent& page() const { return page_; }
  const std::vector<WebPageBox>& pageBoxes() const { return boxes_; }
  // The top left of the page part in sight (the scroll position).
  Point pageOffset() const { return scroll_->contentOffset(); }
  // The address relative references of the page resolve against.
  std::string pageAddress() const;

  // The page side.
  // Shows a page that has been read and finishes the load with it (no-op when nothing is loading).
  void showPage(html::PageContent content);
  void finishLoad(const std::string& title = {}, std::optional<double> contentHeight = std::nullopt);
  void failLoad(const std::string& error);
  void setProgress(double progress);
  // A link the user taps: true when the delegate let it load.
  bool clickLink(const std::string& url);
  // A navigation started by the page's script (navigation type other).
  bool navigate(const std::string& url);
  // Both sent by the page on show's own document; from elsewhere (a frame, another page) with a sender.
  bool navigate(const std::string& url, WebViewNavigationType type, const WebNavigationSender& sender);
  void runJavaScriptAlert(const std::string& message);
  bool runJavaScriptConfirm(const std::string& message);
  // Tells the delegate when the height differs from the one before.
  void setContentHeight(double height);

  // The engine: whether this view's pages are the engine's, and its picture of the part in sight
  // (null until the first one has come).
  bool usesEngine() const { return static_cast<bool>(engine_); }
  // How many engine pages are loading or have not yet drawn their loaded page (the shell's `idle`
  // waits for them).
  static size_t pagesInProgress();
  // How many pages in a window have changed size in the engine while the picture that says their
  // new height (and moves what is sized from it) has not come yet (the shell's `idle` waits for
  // them too).
  static size_t pagesAwaitingHeight();
  const ImageRef& engineFrame() const { return engineFrame_; }
  // The picture's pixels about the page's caret without it (drawn over the picture in the caret's
  // hidden half of its blink), and where they lie in the view's points; null where no caret shows.
  const ImageRef& caretHidden() const { return caretHidden_; }
  const Rect& caretHiddenAt() const { return caretHiddenAt_; }
  // Whether the engine has drawn the page on show since it loaded: a touch before it is lost, as
  // the page has not yet been laid out where the person sees it.
  bool isPageDrawn() const { return !loading_ && !engineBusy_ && engineFrame_ != nullptr; }
  // The failure a person sees (the page could not load, or its process ended), with its reload
  // button; empty while the page is fine.
  std::string failureShownForTesting() const;

  // Typed text goes to the page (engine only).
  bool canBecomeFirstResponder() const override { return usesEngine(); }
  void insertText(const std::string& text) override;
  // An input method's composition in the page's focused field (empty: none), `cursor` UTF-16
  // units into it; false where none was under way to end.
  bool composeInPage(const std::string& text, size_t cursor);
  // Where the page's caret is in the field being edited (this view's points), for an input
  // method's candidates to come under it; none before the page has told.
  const std::optional<Rect>& pageCaret() const { return typing_.caret(); }
  void deleteBackward() override;
  void pressReturn() override;
  // The page's own fields hold what is typed, with their own caret and selection: the view edits
  // no text of its own.
  const std::string& editedText() const override;
  // The desktop's editing keys, for the page's focused field (engine only): caret moves, Delete,
  // Tab and select-all are the page's own keys; copy and cut hand the page's selection to the
  // general pasteboard (a password field gives nothing away), paste types the pasteboard in.
  // The word keys, undo and redo are the engine's own editing commands.
  bool pageEdit(EditKey edit, bool shift);

  void layoutSubviews() override;
  // A page of ours whose process ended while it was out of sight loads again as it comes back.
  void didMoveToWindow() override;
  // The page's title; a page without one shows the start of its text.
  std::string displayedText() const override;
  std::string dumpDetails() const override;

 protected:
  bool replaceText(TextRange range, const std::string& text) override;

 private:
  using Entry = PageHistory::Entry;
  const Entry& current() const { return history_.current(); }
  // Steps to the history's page at the index: the engine's step where it has one, else loaded anew.
  bool stepTo(int index);
  // The person's tap or key on the page on show.
  void personsInput();
  bool start(const Entry& entry, WebViewNavigationType type, bool record);
  void deliverStart();
  void fetchPage(const Entry& entry, const WebRequest& asked, uint64_t id);
  void fetchPictures();
  void layoutPage();
  std::string textStart() const;
  class EngineListener;
  friend class EngineListener;
  bool startEngine();
  void engineStarted(webengine::Engine* engine);
  void attachEngine(webengine::Engine& engine);
  // `traverse`: a step of the history, to the entry's step of the engine where it has one.
  void engineLoad(const Entry& entry, bool traverse = false);
  void engineNavigation(uint64_t decision, const std::string& url, WebViewNavigationType type,
                        const webengine::StepDetails& details);
  void engineResponse(uint64_t decision, const std::string& url, bool newProcess, const webengine::MainLoad& load);
  void engineFailed(const std::string& error, const std::string& url, const webengine::MainLoad& load);
  // The main frame starts a load: the view is loading until its page has come.
  void beginEngineLoad();
  // Whether a step of the page to the address belongs in a process of another kind than its own.
  bool crossesKind(const std::string& url, WebViewNavigationType type) const;
  bool otherKind(const std::string& url) const;
  // The page's process ended: said on the page, or, for a page of ours out of sight, loaded again
  // when it is shown.
  void engineGone(const std::string& reason);
  void engineFailure(const std::string& message);
  void engineTitleChanged(const std::string& title);
  // Whether `url` is the page on show and that page is a form's answer.
  bool showsPostedAnswer(const std::string& url) const;
  // A form's answer stepped to would send the form again: held until the person says (the
  // question's buttons), and unsent when the person goes on meanwhile.
  // `ofStep`: the step is the program's own back or forward, whose page the person was on stays
  // on show when the answer is no.
  void askToResubmit(uint64_t decision, const WebRequest& asked, bool ofStep);
  void answerResubmit(uint64_t decision, bool send);
  void forgetResubmitQuestion();
  // The view moves on otherwise than by the question (the page's own step, the program's load or
  // reload): the question goes unanswered, nothing is sent, and the page the person was on is the
  // history's page on show again.
  void resubmitQuestionOvertaken();
  // The program's step back or forward was refused before its page came: the page the person was
  // on stays on show.
  void stepStopped();
  // `pressedAt`: when the finger came down (the steady clock's microseconds).
  void engineTap(Point point, int64_t pressedAt);
  void engineViewport();
  void engineDialog(uint64_t dialog, const std::string& message, bool confirm,
                    const std::optional<std::string>& prompt);
  // The page's host as its panels name it ("h" or "h:port"); empty for a page of the program's own.
  std::string hostShown() const;
  // The part of the view its windows and scrollers let a person see, in its own coordinates.
  Rect partInSight() const;
  void placeFailure();

  std::unique_ptr<webengine::Page> engine_;
  std::shared_ptr<EngineListener> engineListener_;
  ImageRef engineFrame_;
  ImageRef caretHidden_;
  Rect caretHiddenAt_;
  // The engine's document the picture shows: a touch is aimed at it.
  uint64_t engineFrameDocument_ = 0;
  bool engineTried_ = false;
  // The engine is starting for this view: the page on show loads once it has, and the scripts sent
  // meanwhile run then, in order.
  bool engineStarting_ = false;
  std::vector<std::pair<std::string, ScriptCompletion>> waitingScripts_;
  bool engineBusy_ = false;
  // The engine has seen the page change size and its picture saying the new height is to come.
  bool heightPending_ = false;
  std::weak_ptr<std::vector<const WebView*>> heightList_;
  void setHeightPending(bool pending);
  // Whether the engine's page was last loaded as a page of our own (in our pages' shared process).
  bool engineOwn_ = true;
  // How many loads the view has asked of the engine's page: what the engine tells of a load
  // started before the last of them is of a page already left.
  uint64_t engineLoads_ = 0;
  // A page of ours whose process ended out of sight: it loads again when it is shown.
  bool reloadWhenShown_ = false;
  // The count of pages in progress this view is counted in, while it is.
  std::weak_ptr<size_t> busyCount_;
  void setEngineBusy(bool busy);
  std::shared_ptr<View> failureView_;
  std::shared_ptr<Label> failureLabel_;
  // The question about sending a form again, the engine's step it holds and what the step asks.
  ResubmitQuestion resubmit_{[this](uint64_t decision, bool send) { answerResubmit(decision, send); }};
  // The address a form was last sent to (its body let go), until the main frame's page comes; and
  // the engine's steps that are a form's answer, which a reload sends again only when asked.
  std::string postedStep_;
  std::vector<uint64_t> postedItems_;
  // The title of the page on show when the program's last step back or forward began.
  std::string titleBeforeStep_;
  // What the page's dialogs, the question about a page that does not answer and typing into the
  // page need of the view and its engine's page.
  class PageSide;
  std::unique_ptr<PageSide> pageSide_;
  PageDialogs dialogs_;
  SilentPageQuestion silence_;
  PageTextInput typing_;

  std::shared_ptr<ScrollView> scroll_;
  DelegateRef<WebViewDelegate> delegate_;
  PageHistory history_{&WebView::userAgent};
  std::vector<WebRequest> loaded_;
  std::vector<std::string> scripts_;
  std::function<void(double)> progressHandler_;
  std::string title_;
  double progress_ = 0;
  unsigned detectors_ = 0;
  uint64_t loadId_ = 0;
  html::PageContent page_;
  std::vector<WebPageBox> boxes_;
  double laidOutWidth_ = -1;
  WebFetchHandle pageLoad_;
  std::vector<WebFetchHandle> pictureLoads_;
  bool loading_ = false, startPending_ = false, scalesPageToFit_ = false;
};

}  // namespace ui

#include "platform/ui/WebView.h"

#include "platform/foundation/LogMask.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WebAddress.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/webengine/ServedFiles.h"
#include "platform/webengine/WebEngineLibrary.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace ui {

namespace {
// What every web view of the application shares: the hooks that fetch pages and answer a page's
// alerts and confirmations, and how many pages the engine is still laying out. Main thread only.
struct WebViewHost {
  WebView::AlertHandler alert;
  WebView::ConfirmHandler confirm;
  WebFetch fetch;
  WebView::OwnPageTest ownPage;
  WebView::PageDialogHandler pageDialog;
  // Held by the web views whose page is being laid out: one that outlives the application counts
  // itself out of nothing.
  std::shared_ptr<size_t> pagesInProgress = std::make_shared<size_t>(0);
  // The views whose page's new height is still to come, held as the count above.
  std::shared_ptr<std::vector<const WebView*>> awaitingHeight = std::make_shared<std::vector<const WebView*>>();
};

WebViewHost& host() { return foundation::ServiceHost::current().service<WebViewHost>(); }

// The page's layout: a phone page's body margin, the gap between blocks and the fonts of text and
// headings.
constexpr double kPageMargin = 8;
constexpr double kBlockGap = 8;
constexpr double kTextSize = 16;
constexpr double kHeadingSize = 20;
// A picture of unknown size is held by a box of the page's width in this proportion until it comes.
constexpr double kPictureBoxRatio = 9.0 / 16.0;
// How much of the page's text a printed screen shows.
constexpr size_t kDumpTextBytes = 90;
// A script's answer where no engine runs the page.
constexpr const char* kNoScriptEngine = "no script engine runs this page";

}  // namespace

void WebView::setPageFetch(WebFetch fetch) { host().fetch = std::move(fetch); }
void WebView::setOwnPageTest(OwnPageTest test) { host().ownPage = std::move(test); }

void WebView::setAlertHandler(AlertHandler handler) { host().alert = std::move(handler); }
void WebView::setConfirmHandler(ConfirmHandler handler) { host().confirm = std::move(handler); }
void WebView::setPageDialogHandler(PageDialogHandler handler) { host().pageDialog = std::move(handler); }

WebView::InstalledHooks WebView::installedHooks() {
  const auto& h = host();
  return {bool(h.alert), bool(h.confirm), bool(h.pageDialog), bool(h.fetch), bool(h.ownPage)};
}

// The view's side of its page's dialogs, of the question about a page that does not answer and of
// typing into the page: the program's hooks, and the engine's page where the view has one.
class WebView::PageSide : public PageDialogs::Page, public SilentPageQuestion::Page, public PageTextInput::Page {
 public:
  explicit PageSide(WebView& view) : view_(view) {}

  bool showsPanels() const override { return static_cast<bool>(host().pageDialog); }
  std::function<void()> showPanel(const PageDialog& dialog, PageDialogAnswered answered) override {
    // An answer that comes after the view has gone goes nowhere; the view lives on while it is told.
    std::weak_ptr<Responder> weak = view_.weak_from_this();
    return host().pageDialog(view_, dialog, [weak, answered](PageDialogAnswer answer, const std::string& text) {
      if (auto keep = weak.lock()) answered(answer, text);
    });
  }
  bool askPlainly(const PageDialog& dialog) override {
    if (dialog.confirm) return view_.runJavaScriptConfirm(dialog.message);
    view_.runJavaScriptAlert(dialog.message);
    return false;
  }
  void answer(uint64_t dialog, bool confirmed, const std::string& text) override {
    if (view_.engine_) view_.engine_->answerDialog(dialog, confirmed, text);
  }

  bool pageInSight() const override { return view_.window() != nullptr; }
  std::string pageHost() const override { return view_.hostShown(); }
  std::string pageAddress() const override { return view_.pageAddress(); }
  void endPage() override {
    if (view_.engine_) view_.engine_->endProcess();
  }

  bool takesEditing() const override { return static_cast<bool>(view_.engine_); }
  void personsInput() override { view_.personsInput(); }
  void typeText(const std::string& text) override {
    if (view_.engine_) view_.engine_->typeText(text);
  }
  void compose(const std::string& text, size_t characters) override {
    if (view_.engine_) view_.engine_->compose(text, characters);
  }
  void key(webengine::Key key, bool shift) override {
    if (view_.engine_) view_.engine_->key(key, shift);
  }
  void evaluate(const std::string& script, webengine::ScriptDone done) override {
    if (view_.engine_) view_.engine_->evaluate(script, std::move(done));
  }

 private:
  WebView& view_;
};

WebView::WebView()
    : pageSide_(std::make_unique<PageSide>(*this)),
      dialogs_(*pageSide_),
      silence_(*pageSide_),
      typing_(*pageSide_),
      scroll_(std::make_shared<ScrollView>()) {}

std::string WebView::userAgent() {
  auto ua = foundation::UserDefaults::standard().objectForKey("UserAgent");
  if (ua.is_string() && !ua.get<std::string>().empty()) return ua.get<std::string>();
  return kDefaultUserAgent;
}

ScrollView& WebView::scrollView() {
  if (scroll_->superview() != this) {
    scroll_->setFrame(bounds());
    insertSubview(scroll_, 0);
  }
  return *scroll_;
}

void WebView::layoutSubviews() {
  scrollView().setFrame(bounds());
  if (engine_) engineViewport();
  if (failureView_) placeFailure();
  if (!boxes_.empty() && bounds().width() != laidOutWidth_) {
    layoutPage();
  }
}

bool WebView::start(const Entry& entry, WebViewNavigationType type, bool record) {
  auto keep = weak_from_this().lock();
  Entry e = entry;
  if (!e.request.url.empty() && !e.request.headers.count("User-Agent")) e.request.headers["User-Agent"] = userAgent();
  // An HTML string loads under its base address ("about:blank" without one).
  WebRequest asked = e.request.url.empty() ? WebRequest{e.baseUrl.empty() ? "about:blank" : e.baseUrl} : e.request;
  if (auto* d = delegate(); d && !d->webViewShouldStartLoadWithRequest(*this, asked, type)) return false;
  e.request.sender = {};
  dialogs_.pageLeft();
  // Whatever the page was asked about before, the person has gone on: a new load goes on from the
  // page the person was on, not from the step the question held.
  if (record)
    resubmitQuestionOvertaken();
  else
    forgetResubmitQuestion();
  if (record) history_.open(e);
  loaded_.push_back(asked);
  loading_ = true;
  title_.clear();
  setProgress(0.1);
  uint64_t id = ++loadId_;
  startPending_ = true;
  std::weak_ptr<Responder> weak = weak_from_this();
  foundation::RunLoop::main().post([weak, id] {
    auto self = std::static_pointer_cast<WebView>(weak.lock());
    if (self && self->loadId_ == id) self->deliverStart();
  });
  if (startEngine()) {
    if (failureView_) failureView_->setHidden(true);
    setEngineBusy(true);
    // While the engine starts, the page waits with its loading line; the engine loads what is
    // then on show.
    if (engine_) engineLoad(e, type == WebViewNavigationType::BackForward);
    return true;
  }
  if (host().fetch) fetchPage(e, asked, id);
  return true;
}

void WebView::fetchPage(const Entry& entry, const WebRequest& asked, uint64_t id) {
  // The page before stays on show until the new one has been read, as in a browser; its pictures
  // stop coming.
  pageLoad_.reset();
  pictureLoads_.clear();
  std::weak_ptr<Responder> weak = weak_from_this();
  auto current = [weak, id]() -> std::shared_ptr<WebView> {
    auto self = std::static_pointer_cast<WebView>(weak.lock());
    return self && self->loadId_ == id && self->loading_ ? self : nullptr;
  };
  const std::string& address = entry.request.url;
  if (address.empty() || address.rfind("about:", 0) == 0) {
    // An HTML string (or a blank page) needs no fetch; it is read on the next turn of the loop, as
    // a page would be.
    std::string markup = entry.html;
    foundation::RunLoop::main().post([current, markup] {
      if (auto self = current()) self->showPage(html::readPage(markup));
    });
    return;
  }
  pageLoad_ = host().fetch(asked.url.empty() ? entry.request : asked, [current](const WebFetchResult& result) {
    auto self = current();
    if (!self) return;
    self->pageLoad_.reset();
    if (result.ok) {
      self->showPage(html::readPage(result.body));
    } else {
      foundation::log::info("web page failed to load: " + foundation::maskAddressSecrets(self->request().url) + " " +
                            result.error);
      self->failLoad(result.error);
    }
  });
}

std::string WebView::pageAddress() const {
  const Entry& e = current();
  return e.request.url.empty() ? e.baseUrl : e.request.url;
}

void WebView::showPage(html::PageContent content) {
  if (!loading_) return;
  page_ = std::move(content);
  boxes_.clear();
  const std::string base = pageAddress();
  for (const html::PageBlock& block : page_.blocks) {
    WebPageBox box;
    box.block = block;
    if (block.kind == html::PageBlock::Kind::Image && !block.source.empty())
      box.address = html::resolveAddress(base, block.source);
    boxes_.push_back(std::move(box));
  }
  layoutPage();
  finishLoad(page_.title, scroll_->contentSize().height);
  fetchPictures();
}

void WebView::fetchPictures() {
  pictureLoads_.clear();
  if (!host().fetch) return;
  std::weak_ptr<Responder> weak = weak_from_this();
  const uint64_t id = loadId_;
  const std::string folder = current().servedFolder;
  bool shown = false;
  for (size_t i = 0; i < boxes_.size(); ++i) {
    const std::string& address = boxes_[i].address;
    if (address.empty() || address.rfind("data:", 0) == 0) continue;
    // A page's picture is a web address or, for a page of our own, a file of its folder: never
    // another local file.
    if (address.rfind(webengine::kServedScheme, 0) == 0) {
      const auto path = webengine::servedFilePath(folder, address);
      std::string bytes;
      ImageRef picture = path && webengine::readServedFile(*path, bytes) ? Image::withData(bytes) : nullptr;
      if (picture && !picture->isEmpty()) {
        boxes_[i].image = picture;
        shown = true;
      }
      continue;
    }
    if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0) {
      foundation::log::info("web page picture not shown: " + address + " (not a web address)");
      continue;
    }
    pictureLoads_.push_back(host().fetch(WebRequest{address}, [weak, id, i, address](const WebFetchResult& result) {
      auto self = std::static_pointer_cast<WebView>(weak.lock());
      if (!self || self->loadId_ != id || i >= self->boxes_.size() || self->boxes_[i].address != address) return;
      ImageRef picture = result.ok ? Image::withData(result.body) : nullptr;
      if (!picture || picture->isEmpty()) {
        foundation::log::info("web page picture not shown: " + foundation::maskAddressSecrets(address) +
                              (result.ok ? " (not a picture)" : " " + result.error));
        return;
      }
      self->boxes_[i].image = picture;
      self->layoutPage();
    }));
  }
  if (shown) layoutPage();
}

void WebView::layoutPage() {
  const double viewWidth = bounds().width();
  laidOutWidth_ = viewWidth;
  const double width = std::max(0.0, viewWidth - 2 * kPageMargin);
  double y = kPageMargin;
  for (WebPageBox& box : boxes_) {
    Size size;
    switch (box.block.kind) {
      case html::PageBlock::Kind::Paragraph:
        size = {width, TextMeasurer::boundingSize(box.block.text, Font::systemFont(kTextSize), width).height};
        break;
      case html::PageBlock::Kind::Heading:
        size = {width, TextMeasurer::boundingSize(box.block.text, Font::boldSystemFont(kHeadingSize), width).height};
        break;
      case html::PageBlock::Kind::Image: {
        if (box.block.isVideo) {
          // A video spans the page at its own height; its poster fills what the player would.
          size = {width, box.block.height > 0 ? box.block.height : std::round(width * kPictureBoxRatio)};
          break;
        }
        // The size the page gives wins over the picture's own, as in a browser.
        Size natural = box.block.width > 0 && box.block.height > 0 ? Size{box.block.width, box.block.height}
                       : box.image                                 ? box.image->size()
                                                                   : Size{box.block.width, box.block.height};
        if (natural.width > 0 && natural.height <= 0) natural.height = natural.width * kPictureBoxRatio;
        if (natural.width <= 0 && natural.height > 0) {
          // A video's width of "100%": the page's width at its own height.
          size = {width, natural.height};
        } else if (natural.width > 0 && natural.height > 0) {
          // Pictures never grow, and shrink to the page's width keeping their proportions.
          double w = std::min(natural.width, width);
          size = {w, natural.height * (natural.width > 0 ? w / natural.width : 1)};
        } else {
          size = {width, std::round(width * kPictureBoxRatio)};
        }
        break;
      }
    }
    box.frame = Rect(kPageMargin, y, size.width, size.height);
    y += size.height + kBlockGap;
  }
  double height = boxes_.empty() ? 0 : y - kBlockGap + kPageMargin;
  setContentHeight(height);
}

void WebView::deliverStart() {
  if (!startPending_) return;
  startPending_ = false;
  if (auto* d = delegate()) d->webViewDidStartLoad(*this);
}

void WebView::loadRequest(const WebRequest& request) {
  Entry e;
  e.request = request;
  start(e, WebViewNavigationType::Other, true);
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseUrl) {
  Entry e;
  e.html = html;
  e.baseUrl = baseUrl;
  start(e, WebViewNavigationType::Other, true);
}

void WebView::loadHTMLStringServingFolder(const std::string& html, const std::string& folder) {
  Entry e;
  e.html = html;
  e.baseUrl = servedBase();
  e.servedFolder = folder;
  start(e, WebViewNavigationType::Other, true);
}

std::string WebView::servedBase() { return std::string(webengine::kServedBase); }

std::string WebView::servedAddress(const std::string& fileName) {
  return servedBase() + foundation::percentEscape(fileName);
}

void WebView::reload() {
  if (history_.empty()) return;
  resubmitQuestionOvertaken();
  // A form's answer comes again only by sending the form again: the engine reloads it, and the
  // person is asked first, as on a step back to it.
  const uint64_t item = current().item;
  if (engine_ && item && std::find(postedItems_.begin(), postedItems_.end(), item) != postedItems_.end()) {
    dialogs_.pageLeft();
    ++engineLoads_;
    engine_->reload();
    return;
  }
  start(current(), WebViewNavigationType::Reload, false);
}

bool WebView::stepTo(int index) {
  // The title of the page on show, should the step be refused after its load has begun.
  const std::string title = title_;
  if (!history_.stepTo(index)) return false;
  if (start(history_.current(), WebViewNavigationType::BackForward, false)) {
    titleBeforeStep_ = title;
    return true;
  }
  history_.stepRefused();
  return false;
}

void WebView::personsInput() { history_.personsInput(); }

void WebView::evaluateJavaScript(const std::string& script) {
  scripts_.push_back(script);
  if (engine_)
    engine_->evaluate(script, nullptr);
  else if (engineStarting_)
    waitingScripts_.emplace_back(script, nullptr);
}

void WebView::setProgress(double progress) {
  progress_ = progress;
  if (progressHandler_) progressHandler_(progress);
}

void WebView::finishLoad(const std::string& title, std::optional<double> contentHeight) {
  if (!loading_) return;
  auto keep = weak_from_this().lock();
  deliverStart();
  loading_ = false;
  title_ = title;
  if (contentHeight) setContentHeight(*contentHeight);
  setProgress(1.0);
  if (auto* d = delegate()) d->webViewDidFinishLoad(*this);
}

void WebView::engineTitleChanged(const std::string& title) {
  // While a page loads, its finish brings the title it has by then.
  if (loading_ || title == title_) return;
  auto keep = weak_from_this().lock();
  title_ = title;
  if (auto* d = delegate()) d->webViewDidChangeTitle(*this);
}

void WebView::failLoad(const std::string& error) {
  if (!loading_) return;
  auto keep = weak_from_this().lock();
  deliverStart();
  loading_ = false;
  setProgress(1.0);
  if (auto* d = delegate()) d->webViewDidFailLoadWithError(*this, error);
}

bool WebView::clickLink(const std::string& url) {
  return navigate(url, WebViewNavigationType::LinkClicked, {pageAddress(), true});
}

bool WebView::navigate(const std::string& url) { return navigate(url, WebViewNavigationType::Other, {pageAddress()}); }

bool WebView::navigate(const std::string& url, WebViewNavigationType type, const WebNavigationSender& sender) {
  Entry e;
  e.request.url = url;
  e.request.sender = sender;
  return start(e, type, true);
}

void WebView::runJavaScriptAlert(const std::string& message) {
  if (const auto& alert = host().alert)
    alert(*this, message);
  else
    foundation::log::info("web page alert: " + message);
}

bool WebView::runJavaScriptConfirm(const std::string& message) {
  const auto& confirm = host().confirm;
  return confirm ? confirm(*this, message) : false;
}

void WebView::setContentHeight(double height) {
  const double before = scrollView().contentSize().height;
  scrollView().setContentSize({frame().width(), height});
  if (height == before) return;
  auto keep = weak_from_this().lock();
  if (auto* d = delegate()) d->webViewDidChangeContentHeight(*this, height);
}

// ---- The engine -------------------------------------------------------------------------------

namespace {
// Where the notice stands when no part of the view is in sight: the view's top.
constexpr double kFailureBand = 400;
// What a person reads when a page cannot be shown.
constexpr const char* kLoadFailedText = "网页加载失败，请检查网络后重试";
constexpr const char* kPageGoneText = "网页已停止运行";
constexpr const char* kReloadTitle = "重新加载";
// A form that would arrive without its body is not sent.
constexpr const char* kFormNotSentTitle = "温馨提示";
constexpr const char* kFormNotSentText = "此表单无法从本页发送到该网站，内容未发出";
constexpr const char* kLinkRefusedTitle = "温馨提示";
constexpr const char* kLinkRefusedText = "无法打开此链接";

// A tap on the page, which knows when its finger came down: the press belongs to the document on
// screen then, however late the page's process takes it.
class PageTapRecognizer : public TapGestureRecognizer {
 public:
  void touchesBegan(const std::shared_ptr<Touch>& touch, const Event& event) override {
    pressedAt_ =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    TapGestureRecognizer::touchesBegan(touch, event);
  }
  int64_t pressedAt() const { return pressedAt_; }

 private:
  int64_t pressedAt_ = 0;
};

WebViewNavigationType navigationTypeOf(webengine::Navigation n) {
  switch (n) {
    case webengine::Navigation::LinkClicked: return WebViewNavigationType::LinkClicked;
    case webengine::Navigation::FormSubmitted: return WebViewNavigationType::FormSubmitted;
    case webengine::Navigation::BackForward: return WebViewNavigationType::BackForward;
    case webengine::Navigation::Reload: return WebViewNavigationType::Reload;
    case webengine::Navigation::FormResubmitted: return WebViewNavigationType::FormResubmitted;
    case webengine::Navigation::Other: return WebViewNavigationType::Other;
  }
  return WebViewNavigationType::Other;
}
}  // namespace

// The engine's messages for one view, on the main loop; the scroller's moves go to the page.
class WebView::EngineListener : public webengine::PageListener, public ScrollViewObserver {
 public:
  explicit EngineListener(WebView& view) : weak_(std::static_pointer_cast<WebView>(view.shared_from_this())) {}

  void pageNavigation(uint64_t decision, const std::string& url, webengine::Navigation type,
                      const webengine::StepDetails& details) override {
    if (auto v = alive()) v->engineNavigation(decision, url, navigationTypeOf(type), details);
  }
  void pageResponse(uint64_t decision, const std::string& url, bool newProcess,
                    const webengine::MainLoad& load) override {
    if (auto v = alive()) v->engineResponse(decision, url, newProcess, load);
  }
  void pageStarted() override {
    auto v = alive();
    if (!v) return;
    v->beginEngineLoad();
    v->deliverStart();
  }
  void pageCommitted(const std::string& url, const webengine::MainLoad& load, uint64_t item) override {
    auto v = alive();
    if (!v || load.loadsAsked != v->engineLoads_) return;
    // The page went on by itself while the person was asked about a form: the question goes with
    // the step it held.
    if (!load.program) v->resubmitQuestionOvertaken();
    if (!load.program && !load.redirected && !v->postedStep_.empty() && url == v->postedStep_)
      v->postedItems_.push_back(item);
    v->postedStep_.clear();
    v->history_.committed(url, load, item);
  }
  void pageMovedInDocument(const std::string& url, bool added, uint64_t loadsAsked, uint64_t item) override {
    auto v = alive();
    if (!v || loadsAsked != v->engineLoads_) return;
    if (added) v->resubmitQuestionOvertaken();
    v->history_.movedInDocument(url, added, item);
  }
  void pageFrameStepped(uint64_t item, uint64_t loadsAsked) override {
    if (auto v = alive(); v && loadsAsked == v->engineLoads_) v->history_.frameStepped(item);
  }
  void pageHistoryStep(int delta) override {
    if (auto v = alive()) v->stepTo(v->history_.pageAskedTarget(delta));
  }
  void pageProgress(double progress) override {
    if (auto v = alive(); v && v->loading_ && progress > v->progress_ && progress < 1) v->setProgress(progress);
  }
  void pageFinished(const std::string& title, const std::string&) override {
    auto v = alive();
    if (!v) return;
    v->finishLoad(title);
  }
  void pageTitleChanged(const std::string& title) override {
    if (auto v = alive()) v->engineTitleChanged(title);
  }
  void pageFailed(const std::string& error, const std::string& url, const webengine::MainLoad& load) override {
    if (auto v = alive()) v->engineFailed(error, url, load);
  }
  void pageFrame(webengine::Frame frame, double, double contentHeight) override {
    auto v = alive();
    if (!v || frame.width <= 0 || frame.height <= 0) return;
    v->engineFrame_ = Image::withPixels(frame.width, frame.height, std::move(frame.rgba), frame.scale);
    const Rect caretWas = v->caretHidden_ ? v->caretHiddenAt_ : Rect();
    v->caretHidden_ = nullptr;
    v->caretHiddenAt_ = Rect();
    if (auto& hidden = frame.caretHidden; hidden && hidden->width > 0 && hidden->height > 0 && frame.scale > 0) {
      const double s = frame.scale;
      v->caretHiddenAt_ = Rect(hidden->x / s, hidden->y / s, hidden->width / s, hidden->height / s);
      v->caretHidden_ = Image::withPixels(hidden->width, hidden->height, std::move(hidden->rgba), s);
    }
    // A caret moved (typing, a click) is shown at once, and blinks again from there.
    if (v->caretHidden_ && v->caretHiddenAt_ != caretWas) v->editingChanged();
    v->engineFrameDocument_ = frame.document;
    if (!v->loading_) v->setEngineBusy(false);
    if (contentHeight > 0 && std::abs(contentHeight - v->scroll_->contentSize().height) > 0.5)
      v->setContentHeight(contentHeight);
    v->setNeedsDisplay();
  }
  void pageSizePending(bool pending) override {
    if (auto v = alive()) v->setHeightPending(pending);
  }
  void pageDialog(uint64_t dialog, const std::string& message, bool confirm,
                  const std::optional<std::string>& prompt) override {
    if (auto v = alive()) v->engineDialog(dialog, message, confirm, prompt);
  }
  void pageGone(const std::string& reason, const std::string& stepUrl, const webengine::MainLoad& step) override {
    auto v = alive();
    if (!v) return;
    v->silence_.forget();
    if (!stepUrl.empty() && step.loadsAsked == v->engineLoads_) v->history_.failedStep(stepUrl, step);
    v->engineGone(reason);
  }
  void pageAnswering(bool answering) override {
    if (auto v = alive()) v->silence_.answering(answering);
  }
  void pageCaret(double x, double y, double width, double height) override {
    if (auto v = alive()) v->typing_.setCaret(Rect(x, y, width, height));
  }
  void observedScrollViewDidScroll(ScrollView& scroll) override {
    if (auto v = alive(); v && v->engine_) v->engine_->scrollTo(scroll.contentOffset().x, scroll.contentOffset().y);
  }

 private:
  std::shared_ptr<WebView> alive() { return weak_.lock(); }
  std::weak_ptr<WebView> weak_;
};

WebView::~WebView() {
  // The page goes with the view; its panels must not outlive it.
  dialogs_.closePanels();
  setEngineBusy(false);
  setHeightPending(false);
  silence_.forget();
  forgetResubmitQuestion();
  if (engineListener_) scroll_->removeObserver(engineListener_.get());
}

size_t WebView::pagesInProgress() { return *host().pagesInProgress; }

size_t WebView::pagesAwaitingHeight() {
  // A page out of sight (under the screen opened over it) may wait for its picture as long as the
  // engine rests: nobody looks at it.
  const auto& views = *host().awaitingHeight;
  return std::count_if(views.begin(), views.end(), [](const WebView* v) { return v->window() != nullptr; });
}

void WebView::setHeightPending(bool pending) {
  if (pending == heightPending_) return;
  heightPending_ = pending;
  if (pending) {
    heightList_ = host().awaitingHeight;
    host().awaitingHeight->push_back(this);
  } else if (auto views = heightList_.lock()) {
    views->erase(std::remove(views->begin(), views->end(), this), views->end());
  }
}

void WebView::setEngineBusy(bool busy) {
  if (busy == engineBusy_) return;
  engineBusy_ = busy;
  if (busy) {
    busyCount_ = host().pagesInProgress;
    ++*host().pagesInProgress;
  } else if (auto count = busyCount_.lock()) {
    --*count;
  }
}

bool WebView::startEngine() {
  if (engine_ || engineStarting_) return true;
  if (engineTried_) return false;
  engineTried_ = true;
  if (!webengine::isEnabled()) return false;
  if (webengine::Engine* engine = webengine::started()) {
    attachEngine(*engine);
    return true;
  }
  // Loading the engine's library and starting its display take from a fraction of a second to
  // seconds: never on the main thread.
  engineStarting_ = true;
  std::weak_ptr<Responder> weak = weak_from_this();
  webengine::startInBackground([weak](webengine::Engine* engine) {
    auto self = std::static_pointer_cast<WebView>(weak.lock());
    if (self) self->engineStarted(engine);
  });
  return true;
}

void WebView::engineStarted(webengine::Engine* engine) {
  auto keep = weak_from_this().lock();
  engineStarting_ = false;
  if (engine) {
    attachEngine(*engine);
    if (loading_ && !history_.empty()) engineLoad(current());
    for (auto& [script, done] : waitingScripts_) {
      if (done)
        evaluateJavaScript(script, std::move(done));
      else
        engine_->evaluate(script, nullptr);
    }
    waitingScripts_.clear();
    return;
  }
  // No engine: the view reads its page itself, as where the engine is not installed.
  setEngineBusy(false);
  for (auto& [script, done] : waitingScripts_)
    if (done) done(false, kNoScriptEngine);
  waitingScripts_.clear();
  if (loading_ && !history_.empty() && host().fetch) {
    const Entry& e = current();
    fetchPage(e, e.request.url.empty() ? WebRequest{e.baseUrl.empty() ? "about:blank" : e.baseUrl} : e.request,
              loadId_);
  }
}

void WebView::attachEngine(webengine::Engine& engine) {
  engineListener_ = std::make_shared<EngineListener>(*this);
  webengine::PageOptions options;
  options.userAgent = userAgent();
  engine_ = engine.createPage(engineListener_, options);
  scrollView().addObserver(engineListener_.get());
  // A tap is the page's click; a drag scrolls the page through the scroller.
  auto tap = std::make_shared<PageTapRecognizer>();
  tap->addTarget(this, [](GestureRecognizer& g) {
    if (auto* web = dynamic_cast<WebView*>(g.view() ? g.view()->superview() : nullptr))
      web->engineTap(g.locationInView(web), static_cast<PageTapRecognizer&>(g).pressedAt());
  });
  scrollView().addGestureRecognizer(tap);
  engineViewport();
}

void WebView::engineLoad(const Entry& e, bool traverse) {
  if (!engine_) return;
  reloadWhenShown_ = false;
  if (!e.request.url.empty() && e.request.url.rfind("about:", 0) != 0) {
    webengine::Request r;
    r.url = e.request.url;
    r.method = e.request.method;
    r.body = e.request.body;
    for (const auto& [name, value] : e.request.headers) r.headers.emplace_back(name, value);
    r.ownPage = host().ownPage && host().ownPage(r.url);
    engineOwn_ = r.ownPage;
    ++engineLoads_;
    // Back and forward step within the engine's history, as a browser's do: a page that sent
    // itself on while it loaded is not asked for again, a step within a document asks the server
    // nothing and keeps its scroll place, and a page of the other kind shows as its view kept it.
    // A page the program wrote loads anew.
    if (traverse && e.item)
      engine_->goTo(e.item, r);
    else
      engine_->load(r);
  } else {
    engineOwn_ = true;
    ++engineLoads_;
    engine_->loadHtml(e.html, e.baseUrl, e.servedFolder);
  }
}

void WebView::beginEngineLoad() {
  if (!loading_) {
    loading_ = true;
    startPending_ = true;
    title_.clear();
    setProgress(0.1);
  }
  if (failureView_) failureView_->setHidden(true);
  setEngineBusy(true);
}

void WebView::engineFailed(const std::string& error, const std::string& url, const webengine::MainLoad& load) {
  foundation::log::info(
      "web page failed to load: " + foundation::maskAddressSecrets(url.empty() ? request().url : url) + " " + error);
  if (load.loadsAsked != engineLoads_) return;
  history_.failedStep(url, load);
  engineFailure(kLoadFailedText);
}

void WebView::engineViewport() {
  const Rect b = bounds();
  if (engine_ && b.width() > 0 && b.height() > 0) engine_->setViewport(b.width(), b.height(), Screen::scale());
}

void WebView::engineTap(Point point, int64_t pressedAt) {
  if (!engine_) return;
  personsInput();
  // The page's dialogs that follow the person's touch are not "in a row" with those before it.
  dialogs_.personTouched();
  becomeFirstResponder();
  engine_->pointer(webengine::Pointer::Down, point.x, point.y, engineFrameDocument_, pressedAt);
  engine_->pointer(webengine::Pointer::Up, point.x, point.y, engineFrameDocument_, 0);
}

void WebView::engineDialog(uint64_t dialog, const std::string& message, bool confirm,
                           const std::optional<std::string>& prompt) {
  auto keep = weak_from_this().lock();
  if (!engine_) return;
  PageDialog asked;
  asked.message = message;
  asked.confirm = confirm;
  asked.prompt = prompt;
  asked.host = hostShown();
  dialogs_.ask(dialog, std::move(asked));
}

std::string WebView::hostShown() const {
  // The page's host as the person knows it: a page the program wrote (an article, under its own
  // scheme) names none.
  auto address = foundation::parseWebAddress(pageAddress());
  if (!address) return {};
  return address->port ? address->host + ":" + std::to_string(*address->port) : address->host;
}

void WebView::engineNavigation(uint64_t decision, const std::string& url, WebViewNavigationType type,
                               const webengine::StepDetails& details) {
  auto keep = weak_from_this().lock();
  WebRequest asked{url};
  asked.headers["User-Agent"] = userAgent();
  const bool carriesBody = details.method != "GET" && details.method != "HEAD";
  // A form's answer stepped back or forward to (or reloaded by its page) comes only by sending the
  // form again (the engine names the step either way), and a vote, an order or a message would go
  // twice: the person says first.
  const bool resubmits =
      !details.redirect &&
      (type == WebViewNavigationType::FormResubmitted ||
       ((type == WebViewNavigationType::BackForward || type == WebViewNavigationType::Reload) && carriesBody));
  // A step within the engine's history is the view's own back or forward (asked about when it was
  // taken) and the steps of the page's frames it brings back; a page's script steps through the
  // view's history.
  if (type == WebViewNavigationType::BackForward && !details.redirect) {
    if (engine_ && resubmits)
      askToResubmit(decision, asked, true);
    else if (engine_)
      engine_->decide(decision, true);
    return;
  }
  // The page's own reload of a form's answer: the engine would fetch the answer's address without
  // the form (the site gets a GET it never offered, the answer on show is lost). It goes as 刷新
  // does: the person is asked, and only 重新提交 sends the form again.
  if (type == WebViewNavigationType::Reload && !details.redirect && !carriesBody && showsPostedAnswer(url)) {
    if (engine_) engine_->decide(decision, false);
    reload();
    return;
  }
  // A window a frame opened on the person's tap in it was not opened: the person hears why nothing
  // came.
  if (details.refusedWindow) {
    AlertView::make(kLinkRefusedTitle, kLinkRefusedText, nullptr, std::nullopt, {"好的"})->show();
    return;
  }
  asked.sender = {details.mainDocument, details.tappedInMain, details.senderDoubt};
  // A redirect is the server's step, not the person's.
  const WebViewNavigationType askedType = details.redirect ? WebViewNavigationType::Other : type;
  const bool allow = !delegate() || delegate()->webViewShouldStartLoadWithRequest(*this, asked, askedType);
  if (!engine_) return;
  if (!allow) {
    engine_->decide(decision, false);
    if (resubmits && history_.stepping()) stepStopped();
    return;
  }
  if (resubmits) {
    askToResubmit(decision, asked, history_.stepping());
    return;
  }
  // The page's own document steps on while the person is asked about a form: the question goes
  // with the step it held (before the engine takes the page's step for that one).
  if (!details.redirect && !details.mainDocument.empty()) resubmitQuestionOvertaken();
  // A redirect is of the main frame's load, whatever its kind; other steps as crossesKind says.
  const bool crosses = details.redirect ? otherKind(url) : crossesKind(url, type);
  // Loaded anew, a form's step would be a GET of its address without its body, shown as if the
  // form had been sent. Where the engine cannot take it across whole, nothing is sent.
  if (crosses && carriesBody && !details.newProcess) {
    engine_->decide(decision, false);
    foundation::log::info("a form sent to a page of the other kind is not sent: " +
                          foundation::maskAddressSecrets(url));
    AlertView::make(kFormNotSentTitle, kFormNotSentText, nullptr, std::nullopt, {"好的"})->show();
    return;
  }
  loaded_.push_back(asked);
  // A form the engine takes to a process of its own goes there as it was sent.
  if (crosses && !(carriesBody && details.newProcess)) {
    // Followed here, a step of one of our pages would load a stranger's page in our pages'
    // process before its answer could be judged (a redirect that names a local file ends the
    // process on the spot), or one of ours in a stranger's. It loads anew in a view of its kind,
    // as the history's page the step makes (or, for the program's own load, the one it made).
    engine_->decide(decision, false);
    foundation::log::info("web page loaded anew in a process of its kind: " + foundation::maskAddressSecrets(url));
    // The page's entry keeps the address, not who asked for it.
    WebRequest entryRequest = asked;
    entryRequest.sender = {};
    // A redirect is of the kind of the step it sends on: a page's own script behind it is no tap.
    const bool gesture = type == WebViewNavigationType::LinkClicked || type == WebViewNavigationType::FormSubmitted;
    const Entry& crossing = history_.crossedOnStep(entryRequest, details.redirect && details.programLoad, gesture);
    beginEngineLoad();
    engineLoad(crossing);
    return;
  }
  // What the step brings is judged when the main frame's load starts, answers and commits: the
  // engine asks about a frame's steps alike, and a frame's step is no page of the history. A form's
  // answer is known as one when its page comes.
  if (carriesBody && !details.redirect) postedStep_ = url;
  engine_->decide(decision, true);
}

bool WebView::showsPostedAnswer(const std::string& url) const {
  if (history_.empty()) return false;
  const uint64_t item = current().item;
  if (!item || std::find(postedItems_.begin(), postedItems_.end(), item) == postedItems_.end()) return false;
  auto document = [](std::string_view address) { return std::string(address.substr(0, address.find('#'))); };
  return document(url) == document(pageAddress());
}

void WebView::askToResubmit(uint64_t decision, const WebRequest& asked, bool ofStep) {
  // One question at a time: one asked before goes unsent.
  forgetResubmitQuestion();
  // The page waits for the person now, not for the engine.
  setEngineBusy(false);
  foundation::log::info("a form's page asks to send the form again; the person is asked: " +
                        foundation::maskAddressSecrets(asked.url));
  resubmit_.ask(decision, asked, ofStep);
}

void WebView::answerResubmit(uint64_t decision, bool send) {
  auto keep = weak_from_this().lock();
  if (!decision || !engine_) return;
  const WebRequest& asked = resubmit_.asked();
  if (send) {
    foundation::log::info("the form is sent again, as the person said: " + foundation::maskAddressSecrets(asked.url));
    loaded_.push_back(asked);
    engine_->decide(decision, true);
    return;
  }
  foundation::log::info("the form is not sent again: " + foundation::maskAddressSecrets(asked.url));
  engine_->decide(decision, false);
  if (resubmit_.ofStep()) stepStopped();
}

void WebView::resubmitQuestionOvertaken() {
  if (!resubmit_.decision()) return;
  const bool ofStep = resubmit_.ofStep();
  foundation::log::info("the page moved on while asked about its form: nothing is sent");
  forgetResubmitQuestion();
  if (ofStep) {
    history_.stepRefused();
    title_ = titleBeforeStep_;
  }
}

void WebView::forgetResubmitQuestion() {
  // Unanswered, nothing is sent.
  if (const uint64_t decision = resubmit_.takeDown(); decision && engine_) engine_->decide(decision, false);
}

void WebView::stepStopped() {
  // The page the person was on is still on show, as it was, under its title: it is not loading.
  // (The engine may have shown the step's address meanwhile; it tells again which page it is.)
  history_.stepRefused();
  title_ = titleBeforeStep_;
  setEngineBusy(false);
  finishLoad(titleBeforeStep_);
}

bool WebView::crossesKind(const std::string& url, WebViewNavigationType type) const {
  // The engine does not tell a frame inside the page from the page itself when it asks about a
  // step; a tap or a form is the person's step of the page. Any other step (a script's, a
  // redirect's) is judged by the page's answer (engineResponse).
  if (type != WebViewNavigationType::LinkClicked && type != WebViewNavigationType::FormSubmitted) return false;
  return otherKind(url);
}

bool WebView::otherKind(const std::string& url) const {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
  return (host().ownPage && host().ownPage(url)) != engineOwn_;
}

void WebView::engineResponse(uint64_t decision, const std::string& url, bool newProcess,
                             const webengine::MainLoad& load) {
  if (!engine_) return;
  // Of a load the program has replaced since: it goes nowhere.
  if (load.loadsAsked != engineLoads_) {
    engine_->decide(decision, false);
    return;
  }
  // The page's own step has brought another page (a frame's step never asks this): the one left
  // takes its panels and its stopped dialogs with it.
  dialogs_.pageLeft();
  const bool own = host().ownPage && host().ownPage(url);
  // A page the program wrote is ours whatever its base address.
  const bool written = load.program && current().written() && !history_.empty();
  if (own == engineOwn_ || written) {
    engine_->decide(decision, true);
    return;
  }
  if (newProcess) {
    // The engine took it to a web process of its own, which no page of the other kind shares: it
    // is shown there, as it was sent (a form's body included).
    engineOwn_ = own;
    engine_->decide(decision, true);
    return;
  }
  // A page reached from one of another kind (a link, a form, a script, a redirect): shown here, a
  // page from elsewhere would share our pages' process (and could take them down), or one of ours
  // would run in a stranger's. It is loaded anew in a view of its kind, in place of the step that
  // led to it in the history.
  engine_->decide(decision, false);
  foundation::log::info("web page loaded anew in a process of its kind: " + url);
  engineLoad(history_.crossedOnAnswer(url, load));
}

void WebView::engineGone(const std::string& reason) {
  // No picture comes from a process that ended.
  setHeightPending(false);
  foundation::log::error("web page gone (" + reason + "): " + foundation::maskAddressSecrets(pageAddress()));
  // A page of ours out of sight (an article under the page opened over it) whose shared process
  // another page took down comes back by itself when shown, as a browser's tab in the background
  // does; only the page on screen says it stopped. The display's end is the engine's own, said
  // on every page.
  const bool processEnded = reason != "display ended" && reason != "no display";
  if (engineOwn_ && processEnded && !window() && !loading_) {
    // Its last picture stays until the page is drawn again.
    reloadWhenShown_ = true;
    setEngineBusy(false);
    return;
  }
  engineFailure(kPageGoneText);
}

void WebView::didMoveToWindow() {
  View::didMoveToWindow();
  // Taken off the screen (a screen opened over it, a notification's page): a question about its
  // form is not left over another screen, where it would send the form from a page out of sight.
  if (!window() && resubmit_.decision()) {
    foundation::log::info("the web page left the screen while asked about its form: nothing is sent");
    answerResubmit(resubmit_.takeDown(), false);
  }
  if (!window() || !reloadWhenShown_) return;
  // After the move into the window has ended: the load asks the screen, which is still arriving.
  std::weak_ptr<Responder> weak = weak_from_this();
  foundation::RunLoop::main().post([weak] {
    auto self = std::static_pointer_cast<WebView>(weak.lock());
    if (!self || !self->reloadWhenShown_ || !self->window() || !self->engine_) return;
    self->reloadWhenShown_ = false;
    self->reload();
  });
}

void WebView::engineFailure(const std::string& message) {
  auto keep = weak_from_this().lock();
  if (!failureView_) {
    failureView_ = std::make_shared<View>();
    failureView_->setBackgroundColor(Color::white());
    failureLabel_ = std::make_shared<Label>();
    failureLabel_->setTextAlignment(TextAlignment::Center);
    failureLabel_->setNumberOfLines(2);
    failureLabel_->setTextColor(Color::rgb255(102, 102, 102));
    failureView_->addSubview(failureLabel_);
    auto button = Button::withType(ButtonType::System);
    button->setTitle(std::string(kReloadTitle), ControlStateNormal);
    button->addTarget(
        this,
        [](Control* c, const Event*) {
          for (View* v = c ? c->superview() : nullptr; v; v = v->superview())
            if (auto* web = dynamic_cast<WebView*>(v)) {
              web->reload();
              return;
            }
        },
        ControlEventTouchUpInside);
    failureView_->addSubview(button);
    addSubview(failureView_);
  }
  setEngineBusy(false);
  // The title of the page that went is no longer on show.
  title_.clear();
  failureLabel_->setText(message);
  failureView_->setHidden(false);
  bringSubviewToFront(failureView_.get());
  engineFrame_.reset();
  engineFrameDocument_ = 0;
  setNeedsLayout();
  layoutSubviews();
  if (loading_) {
    failLoad(message);
  } else if (auto* d = delegate()) {
    d->webViewDidFailLoadWithError(*this, message);
  }
}

Rect WebView::partInSight() const {
  Rect sight = bounds();
  for (const View* v = superview(); v; v = v->superview()) {
    const Rect clip = v->convertRectToView(v->bounds(), this);
    const double x = std::max(sight.minX(), clip.minX()), y = std::max(sight.minY(), clip.minY());
    const double right = std::min(sight.maxX(), clip.maxX()), bottom = std::min(sight.maxY(), clip.maxY());
    if (right <= x || bottom <= y) return Rect(0, 0, bounds().width(), std::min(bounds().height(), kFailureBand));
    sight = Rect(x, y, right - x, bottom - y);
  }
  return sight;
}

void WebView::placeFailure() {
  failureView_->setFrame(bounds());
  // In the middle of what a person sees of the page: an article's body is a tall view inside the
  // article's scroller, whose middle lies far below the screen.
  const Rect sight = partInSight();
  const double middle = sight.y() + sight.height() / 2;
  const Rect b = bounds();
  if (failureLabel_) failureLabel_->setFrame(Rect(16, middle - 50, std::max(0.0, b.width() - 32), 44));
  for (auto& sub : failureView_->subviews())
    if (dynamic_cast<Button*>(sub.get())) sub->setFrame(Rect(b.width() / 2 - 60, middle, 120, 36));
}

std::string WebView::failureShownForTesting() const {
  return failureView_ && !failureView_->isHidden() && failureLabel_ ? failureLabel_->text() : std::string();
}

void WebView::insertText(const std::string& text) { typing_.insertText(text); }
bool WebView::composeInPage(const std::string& text, size_t cursor) { return typing_.compose(text, cursor); }
void WebView::deleteBackward() { typing_.deleteBackward(); }
void WebView::pressReturn() { typing_.pressReturn(); }
bool WebView::pageEdit(EditKey edit, bool shift) { return typing_.edit(edit, shift); }

const std::string& WebView::editedText() const {
  static const std::string kNone;
  return kNone;
}
bool WebView::replaceText(TextRange, const std::string& text) {
  // Whatever the range, the page's focused field takes the text where its own caret is.
  insertText(text);
  return true;
}

void WebView::evaluateJavaScript(const std::string& script, ScriptCompletion done) {
  if (engineStarting_) {
    // Run once the engine has the page (recorded then).
    waitingScripts_.emplace_back(script, done ? std::move(done) : ScriptCompletion([](bool, const std::string&) {}));
    return;
  }
  if (engine_) {
    scripts_.push_back(script);
    engine_->evaluate(script, [done = std::move(done)](bool ok, const std::string& value) {
      if (done) done(ok, value);
    });
    return;
  }
  // Without the engine there is no page to run it, as in a browser with no page open.
  scripts_.push_back(script);
  foundation::RunLoop::main().post([done = std::move(done)] {
    if (done) done(false, kNoScriptEngine);
  });
}

void WebView::evaluateJavaScriptApart(const std::string& script, ScriptCompletion done) {
  if (engine_) {
    engine_->evaluateApart(script, [done = std::move(done)](bool ok, const std::string& value) {
      if (done) done(ok, value);
    });
    return;
  }
  foundation::RunLoop::main().post([done = std::move(done)] {
    if (done) done(false, kNoScriptEngine);
  });
}

std::string WebView::textStart() const {
  std::string text = page_.text();
  for (char& c : text)
    if (c == '\n') c = ' ';
  if (text.size() > kDumpTextBytes) {
    size_t cut = kDumpTextBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text = text.substr(0, cut) + "…";
  }
  return text;
}

std::string WebView::displayedText() const {
  // A page that could not be shown shows its failure, whatever it said before it went.
  if (failureView_ && !failureView_->isHidden() && failureLabel_) return failureLabel_->text();
  return title_.empty() ? textStart() : title_;
}

std::string WebView::dumpDetails() const {
  std::string out;
  const auto& e = current();
  if (!e.request.url.empty())
    out += " url=" + e.request.url;
  else if (!e.html.empty())
    out += " html(" + std::to_string(e.html.size()) + ")" + (e.baseUrl.empty() ? "" : " base=" + e.baseUrl);
  if (loading_) out += " loading";
  // The start of what the page shows, so that a printed screen tells pages apart.
  const std::string text = textStart();
  if (!text.empty()) out += " page=\"" + text + "\"";
  return out;
}

}  // namespace ui

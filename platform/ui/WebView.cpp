#include "platform/ui/WebView.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

namespace ui {

namespace {
WebView::AlertHandler g_alert;
WebView::ConfirmHandler g_confirm;
}  // namespace

void WebView::setAlertHandler(AlertHandler handler) { g_alert = std::move(handler); }
void WebView::setConfirmHandler(ConfirmHandler handler) { g_confirm = std::move(handler); }

WebView::WebView() : scroll_(std::make_shared<ScrollView>()) {}

std::string WebView::userAgent() {
  auto ua = foundation::UserDefaults::standard().objectForKey("UserAgent");
  if (ua.is_string() && !ua.get<std::string>().empty()) return ua.get<std::string>();
  return kDefaultUserAgent;
}

const WebView::Entry& WebView::current() const {
  static const Entry empty;
  return index_ >= 0 && index_ < static_cast<int>(history_.size()) ? history_[static_cast<size_t>(index_)] : empty;
}

ScrollView& WebView::scrollView() {
  if (scroll_->superview() != this) {
    scroll_->setFrame(bounds());
    insertSubview(scroll_, 0);
  }
  return *scroll_;
}

void WebView::layoutSubviews() { scrollView().setFrame(bounds()); }

bool WebView::start(const Entry& entry, WebViewNavigationType type, bool record) {
  auto keep = weak_from_this().lock();
  Entry e = entry;
  if (!e.request.url.empty() && !e.request.headers.count("User-Agent")) e.request.headers["User-Agent"] = userAgent();
  // An HTML string loads under its base address ("about:blank" without one).
  WebRequest asked = e.request.url.empty() ? WebRequest{e.baseUrl.empty() ? "about:blank" : e.baseUrl} : e.request;
  if (auto* d = delegate(); d && !d->webViewShouldStartLoadWithRequest(*this, asked, type)) return false;
  if (record) {
    history_.resize(static_cast<size_t>(index_ + 1));
    history_.push_back(e);
    index_ = static_cast<int>(history_.size()) - 1;
  }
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
  return true;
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

void WebView::reload() {
  if (index_ < 0) return;
  start(current(), WebViewNavigationType::Reload, false);
}

void WebView::stopLoading() {
  loading_ = false;
  startPending_ = false;
}

void WebView::goBack() {
  if (!canGoBack()) return;
  Entry e = history_[static_cast<size_t>(index_ - 1)];
  int old = index_;
  index_ -= 1;
  if (!start(e, WebViewNavigationType::BackForward, false)) index_ = old;
}

void WebView::goForward() {
  if (!canGoForward()) return;
  Entry e = history_[static_cast<size_t>(index_ + 1)];
  int old = index_;
  index_ += 1;
  if (!start(e, WebViewNavigationType::BackForward, false)) index_ = old;
}

std::string WebView::evaluateJavaScript(const std::string& script) {
  scripts_.push_back(script);
  if (script == "navigator.userAgent") return userAgent();
  if (scriptResponder_)
    if (auto answer = scriptResponder_(script)) return *answer;
  return {};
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

void WebView::failLoad(const std::string& error) {
  if (!loading_) return;
  auto keep = weak_from_this().lock();
  deliverStart();
  loading_ = false;
  setProgress(1.0);
  if (auto* d = delegate()) d->webViewDidFailLoadWithError(*this, error);
}

bool WebView::clickLink(const std::string& url) {
  Entry e;
  e.request.url = url;
  return start(e, WebViewNavigationType::LinkClicked, true);
}

bool WebView::navigate(const std::string& url) {
  Entry e;
  e.request.url = url;
  return start(e, WebViewNavigationType::Other, true);
}

void WebView::runJavaScriptAlert(const std::string& message) {
  if (g_alert) g_alert(*this, message);
  else foundation::log::info("web page alert: " + message);
}

bool WebView::runJavaScriptConfirm(const std::string& message) { return g_confirm ? g_confirm(*this, message) : false; }

void WebView::setContentHeight(double height) {
  scrollView().setContentSize({frame().width(), height});
}

std::string WebView::dumpDetails() const {
  std::string out;
  const auto& e = current();
  if (!e.request.url.empty()) out += " url=" + e.request.url;
  else if (!e.html.empty()) out += " html(" + std::to_string(e.html.size()) + ")" + (e.baseUrl.empty() ? "" : " base=" + e.baseUrl);
  if (loading_) out += " loading";
  return out;
}

}  // namespace ui

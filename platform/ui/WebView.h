#pragma once

#include "platform/ui/DelegateRef.h"
#include "platform/ui/ScrollView.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class WebView;

enum class WebViewNavigationType { LinkClicked = 0, FormSubmitted = 1, BackForward = 2, Reload = 3, FormResubmitted = 4, Other = 5 };

struct WebRequest {
  WebRequest() = default;
  WebRequest(std::string address) : url(std::move(address)) {}
  std::string url;
  std::string method = "GET";
  std::map<std::string, std::string> headers;
  std::string body;
};

class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  virtual bool webViewShouldStartLoadWithRequest(WebView&, const WebRequest&, WebViewNavigationType) { return true; }
  virtual void webViewDidStartLoad(WebView&) {}
  virtual void webViewDidFinishLoad(WebView&) {}
  virtual void webViewDidFailLoadWithError(WebView&, const std::string& error) {}
};

// A web view without an engine: it records what it is asked to load and run, and the page side
// (tests, the shell) plays the page: finishing or failing a load, clicking links, running script
// alerts and confirms, reporting the content height. Every load, whether asked for by the
// application or by a link, passes the delegate's should-start question first; requests carry the
// registered user agent.
class WebView : public View {
 public:
  // The user agent when none is registered under "UserAgent" in the user defaults.
  static constexpr const char* kDefaultUserAgent =
      "Mozilla/5.0 (iPhone; CPU iPhone OS 9_3 like Mac OS X) AppleWebKit/601.1.46 (KHTML, like Gecko) Mobile/13E233";

  WebView();
  explicit WebView(const Rect& frame) : WebView() { setFrame(frame); }

  WebViewDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(WebViewDelegate* d) { delegate_.set(d); }

  // Loading. A refused load changes nothing.
  void loadRequest(const WebRequest& request);
  void loadRequest(const std::string& url) { loadRequest(WebRequest{url}); }
  void loadHTMLString(const std::string& html, const std::string& baseUrl);
  void reload();
  void stopLoading();
  bool canGoBack() const { return index_ > 0; }
  bool canGoForward() const { return index_ + 1 < static_cast<int>(history_.size()); }
  void goBack();
  void goForward();

  // What is on show: the request (with the headers it was sent with) or the HTML and its base.
  const WebRequest& request() const { return current().request; }
  const std::string& html() const { return current().html; }
  const std::string& baseUrl() const { return current().baseUrl; }
  bool isLoading() const { return loading_; }
  double estimatedProgress() const { return progress_; }
  // Told every time the load progress changes (0 … 1).
  void setProgressHandler(std::function<void(double)> handler) { progressHandler_ = std::move(handler); }
  const std::string& title() const { return title_; }
  // Every request that passed the should-start question, in order.
  const std::vector<WebRequest>& loadedRequests() const { return loaded_; }

  // Script: recorded; "navigator.userAgent" answers the user agent, other scripts what the page
  // side's responder answers (empty without one).
  std::string evaluateJavaScript(const std::string& script);
  const std::vector<std::string>& evaluatedScripts() const { return scripts_; }
  void setScriptResponder(std::function<std::optional<std::string>(const std::string&)> responder) {
    scriptResponder_ = std::move(responder);
  }
  static std::string userAgent();

  // Page-side hooks for the whole application: how a page's alert and confirm are shown. Without
  // handlers an alert is only logged and a confirm answers false.
  using AlertHandler = std::function<void(WebView&, const std::string& message)>;
  using ConfirmHandler = std::function<bool(WebView&, const std::string& message)>;
  static void setAlertHandler(AlertHandler handler);
  static void setConfirmHandler(ConfirmHandler handler);

  ScrollView& scrollView();
  bool scalesPageToFit() const { return scalesPageToFit_; }
  void setScalesPageToFit(bool v) { scalesPageToFit_ = v; }
  unsigned dataDetectorTypes() const { return detectors_; }
  void setDataDetectorTypes(unsigned t) { detectors_ = t; }
  bool allowsInlineMediaPlayback() const { return inlineMedia_; }
  void setAllowsInlineMediaPlayback(bool v) { inlineMedia_ = v; }

  // The page side.
  void finishLoad(const std::string& title = {}, std::optional<double> contentHeight = std::nullopt);
  void failLoad(const std::string& error);
  void setProgress(double progress);
  // A link the user taps: true when the delegate let it load.
  bool clickLink(const std::string& url);
  // A navigation started by the page's script (navigation type other).
  bool navigate(const std::string& url);
  void runJavaScriptAlert(const std::string& message);
  bool runJavaScriptConfirm(const std::string& message);
  void setContentHeight(double height);

  void layoutSubviews() override;
  std::string displayedText() const override { return title_; }
  std::string dumpDetails() const override;

 private:
  struct Entry {
    WebRequest request;
    std::string html, baseUrl;
  };
  const Entry& current() const;
  bool start(const Entry& entry, WebViewNavigationType type, bool record);
  void deliverStart();

  std::shared_ptr<ScrollView> scroll_;
  DelegateRef<WebViewDelegate> delegate_;
  std::vector<Entry> history_;
  int index_ = -1;
  std::vector<WebRequest> loaded_;
  std::vector<std::string> scripts_;
  std::function<std::optional<std::string>(const std::string&)> scriptResponder_;
  std::function<void(double)> progressHandler_;
  std::string title_;
  double progress_ = 0;
  unsigned detectors_ = 0;
  uint64_t loadId_ = 0;
  bool loading_ = false, startPending_ = false, scalesPageToFit_ = false, inlineMedia_ = false;
};

}  // namespace ui

/*
 * Shows one HTML text in a web view, either handed over by the opener or fetched from the server
 * by loadContent(). Both ways end in refreshWeb(), which wraps the text, sets it into the bundled
 * template and loads the result. The web view reports back to the screen as its delegate, which
 * drives the progress HUD and decides which navigations may proceed. The opener has to set the
 * ids, content and title before the view loads, since viewDidLoad() reads them once.
 */
#include "view/common/SingleWebController.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "view/common/LinkGate.h"
#include "view/common/PageRefusal.h"
#include "view/common/ScreenRegistration.h"

namespace {

// Builds the view tree in code and gives the web view to the owner. An owner of another class
// still gets the root view, but no webView is assigned, which is why the screen checks the pointer
// before using it.
ui::Nib::Objects buildSingleWebController(ui::Responder* owner) {
  ui::Rect b = ui::Screen::mainBounds();
  auto root = std::make_shared<ui::View>(b);
  root->setBackgroundColor(ui::Color::white());
  auto web = std::make_shared<ui::WebView>(b);
  web->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  root->addSubview(web);
  if (auto* screen = dynamic_cast<SingleWebController*>(owner)) screen->webView = web;
  return {root};
}

}  // namespace

std::optional<std::string> SingleWebController::titleForCatid(int64_t catid) {
  switch (catid) {
    case 910: return "法律声明";
    case 911: return "游戏规则";
    case 912: return "排行榜大奖说明";
    case 914: return "关于我们";
    case 915: return "注册协议";
    case 1142: return "版本说明";
    default: return std::nullopt;
  }
}

// Copies the text up to each "{{", then decides whether a number and "}}" follow. With the values
// x and y, "a{{2}}b" gives "ayb", "{{9}}" vanishes and "{{q}}" stays as written. Inserted values
// go straight to the output and are not scanned again.
std::string SingleWebController::fillPlaceholders(const std::string& templateText,
                                                  const std::vector<std::string>& values) {
  std::string out;
  out.reserve(templateText.size());
  size_t i = 0;
  while (i < templateText.size()) {
    size_t open = templateText.find("{{", i);
    if (open == std::string::npos) {
      out.append(templateText, i, std::string::npos);
      break;
    }
    out.append(templateText, i, open - i);
    size_t close = templateText.find("}}", open + 2);
    std::string number = close == std::string::npos ? "" : templateText.substr(open + 2, close - open - 2);
    // Two digits at most keeps std::stoi far from overflow; "{{123}}" is therefore ordinary text.
    // An unclosed "{{" has an empty number and is treated the same way.
    bool digits = !number.empty() && number.size() <= 2;
    for (char c : number)
      if (c < '0' || c > '9') digits = false;
    // Only the two braces are passed over, not the text up to "}}", so a real placeholder further
    // on is still found: in "{{ {{1}}" the second pair is filled.
    if (!digits) {
      out += "{{";
      i = open + 2;
      continue;
    }
    size_t index = static_cast<size_t>(std::stoi(number));
    // Placeholders count from 1 and the vector from 0. "{{0}}" or a number past the last value
    // adds nothing but is still consumed.
    if (index >= 1 && index <= values.size()) out += values[index - 1];
    i = close + 2;
  }
  return out;
}

std::string SingleWebController::fillTemplate(const std::vector<std::string>& values) {
  auto path = foundation::Bundle::main().pathForResource("content", "html");
  std::string text;
  if (!path || !foundation::paths::readFile(*path, text)) {
    foundation::log::error("the page template content.html is missing");
    return {};
  }
  return fillPlaceholders(text, values);
}

void SingleWebController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // The delegate must be in place before loadContent(), which loads at once when the opener
  // supplied the text.
  setup();
  loadContent();
}

void SingleWebController::setup() {
  if (webView) webView->setDelegate(this);
  // A title from the opener wins over the table; with neither, the title is left untouched.
  if (!titStr_.empty()) {
    setTitle(titStr_);
  } else if (auto title = titleForCatid(foundation::integerValue(catid_))) {
    setTitle(*title);
  }
}

void SingleWebController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  setNagWhite();
}

void SingleWebController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  resetNag();
  dismissHUD();
}

void SingleWebController::loadContent() {
  // Text from the opener needs no request, whatever ids are set.
  if (!content_.empty()) {
    refreshWeb(content_);
    return;
  }
  // catid_ decides whether a request is made and which title is shown; the value sent as "catid"
  // is singleId_, and it is left out when empty.
  if (catid_.empty()) return;
  showHUD(std::string());
  Json params = Json::object();
  if (!singleId_.empty()) params["catid"] = singleId_;
  // Held weakly so that a pending request doesn't keep a closed screen alive; both callbacks do
  // nothing once it is gone.
  std::weak_ptr<SingleWebController> weak = std::dynamic_pointer_cast<SingleWebController>(shared_from_this());
  MobService::sharedInstance().modelRequestWithInfo(
      params, kCategoryAction, "POST", modelClass<ContentModel>(),
      [weak](const ResponseModel& response) {
        auto s = weak.lock();
        if (!s || sayRefusal(response)) return;
        auto model = response.model<ContentModel>();
        // A response without a model or content still loads the template, with an empty body.
        s->refreshWeb(model && model->content ? *model->content : "");
      },
      [weak](const std::string&) {
        if (auto s = weak.lock()) s->dismissHUD();
      });
}

void SingleWebController::refreshWeb(const std::string& body) {
  _contentText = "<div style=\"font-size:16px; line-height:22px;\">" + body + "</div>";
  // The body fills {{3}}; the other four placeholders are emptied.
  std::string page = fillTemplate({"", "", _contentText, "", ""});
  // Relative references of the page resolve in the picture cache, and it reads no other file.
  if (webView) webView->loadHTMLStringServingFolder(page, NetService::getFilePath(""));
}

bool SingleWebController::webViewShouldStartLoadWithRequest(ui::WebView&, const ui::WebRequest& request,
                                                            ui::WebViewNavigationType type) {
  dismissHUD();
  // The page is the screen's own, read from text under the address that serves the picture cache:
  // that address is the one of ours it shows. Anything else opens only as a web page (a telephone
  // dials).
  if (request.url == ui::WebView::servedBase()) return true;
  // The second argument is true only for a tapped link or a submitted form, so the gate can tell
  // these from navigations the page starts by itself.
  return LinkGate::allowsWebPage(
      request.url, type == ui::WebViewNavigationType::LinkClicked || type == ui::WebViewNavigationType::FormSubmitted);
}

void SingleWebController::webViewDidStartLoad(ui::WebView&) { showHUD(std::string()); }
void SingleWebController::webViewDidFinishLoad(ui::WebView&) { dismissHUD(); }
void SingleWebController::webViewDidFailLoadWithError(ui::WebView&, const std::string&) { dismissHUD(); }

// The builder is registered under the same name the constructor passes to its base class; the two
// must stay equal for the view to be found.
TVAPP_INTERFACE_REGISTRATIONS(SingleWebController) {
  ui::Nib::registerBuilder(SingleWebController::kInterfaceFile, buildSingleWebController);
  registerScreen<SingleWebController>();
}

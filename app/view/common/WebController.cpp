#include "view/common/WebController.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/LinkPolicy.h"
#include "lib/DataCenter/TrustedHosts.h"
#include "lib/DataCenter/class/netService/BBSService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/LogMask.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "view/common/AES128Tool.h"
#include "view/common/AlertTool.h"
#include "view/common/JumpDispatcher.h"
#include "view/common/LinkGate.h"
#include "view/common/LoginSuccessTarget.h"
#include "view/common/PageRefusal.h"
#include "view/common/RegisterSuccessTarget.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/ShareModalView.h"
#include "view/common/ShareService.h"
#include "view/common/SingleWebController.h"
#include "view/common/ViewTool.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

constexpr const char* kUploadCommand = "deviceupfile";

// The drop-down menu's frame: a pop-up like the others, so every back closes it before the page
// steps back or the screen goes.
class WebMenuBorder : public ui::View, public ui::ClosesOnBack {
 public:
  using ui::View::View;
  std::function<void()> close;
  bool closeOnBack() override {
    if (close) close();
    return true;
  }
};

// The menu's edge: a white menu on a white page still shows where it ends.
constexpr double kMenuEdgeWidth = 1;
ui::Color menuEdgeColor() { return ui::Color::rgb255(214, 214, 214); }

// The interface file: the web view over the whole screen, and the drop-down menu (refresh, share)
// at the top right over a full-screen background that closes it.
ui::Nib::Objects buildWebController(ui::Responder* owner) {
  auto* screen = dynamic_cast<WebController*>(owner);
  ui::Rect b = ui::Screen::mainBounds();
  auto root = std::make_shared<ui::View>(b);
  root->setBackgroundColor(ui::Color::white());
  auto web = std::make_shared<ui::WebView>(ui::Rect(0, 0, b.width(), b.height()));
  // The page fills what the screen shows below the bar (viewDidLayoutSubviews keeps it there).
  web->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  root->addSubview(web);
  auto background = std::make_shared<ui::View>(b);
  background->setBackgroundColor(ui::Color::clear());
  root->addSubview(background);
  auto border = std::make_shared<WebMenuBorder>(ui::Rect(b.width() - 110, 4, 100, 88));
  border->setBackgroundColor(ui::Color::white());
  border->layer().borderWidth = kMenuEdgeWidth;
  border->layer().borderColor = menuEdgeColor();
  auto menu = std::make_shared<ui::View>(ui::Rect(0, 0, 100, 88));
  auto refresh = std::make_shared<ui::Button>(ui::Rect(0, 0, 100, 44));
  refresh->setTitle("刷新", ui::ControlStateNormal);
  refresh->setTitleColor(ui::Color::rgb255(51, 51, 51), ui::ControlStateNormal);
  refresh->setImage(ui::Image::named("web_refresh"), ui::ControlStateNormal);
  auto share = std::make_shared<ui::Button>(ui::Rect(0, 44, 100, 44));
  share->setTitle("分享", ui::ControlStateNormal);
  share->setTitleColor(ui::Color::rgb255(51, 51, 51), ui::ControlStateNormal);
  share->setImage(ui::Image::named("web_share"), ui::ControlStateNormal);
  menu->addSubview(refresh);
  menu->addSubview(share);
  border->addSubview(menu);
  root->addSubview(border);
  if (screen) {
    screen->webView = web;
    screen->menuView = menu;
    screen->showMenuBGView = background;
    screen->menuBorderView = border;
    refresh->addTarget(screen, &WebController::refresh, ui::ControlEventTouchUpInside);
    share->addTarget(screen, &WebController::share, ui::ControlEventTouchUpInside);
  }
  return {root};
}

// The page and the pictures are read in the background: a host that never answers leaves the
// screen usable, and gives up after this long.
constexpr double kDownloadTimeout = 30;

ui::ImageRef imageFromBytes(const std::optional<std::string>& bytes) {
  return bytes ? ui::Image::withData(*bytes) : nullptr;
}

std::string editionValueOr(const char* key, const std::string& fallback) {
  auto value = ConfigService::sharedInstance().value(key);
  return value && !value->empty() ? *value : fallback;
}

// A bar button as large as its picture, or a finger-sized box when the picture is missing (with
// `fallbackTitle`, when given, so that the way back can still be seen).
void sizeBarButton(ui::Button& button, const char* fallbackTitle = nullptr) {
  auto image = button.currentImage();
  if (image && !image->isEmpty()) {
    button.sizeToFit();
  } else {
    if (fallbackTitle) {
      button.setTitle(fallbackTitle, ui::ControlStateNormal);
      button.setTitleColor(ui::Color::rgb255(51, 51, 51), ui::ControlStateNormal);
    }
    ui::Rect f = button.frame();
    button.setFrame(ui::Rect(f.x(), f.y(), WebController::kBarButtonSide, WebController::kBarButtonSide));
  }
}

// The back button's text when its picture is missing: the common back button's.
constexpr const char* kBackTitle = "返回";

// A component of the shared link's query: what would end the pair or the query is escaped.
std::string escapeQueryComponent(const std::string& text) {
  return foundation::percentEscape(text, "-._~!$'()*+,;:@/?");
}

bool isIdentifierStart(unsigned char c) { return std::isalpha(c) || c == '_' || c == '$'; }
bool isIdentifierPart(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$'; }

}  // namespace

WebController::WebController() : BaseViewController(kInterfaceFile) {}

WebController::~WebController() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<WebController> WebController::self() {
  return std::dynamic_pointer_cast<WebController>(shared_from_this());
}

void WebController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setup();
  if (!isFromCounty()) {
    setupBack();
    auto item = std::make_shared<ui::Button>(ui::Rect(0, 0, 44, 44));
    item->setImage(ui::Image::named(isNav_ ? "web_menu_w" : "web_menu"), ui::ControlStateNormal);
    sizeBarButton(*item);
    item->addTarget(this, &WebController::showMenu, ui::ControlEventTouchUpInside);
    menuBtn_ = item;
    navigationItem().setRightBarButtonItems(
        {ui::BarButtonItem::fixedSpace(-10), ui::BarButtonItem::withCustomView(item)});
    if (titStr_ == kBusTicketTitle || !content_.empty()) menuBtn_->setHidden(true);
  }
  if (showMenuBGView) {
    showMenuBGView->setHidden(true);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(this, &WebController::showMenu);
    showMenuBGView->addGestureRecognizer(tap);
  }
  if (menuBorderView) {
    menuBorderView->setHidden(true);
    menuBorderView->setUserInteractionEnabled(false);
    if (auto* border = dynamic_cast<WebMenuBorder*>(menuBorderView.get()))
      border->close = [weak = std::weak_ptr<WebController>(self())] {
        if (auto s = weak.lock(); s && s->_isShowMenu) s->showMenu();
      };
  }

  auto& center = foundation::NotificationCenter::defaultCenter();
  std::weak_ptr<WebController> weak = self();
  center.addObserver(
      ShareService::kShareStatusSuccess,
      [weak](const foundation::Notification& n) {
        if (auto s = weak.lock()) s->handShareSuccess(n);
      },
      this);
  center.addObserver(
      ShareService::kShareStatusError,
      [weak](const foundation::Notification& n) {
        if (auto s = weak.lock()) s->handShareError(n);
      },
      this);
  center.addObserver(
      ShareService::kShareStatusCancel,
      [weak](const foundation::Notification& n) {
        if (auto s = weak.lock()) s->handShareCancel(n);
      },
      this);

  // The load-progress line: 2 points at the bar's bottom edge, as wide as the bar.
  progressView_ = std::make_shared<ui::View>();
  progressView_->setBackgroundColor(ui::Color::rgb255(226, 45, 30));
  progressView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
  if (webView)
    webView->setProgressHandler([weak](double p) {
      auto s = weak.lock();
      if (!s || !s->progressView_) return;
      s->progress_ = std::clamp(p, 0.0, 1.0);
      if (auto* bar = s->progressView_->superview()) {
        ui::Rect f = bar->bounds();
        s->progressView_->setFrame(ui::Rect(0, f.height(), f.width() * s->progress_, kProgressLineHeight));
      }
      // A loaded page leaves no line under the bar: the full line fades away, and the next load
      // shows it again from its start.
      std::weak_ptr<ui::View> line = s->progressView_;
      if (s->progress_ >= 1) {
        ui::View::animate(
            kProgressFadeSeconds,
            [line] {
              if (auto l = line.lock()) l->setAlpha(0);
            },
            {}, kProgressFadeDelay);
      } else {
        s->progressView_->setAlpha(1);
      }
    });
  if (auto* nav = navigationController()) {
    ui::Rect bar = nav->navigationBar().bounds();
    progressView_->setFrame(ui::Rect(0, bar.height(), 0, kProgressLineHeight));
    nav->navigationBar().addSubview(progressView_);
  }
  if (isNav_ && !isFromCounty()) addPanGenstureToTurnOnLeftView();
}

void WebController::setup() {
  if (webView) {
    webView->setDelegate(this);
    webView->setDataDetectorTypes(~0u);
    webView->setScalesPageToFit(true);
  }
  if (menuBorderView) {
    menuBorderView->layer().cornerRadius = 6;
    menuBorderView->setClipsToBounds(true);
  }
  shareView_ = ShareModalView::loadFromNib();

  if (!content_.empty() && webView) {
    webView->loadHTMLString(SingleWebController::fillTemplate({"", "", content_, "", ""}), "");
  }
  if (!url_.empty() && webView) {
    ui::WebRequest request(url_);
    request.headers["X-Site"] = ConfigService::sharedInstance().site();
    webView->loadRequest(request);
  }

  // The forum upload address is fixed now; a later sign-in does not change it.
  auto& users = UserService::sharedInstance();
  const std::string ua = ConfigService::sharedInstance().getUserAgent().value_or("");
  std::string base = editionValueOr(kBBSUploadUrlKey, BBSService::sharedInstance().HostName().value_or(""));
  if (base.empty()) {
    foundation::log::error(
        "the forum picture upload has no address: neither the edition nor the configuration names one");
    return;
  }
  if (base.back() != '/') base += '/';
  std::string address = users.isLogin() ? base + "upload/upload_pic?authcode=" + users.auth().value_or("") + "&ua=" + ua
                                        : base + "upload/upload_pic?authcode=&ua=" + ua;
  _netService.setHostName(_netService.urlEncodeValue(address));
}

void WebController::setupBack() {
  auto button = std::make_shared<ui::Button>(ui::Rect(0, 0, 44, 44));
  button->setImage(ui::Image::named(isNav_ ? "menu_toggle" : "web_back"), ui::ControlStateNormal);
  sizeBarButton(*button, isNav_ ? nullptr : kBackTitle);
  button->addTarget(this, &WebController::back, ui::ControlEventTouchUpInside);
  backBtn_ = button;
  navigationItem().setLeftBarButtonItems(
      {ui::BarButtonItem::fixedSpace(-10), ui::BarButtonItem::withCustomView(button)});
}

void WebController::setupNav() {
  auto button = std::make_shared<ui::Button>(ui::Rect(0, 0, 44, 44));
  button->setImage(ui::Image::named(isNav_ ? "menu_toggle" : "web_back"), ui::ControlStateNormal);
  sizeBarButton(*button, isNav_ ? nullptr : kBackTitle);
  button->addTarget(this, &WebController::back, ui::ControlEventTouchUpInside);
  backBtn_ = button;
  closeBtn_ = std::make_shared<ui::Button>(ui::Rect(0, 0, 35, 25));
  closeBtn_->setImage(ui::Image::named(isNav_ ? "web_close_while" : "web_close"), ui::ControlStateNormal);
  closeBtn_->addTarget(this, &WebController::close, ui::ControlEventTouchUpInside);
  navigationItem().setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-10), ui::BarButtonItem::withCustomView(button),
                                          ui::BarButtonItem::withCustomView(closeBtn_)});
}

void WebController::viewDidLayoutSubviews() {
  BaseViewController::viewDidLayoutSubviews();
  if (!webView || !isViewLoaded()) return;
  // Whatever the screen's view reaches under, the page starts at the bar's bottom edge and ends at
  // the screen's: no part of it is hidden behind the bar or below the screen.
  ui::Rect b = view()->bounds();
  double top = 0;
  if (auto* nav = navigationController(); nav && !nav->isNavigationBarHidden()) {
    ui::NavigationBar& bar = nav->navigationBar();
    top = std::clamp(bar.convertRectToView(bar.bounds(), view()).maxY(), 0.0, b.height());
  }
  webView->setFrame(ui::Rect(0, top, b.width(), b.height() - top));
}

void WebController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (!isNav_) setNagWhite();
}

void WebController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  resetNag();
  dismissHUD();
  if (progressView_) progressView_->removeFromSuperview();
}

void WebController::back() {
  // The arrow is one more road of the one way back (the menu first, then the page's history, then
  // the screen); the side-menu screen's arrow opens the menu where there is nothing to go back to.
  if (ui::goBack(this) == ui::BackOutcome::Nothing && isNav_) {
    isShowCloseBtn_ = false;
    backBtnClick();
  }
}

bool WebController::goBack() {
  if (webView && webView->canGoBack()) {
    webView->goBack();
    if (!isShowCloseBtn_ && !isFromCounty()) setupNav();
    isShowCloseBtn_ = true;
    return true;
  }
  isShowCloseBtn_ = false;
  return BaseViewController::goBack();
}

bool WebController::goForward() {
  if (!webView || !webView->canGoForward()) return false;
  webView->goForward();
  // A page stepped forward to has one behind it: the close button shows, as after a back.
  if (!isShowCloseBtn_ && !isFromCounty()) setupNav();
  isShowCloseBtn_ = true;
  return true;
}

void WebController::close() {
  if (isNav_)
    backBtnClick();
  else
    backBtnPre(nullptr);
}

void WebController::pan(ui::PanGestureRecognizer* recognizer) { BaseViewController::pan(recognizer); }

void WebController::showMenu() {
  _isShowMenu = !_isShowMenu;
  if (_isShowMenu) {
    if (menuBorderView) {
      menuBorderView->setHidden(false);
      menuBorderView->setUserInteractionEnabled(true);
    }
    if (showMenuBGView) showMenuBGView->setHidden(false);
  } else {
    if (showMenuBGView) showMenuBGView->setHidden(true);
    if (menuBorderView) {
      menuBorderView->setHidden(true);
      menuBorderView->setUserInteractionEnabled(false);
    }
  }
}

void WebController::refresh(ui::Control*) {
  if (webView) webView->reload();
  showMenu();
}

std::string WebController::urlEncodeValue(const std::string& text) const {
  return JumpDispatcher::shared().urlEncodeValue(text);
}

// ---- What goes into the page ------------------------------------------------------------------

std::string WebController::javaScriptStringContent(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\'': out += "\\'"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      // "</script>" inside a string would end an inline script.
      case '<': out += "\\x3C"; break;
      case '>': out += "\\x3E"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          static const char* hex = "0123456789ABCDEF";
          out += "\\x";
          out += hex[c >> 4];
          out += hex[c & 0xF];
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
          // The line and paragraph separators end a string literal in older engines.
          out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
          i += 2;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

bool WebController::isJavaScriptIdentifier(const std::string& name) {
  if (name.empty()) return false;
  for (const std::string& part : foundation::split(name, ".")) {
    if (part.empty() || !isIdentifierStart(static_cast<unsigned char>(part[0]))) return false;
    for (unsigned char c : part)
      if (!isIdentifierPart(c)) return false;
  }
  return true;
}

std::optional<std::string> WebController::sessionAnswer(const std::string& callback) {
  if (!isJavaScriptIdentifier(callback)) {
    foundation::log::error("the page's callback is not a function name; nothing is sent: " + callback);
    return std::nullopt;
  }
  auto& users = UserService::sharedInstance();
  // Signed out, the token is an empty text.
  std::string token = users.isLogin() ? users.auth().value_or("") : "";
  std::string ua = ConfigService::sharedInstance().getUserAgent().value_or("");
  return callback + "({\"auth\":\"" + javaScriptStringContent(token) + "\",\"ua\":\"" + javaScriptStringContent(ua) +
         "\"})";
}

std::string WebController::shareCallback(const std::string& state, const std::string& platform) {
  return "_shareCallback(\"" + javaScriptStringContent(state) + "\",\"" + javaScriptStringContent(platform) + "\")";
}

std::string WebController::forumAddImage(const std::string& thumb, const std::string& big) {
  return "forum_add_img('" + javaScriptStringContent(thumb) + "','" + javaScriptStringContent(big) + "');";
}

bool WebController::isPageTrusted() const {
  return webView && TrustedHosts::sharedInstance().isTrustedUrl(webView->request().url);
}

std::optional<std::string> WebController::bridgeAddress(const Json& command, const std::string& pageAddress) {
  if (!command.is_object()) return std::nullopt;
  auto& config = ConfigService::sharedInstance();
  auto marker = config.getUrlJumpMatchString();
  auto key = config.getUrlParamAES128Key();
  if (!marker || marker->empty() || !key || key->empty()) return std::nullopt;
  std::vector<std::string> pairs;
  for (auto it = command.begin(); it != command.end(); ++it) {
    std::string value = it.value().is_string() ? it.value().get<std::string>() : it.value().dump();
    pairs.push_back(foundation::percentEscape(it.key()) + "=" + foundation::percentEscape(value));
  }
  auto sealed = AES128Tool::AES128Encrypt(foundation::join(pairs, "&"), *key);
  if (!sealed) return std::nullopt;
  return pageAddress + *marker + foundation::percentEscape(*sealed);
}

void WebController::answerSession(const std::string& callback) {
  if (!webView) return;
  // The page that asked may have been left for another by the time the answer is ready (the user
  // followed a link while signing in or sharing): the session goes only to a station page.
  if (!isPageTrusted()) {
    foundation::log::error(
        "the session answer to \"" + callback +
        "\" goes nowhere: the page on show is outside the station's hosts: " + webView->request().url);
    return;
  }
  if (auto script = sessionAnswer(callback)) webView->evaluateJavaScript(*script);
}

// ---- The bridge ---------------------------------------------------------------------------------

bool WebController::webViewShouldStartLoadWithRequest(ui::WebView&, const ui::WebRequest& request,
                                                      ui::WebViewNavigationType navigationType) {
  const std::string& address = request.url;
  if (address.find(kUploadCommand) != std::string::npos) {
    if (bridgeTakes(request, kUploadCommand, true)) showPictureSheet();
    return false;
  }
  auto& jump = JumpDispatcher::shared();
  if (!jump.isUrlJump(address)) {
    // Inside a page too, only web pages open: a tel: link dials and the page stays; a local file,
    // a script or data address opens nothing (said when the person tapped or sent it).
    const bool asked = navigationType == ui::WebViewNavigationType::LinkClicked ||
                       navigationType == ui::WebViewNavigationType::FormSubmitted;
    if (!LinkGate::allowsWebPage(address, asked)) return false;
    // Only the main document's own steps are the page's address (the one shared, and reloaded
    // signed after a login): a link tapped in a frame inside it is not.
    if (navigationType == ui::WebViewNavigationType::LinkClicked && !request.sender.mainDocument.empty())
      url_ = address;
    return true;
  }
  auto item = jump.urlJumpParse(address);
  const std::string command = item ? item->switch_type.value_or("") : "";
  const bool known = JumpDispatcher::isPageBridgeCommand(command);
  if (!known) {
    // A page's bridge knows only these commands (any other, "url" to a local file included, opens
    // nothing): said when the person tapped or sent it, as every refused link is.
    foundation::log::info(item ? "application jump refused: the page's bridge has no command \"" +
                                     foundation::stripControlCharacters(command) + "\""
                               : "application jump refused: it does not decode");
    if (navigationType == ui::WebViewNavigationType::LinkClicked ||
        navigationType == ui::WebViewNavigationType::FormSubmitted)
      AlertTool::showMessage(LinkPolicy::kRefusedText);
    return false;
  }
  // A signed-in session answer asks nothing of the person.
  const bool answersAtOnce = command == "login" && UserService::sharedInstance().isLogin();
  if (!bridgeTakes(request, command, !answersAtOnce)) return false;
  // A command is no page: the page the login reloads, signed, stays the one that sent it.
  runBridgeCommand(command, item->switch_value_iphone.value_or(""), item->callback.value_or(""));
  return false;
}

bool WebController::bridgeTakes(const ui::WebRequest& request, const std::string& command, bool opensForPerson) {
  // The command is answered for the document that sent it, never for the page on show (which a page
  // reached by a tap may have stepped back from as it sent it): only the main frame's own document
  // of a station host may ask, never a frame inside it (an advert), which could otherwise choose the
  // function of our page that receives the session.
  const ui::WebNavigationSender& sender = request.sender;
  if (sender.mainDocument.empty()) {
    foundation::log::error("the bridge's \"" + command + "\" was not sent by the page's own document (" +
                           (sender.doubt.empty() ? std::string("the engine cannot say who sent it") : sender.doubt) +
                           "): it is not taken");
    return false;
  }
  if (!TrustedHosts::sharedInstance().isTrustedUrl(sender.mainDocument)) {
    foundation::log::error("a page outside the station's hosts asked the bridge for \"" + command +
                           "\": " + foundation::maskAddressSecrets(sender.mainDocument));
    return false;
  }
  // A screen or a sheet opens only for the person's tap in that document, as every other step a
  // page takes for the person.
  if (opensForPerson && !sender.tapped) {
    foundation::log::info("the bridge's \"" + command + "\" came without a tap on the page: nothing opens");
    return false;
  }
  return true;
}

void WebController::runBridgeCommand(const std::string& command, const std::string& value,
                                     const std::string& callback) {
  std::weak_ptr<WebController> weak = self();
  if (command == "login") {
    if (UserService::sharedInstance().isLogin()) {
      answerSession(callback);
      return;
    }
    auto login = ui::Nib::instantiateController(kLoginInterfaceFile);
    auto* target = dynamic_cast<LoginSuccessTarget*>(login.get());
    if (!login || !target || !navigationController()) {
      foundation::log::error("the login screen cannot be opened from the web page");
      return;
    }
    target->setLoginSuccessBlock([weak, callback] {
      auto s = weak.lock();
      if (!s) return;
      s->answerSession(callback);
      if (s->webView)
        s->webView->loadRequest(ui::WebRequest(s->urlEncodeValue(JumpDispatcher::shared().authUrl(s->url_))));
    });
    navigationController()->pushViewController(login, true);
  } else if (command == "regist") {
    auto reg = ui::Nib::instantiateController(kRegInterfaceFile);
    auto* target = dynamic_cast<RegisterSuccessTarget*>(reg.get());
    if (!reg || !target || !navigationController()) {
      foundation::log::error("the registration screen cannot be opened from the web page");
      return;
    }
    target->setRegisterSuccessBlock([weak, callback] {
      if (auto s = weak.lock()) s->answerSession(callback);
    });
    navigationController()->pushViewController(reg, true);
  } else if (command == "share") {
    std::vector<std::string> parts = foundation::split(value, ";;");
    if (parts.size() >= 5) {
      if (auto sheet = ShareModalView::loadFromNib()) {
        sheet->title = parts[1];
        sheet->url = parts[4];
        sheet->content = parts[1] + " 网站：" + parts[4];
        sheet->show(false);
        // The picture joins the sheet when it arrives; until then a share goes with the edition's
        // default picture.
        std::weak_ptr<ShareModalView> weakSheet = sheet;
        bridgeImageFetch_ = download(parts[2], [weakSheet](WebController& s, std::optional<std::string> bytes) {
          s.bridgeImageFetch_.reset();
          if (auto shown = weakSheet.lock()) shown->image = imageFromBytes(bytes);
        });
      }
    }
    shareSuccessBlock_ = [weak, callback] {
      if (auto s = weak.lock()) s->answerSession(callback);
    };
  }
}

void WebController::webViewDidFinishLoad(ui::WebView& view) {
  // A page opened without a title of its own (a push, a link) shows the page's.
  setTitle(!titStr_.empty() ? titStr_ : view.title());
  // The picture of the page before is no picture of this one.
  _shareImageUrl.clear();
  shareImage_.reset();
  shareImageFetch_.reset();
  const uint64_t asked = ++pagePictureAsked_;
  findPagePicture(view, [weak = std::weak_ptr<WebController>(self()), asked](std::optional<std::string> address) {
    auto s = weak.lock();
    // A page finished since has a picture of its own.
    if (!s || asked != s->pagePictureAsked_) return;
    s->_shareImageUrl = address.value_or("");
    s->fetchShareImage();
  });
}

void WebController::webViewDidChangeTitle(ui::WebView& view) {
  // A page that renames itself later (a single-page site moving on) is named in the bar as it is now.
  if (titStr_.empty()) setTitle(view.title());
}

ui::WebFetchHandle WebController::download(const std::string& address,
                                           std::function<void(WebController&, std::optional<std::string>)> done) {
  auto wanted = std::make_shared<bool>(true);
  std::weak_ptr<bool> stillWanted = wanted;
  std::weak_ptr<WebController> weak = self();
  if (address.empty()) {
    foundation::RunLoop::main().post([weak, stillWanted, done] {
      auto s = weak.lock();
      if (s && !stillWanted.expired()) done(*s, std::nullopt);
    });
    return wanted;
  }
  net::HttpRequest request;
  request.url = address;
  request.timeout = kDownloadTimeout;
  // Dropping the handle ends the transfer, and then the answer never comes.
  return std::make_shared<net::RequestHandle>(
      net::HttpClient::shared().send(std::move(request), [weak, done, address](const net::HttpResult& result) {
        auto s = weak.lock();
        if (!s) return;
        if (!result.ok) {
          foundation::log::info("download failed: " + foundation::maskAddressSecrets(address) + " " + result.error);
          done(*s, std::nullopt);
          return;
        }
        done(*s, result.response.body);
      }));
}

void WebController::fetchShareImage() {
  if (_shareImageUrl.empty()) return;
  shareImageFetch_ = download(_shareImageUrl, [](WebController& s, std::optional<std::string> bytes) {
    s.shareImageFetch_.reset();
    s.shareImage_ = imageFromBytes(bytes);
    // A sheet opened before the picture came shares it from now on.
    if (s.shareView_ && s.shareImage_) s.shareView_->image = s.shareImage_;
  });
}

void WebController::sendShareAnswer(const char* state, const foundation::Notification& notification) {
  std::string platform = notification.object.is_string() ? notification.object.get<std::string>() : "";
  if (webView) webView->evaluateJavaScript(shareCallback(state, platform));
}

void WebController::handShareSuccess(const foundation::Notification& notification) {
  auto keep = shared_from_this();
  if (shareSuccessBlock_) {
    auto block = shareSuccessBlock_;
    block();
  }
  sendShareAnswer("success", notification);
}

void WebController::handShareError(const foundation::Notification& notification) {
  sendShareAnswer("error", notification);
}

void WebController::handShareCancel(const foundation::Notification& notification) {
  sendShareAnswer("cancel", notification);
}

// ---- Sharing the page ---------------------------------------------------------------------------

void WebController::findPagePicture(ui::WebView& view, std::function<void(std::optional<std::string>)> done) {
  const std::string address = view.pageAddress();
  const std::string logo = editionValueOr(kStationLogoUrlKey, "");
  if (!view.usesEngine()) {
    for (const auto& block : view.page().blocks)
      if (block.kind == html::PageBlock::Kind::Image && !block.isVideo) {
        const std::string source = block.source;
        foundation::RunLoop::main().post(
            [done, source, address, logo] { done(sharePictureAddress(source, address, logo)); });
        return;
      }
    foundation::RunLoop::main().post([done] { done(std::nullopt); });
    return;
  }
  // The page's own scripts could answer anything to a script run beside them (a changed
  // querySelector): the program's world sees the document alone.
  view.evaluateJavaScriptApart(
      "(function(){var i=document.querySelector('img');return i?(i.getAttribute('src')||''):'';})()",
      [done, address, logo](bool ok, const std::string& source) {
        if (!ok || source.empty()) {
          done(std::nullopt);
          return;
        }
        done(sharePictureAddress(source, address, logo));
      });
}

std::optional<std::string> WebController::sharePictureAddress(const std::string& source, const std::string& address,
                                                              const std::string& logoAddress) {
  const std::string& candidate = source;
  foundation::log::info("imageurl = " + foundation::maskAddressSecrets(candidate));
  if (candidate.empty()) return std::nullopt;
  if (!logoAddress.empty() && candidate == logoAddress) return std::nullopt;
  if (candidate.find("http://") != std::string::npos || candidate.find("https://") != std::string::npos)
    return candidate;
  auto parts = foundation::parseUrl(address);
  if (!parts) return std::nullopt;
  if (candidate.rfind("//", 0) == 0) return parts->scheme + ":" + candidate;
  // The page's own port goes along: the picture lives where the page does. A path without its
  // leading "/" would otherwise run into the host's name.
  std::string host = parts->host;
  if (parts->port) host.append(":").append(std::to_string(parts->port));
  std::string newUrl = parts->scheme + "://" + host + (candidate.rfind('/', 0) == 0 ? "" : "/") + candidate;
  foundation::log::info("newUrl = " + foundation::maskAddressSecrets(newUrl));
  return newUrl;
}

std::optional<Json> WebController::parseQueryString(const std::string& query) const {
  Json pairs = Json::object();
  for (const std::string& pair : foundation::split(query, "&")) {
    if (pair.empty()) continue;
    size_t eq = pair.find('=');
    std::string key = pair.substr(0, eq);
    std::string value = eq == std::string::npos ? "" : pair.substr(eq + 1);
    std::string k = foundation::percentUnescape(key).value_or(key);
    std::string v = foundation::percentUnescape(value).value_or(value);
    pairs[k] = v;
  }
  // A shared link never carries the viewer's session, nor anything else the signing added.
  for (const char* key : kSigningKeys) pairs.erase(key);
  return pairs;
}

std::string WebController::serializeURL(const std::string& address, const std::optional<Json>& params) const {
  const std::string escaped = foundation::percentEscapeAddress(address);
  auto parts = foundation::parseUrl(escaped);
  if (!parts) return escaped;
  Json query = parseQueryString(parts->query).value_or(Json::object());
  if (params && params->is_object())
    for (auto it = params->begin(); it != params->end(); ++it)
      query[it.key()] = it.value().is_string() ? it.value().get<std::string>() : it.value().dump();
  std::vector<std::string> pairs;
  for (auto it = query.begin(); it != query.end(); ++it)
    pairs.push_back(escapeQueryComponent(it.key()) + "=" +
                    escapeQueryComponent(it.value().is_string() ? it.value().get<std::string>() : it.value().dump()));
  std::string host = parts->host;
  if (parts->port) host.append(":").append(std::to_string(parts->port));
  return parts->scheme + "://" + host + parts->path + "?" + foundation::join(pairs, "&");
}

void WebController::share(ui::Control*) {
  if (!shareView_) shareView_ = ShareModalView::loadFromNib();
  if (!shareView_) return;
  // The page's picture when it has come; otherwise it joins the sheet when it does.
  ui::ImageRef image = shareImage_;
  if (!image && !_shareImageUrl.empty() && !shareImageFetch_) fetchShareImage();
  shareView_->title = !shareTitle_.empty() ? shareTitle_ : titStr_;
  shareView_->url = serializeURL(url_, std::nullopt);
  shareView_->image = image;
  shareView_->content = shareView_->title + " 网址：" + shareView_->url;

  Json report = {{"pageName", "新闻"},
                 {"viewTime", std::to_string(static_cast<int64_t>(std::floor(foundation::now())))},
                 {"source", "1"}};
  if (contentModel_) {
    const ContentModel& m = *contentModel_;
    if (m.contentid) report["contentId"] = *m.contentid;
    if (m.catid) report["catId"] = *m.catid;
    report["contentType"] = std::to_string(m.contenttype);
    if (m.switch_type) report["switchType"] = *m.switch_type;
    report["isPush"] = m.isFromPush;
    report["istop"] = m.isTop;
    if (m.full_path) {
      report["ppage"] = ViewTool::parentPath(*m.full_path);
      report["fromlocal"] = *m.full_path;
    }
    report["isFromInterest"] = m.isGuess;
    report["isRelation"] = m.isRelation;
  }
  ShareService::sharedInstance().shareAndStatisticsData(report);
  shareView_->show(false);
  showMenu();
}

// ---- Forum picture upload -----------------------------------------------------------------------

void WebController::showPictureSheet() {
  auto sheet = std::make_shared<ui::ActionSheet>("", self(), std::string("取消"), std::nullopt,
                                                 std::vector<std::string>{"拍照", "从相册中选择"});
  sheet->showInView(view());
}

void WebController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t buttonIndex) {
  const std::string choice = sheet.buttonTitleAtIndex(buttonIndex);
  using Source = ui::ImagePickerController::SourceType;
  if (choice == "拍照") {
    if (!ui::ImagePickerController::isSourceTypeAvailable(Source::Camera)) {
      AlertTool::showMessage(AlertTool::kNoCameraText);
      return;
    }
    presentPicker(std::make_shared<ui::ImagePickerController>(Source::Camera));
  } else if (choice == "从相册中选择") {
    if (!ui::ImagePickerController::isSourceTypeAvailable(Source::PhotoLibrary)) return;
    auto picker = std::make_shared<ui::ImagePickerController>(Source::PhotoLibrary);
    picker->setAllowsMultipleSelection(true);
    picker->setMaximumNumberOfSelection(1);
    presentPicker(picker);
  }
}

void WebController::presentPicker(const std::shared_ptr<ui::ImagePickerController>& picker) {
  picker->setDelegate(self());
  presentViewController(picker, true);
}

void WebController::imagePickerDidFinishPickingImage(ui::ImagePickerController&, const ui::ImageRef& image) {
  dismissViewController(true);
  if (image) saveImage(image);
}

void WebController::imagePickerDidFinishPickingAssets(ui::ImagePickerController&,
                                                      const std::vector<ui::ImageRef>& images) {
  dismissViewController(true);
  for (const auto& image : images)
    if (image) saveImage(image);
}

void WebController::imagePickerDidCancel(ui::ImagePickerController&) { dismissViewController(true); }

void WebController::saveImage(const ui::ImageRef& image) {
  if (!image) return;
  showHUD(std::string());
  std::weak_ptr<WebController> weak = self();
  _netService.bbsUploadImage(
      image->jpegData(0.4),
      [weak](const ResponseModel& response) {
        auto s = weak.lock();
        if (!s || sayRefusal(response)) return;
        const Json& data = response.data();
        std::string thumb = foundation::jsonString(data, "thumb");
        std::string big = foundation::jsonString(data, "big");
        if (s->webView) s->webView->evaluateJavaScript(forumAddImage(thumb, big));
      },
      [weak](const std::string& error) {
        auto s = weak.lock();
        if (!s) return;
        s->dismissHUD();
        AlertTool::showMessage(error);
      });
}

TVAPP_INTERFACE_REGISTRATIONS(WebController) {
  ui::Nib::registerBuilder(WebController::kInterfaceFile, buildWebController);
  registerScreen<WebController>();
}

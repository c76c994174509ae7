#pragma once

#include "lib/DataCenter/class/netService/NetService.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/WebView.h"
#include "view/common/BaseViewController.h"
#include "view/common/ScreenNames.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ContentModel;
class ShareModalView;

// The in-app browser: one web page under the common bar with a thin load-progress line, a small
// drop-down menu (refresh, share) and history steps back before the screen leaves. Pages of the
// station's own hosts talk to it through a JavaScript bridge: they ask for the user's session
// (signing in or registering first), for a share, or for a picture uploaded to the forum.
class WebController : public BaseViewController,
                      public ui::WebViewDelegate,
                      public ui::ActionSheetDelegate,
                      public ui::ImagePickerControllerDelegate {
 public:
  static constexpr const char* kInterfaceFile = "WebController";
  static constexpr const char* kLoginInterfaceFile = screen_names::kLogin;
  static constexpr const char* kRegInterfaceFile = "RegController";
  // The title whose page shows no menu button.
  static constexpr const char* kBusTicketTitle = "汽车票";
  // The edition settings of the deployment's addresses: where the forum's picture upload goes (the
  // forum service host of the system configuration when the edition names none) and the station's
  // logo, which is never a page's share picture.
  static constexpr const char* kBBSUploadUrlKey = "kBBSUploadUrl";
  static constexpr const char* kStationLogoUrlKey = "kStationLogoUrl";
  static constexpr double kProgressLineHeight = 2;
  // How long the full line stays, then takes to fade, once the page has loaded.
  static constexpr double kProgressFadeDelay = 0.1;
  static constexpr double kProgressFadeSeconds = 0.27;
  // A bar button whose picture is missing still offers a finger-sized box.
  static constexpr double kBarButtonSide = 44;
  // What signing a web address adds (JumpService authUrl): a shared link never carries any of it.
  static constexpr const char* kSigningKeys[] = {"auth", "authcode", "userid", "time", "k", "ua", "system"};

  WebController();
  ~WebController() override;

  // Properties set by the opener before the view loads.
  const std::string& url() const { return url_; }
  void setUrl(const std::string& value) { url_ = value; }
  const std::string& titStr() const { return titStr_; }
  void setTitStr(const std::string& value) { titStr_ = value; }
  const std::string& shareTitle() const { return shareTitle_; }
  void setShareTitle(const std::string& value) { shareTitle_ = value; }
  const std::string& content() const { return content_; }
  void setContent(const std::string& value) { content_ = value; }
  bool isNav() const { return isNav_; }
  void setIsNav(bool value) { isNav_ = value; }
  const std::shared_ptr<ContentModel>& contentModel() const { return contentModel_; }
  void setContentModel(const std::shared_ptr<ContentModel>& value) { contentModel_ = value; }
  const std::function<void()>& shareSuccessBlock() const { return shareSuccessBlock_; }

  // Outlets.
  std::shared_ptr<ui::WebView> webView;
  std::shared_ptr<ui::View> menuView;
  std::shared_ptr<ui::View> showMenuBGView;
  std::shared_ptr<ui::View> menuBorderView;

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void setup();
  void setupBack();
  void setupNav();

  // The way back steps back in the page's history first, on every road (the arrow, the shell's
  // back, the window's keys, the pan-back); with no page before, the screen goes.
  bool goBack() override;
  // The desktop's forward keys step forward in the page's history.
  bool goForward() override;

  // Actions.
  void back();
  void close();
  void showMenu();
  void refresh(ui::Control* sender);
  void share(ui::Control* sender);
  void pan(ui::PanGestureRecognizer* recognizer);

  void handShareSuccess(const foundation::Notification& notification);
  void handShareError(const foundation::Notification& notification);
  void handShareCancel(const foundation::Notification& notification);

  std::string urlEncodeValue(const std::string& text) const;

  // Web-view delegate: the bridge.
  bool webViewShouldStartLoadWithRequest(ui::WebView& webView, const ui::WebRequest& request,
                                         ui::WebViewNavigationType navigationType) override;
  void webViewDidFinishLoad(ui::WebView& webView) override;
  void webViewDidChangeTitle(ui::WebView& webView) override;

  // Web page sharing.
  // Answers the share picture of the page the view shows, read from the page as it was loaded (the
  // page is never asked for again): the engine's document, read in the program's own script world,
  // or the page the view read itself. Asynchronous; the answer never comes when the screen has gone.
  void findPagePicture(ui::WebView& view, std::function<void(std::optional<std::string>)> done);
  // The share picture of a page at `address` whose first picture has the source `source` (as the
  // page writes it): joined to the page's origin when it is a path; none for the station's logo.
  static std::optional<std::string> sharePictureAddress(const std::string& source, const std::string& address,
                                                        const std::string& logoAddress);
  std::string serializeURL(const std::string& address, const std::optional<Json>& params) const;
  // The pairs of a query, percent-unescaped, without any key the signing adds (kSigningKeys). A
  // pair without "=" is kept as a key with an empty value.
  std::optional<Json> parseQueryString(const std::string& query) const;
  const std::string& shareImageUrl() const { return _shareImageUrl; }
  // The page's share picture once it has arrived.
  const ui::ImageRef& shareImage() const { return shareImage_; }

  // The forum picture upload.
  void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t buttonIndex) override;
  void imagePickerDidFinishPickingImage(ui::ImagePickerController& picker, const ui::ImageRef& image) override;
  void imagePickerDidFinishPickingAssets(ui::ImagePickerController& picker,
                                         const std::vector<ui::ImageRef>& images) override;
  void imagePickerDidCancel(ui::ImagePickerController& picker) override;
  void saveImage(const ui::ImageRef& image);
  NetService& netService() { return _netService; }

  // What goes into the page, escaped so that no value can leave its string.
  // The text of a JavaScript string literal (without its quotes) for any quote character.
  static std::string javaScriptStringContent(const std::string& text);
  // A function name the page may be called back with: identifiers joined by dots.
  static bool isJavaScriptIdentifier(const std::string& name);
  // `callback({"auth":"…","ua":"…"})` with the current session; none for an unusable name.
  static std::optional<std::string> sessionAnswer(const std::string& callback);
  static std::string shareCallback(const std::string& state, const std::string& platform);
  static std::string forumAddImage(const std::string& thumb, const std::string& big);
  // The address a page of `pageAddress` loads to send the bridge a command ({"t":"share","v":"…",
  // "callback":"cb"}): the page's address, the edition's jump marker and the command's pairs,
  // encrypted with the edition's key, as the station's pages build it. None without a marker or key.
  static std::optional<std::string> bridgeAddress(const Json& command, const std::string& pageAddress);

  bool isShowMenu() const { return _isShowMenu; }
  bool isShowCloseBtn() const { return isShowCloseBtn_; }
  const std::shared_ptr<ui::Button>& menuBtn() const { return menuBtn_; }
  const std::shared_ptr<ui::Button>& closeBtn() const { return closeBtn_; }
  const std::shared_ptr<ui::View>& progressView() const { return progressView_; }
  double progress() const { return progress_; }
  const std::shared_ptr<ShareModalView>& shareModalView() const { return shareView_; }

 private:
  void answerSession(const std::string& callback);
  // Whether the bridge takes `command` from the document that sent the request; one that opens a
  // screen or a sheet (`opensForPerson`) only on the person's tap there.
  bool bridgeTakes(const ui::WebRequest& request, const std::string& command, bool opensForPerson);
  void runBridgeCommand(const std::string& command, const std::string& value, const std::string& callback);
  void showPictureSheet();
  void presentPicker(const std::shared_ptr<ui::ImagePickerController>& picker);
  void sendShareAnswer(const char* state, const foundation::Notification& notification);
  std::shared_ptr<WebController> self();
  bool isPageTrusted() const;
  void fetchShareImage();
  // A GET whose answer comes back to this screen on the main loop, or never once the returned
  // handle is dropped.
  ui::WebFetchHandle download(const std::string& address,
                              std::function<void(WebController&, std::optional<std::string>)> done);

  std::string url_, titStr_, shareTitle_, content_;
  bool isNav_ = false;
  std::shared_ptr<ContentModel> contentModel_;
  std::function<void()> shareSuccessBlock_;

  bool _isShowMenu = false;
  bool isShowCloseBtn_ = false;
  std::shared_ptr<ShareModalView> shareView_;
  std::shared_ptr<ui::Button> backBtn_, menuBtn_, closeBtn_;
  std::shared_ptr<ui::View> progressView_;
  double progress_ = 0;
  std::string _shareImageUrl;
  ui::ImageRef shareImage_;
  // The fetches in flight for the page picture, the share picture and a page's own share request:
  // each replaced by the next of its kind, all dropped with the screen.
  ui::WebFetchHandle shareImageFetch_, bridgeImageFetch_;
  // Which finished page the picture was last looked for: an answer for one before is dropped.
  uint64_t pagePictureAsked_ = 0;
  NetService _netService{RequestContext::inForce()};
};

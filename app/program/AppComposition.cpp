#include "program/AppComposition.h"

#include "lib/DataCenter/PushHandleService.h"
#include "lib/DataCenter/TrustedHosts.h"
#include "lib/DataCenter/UserNotice.h"
#include "lib/DataCenter/VersionCheckService.h"
#include "lib/DataCenter/class/netService/NetService.h"
#include "lib/DataCenter/class/netService/RequestContext.h"
#include "lib/DataCenter/class/netService/RequestSession.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "program/AdvertStartView.h"
#include "program/AppDelegate.h"
#include "program/AppServices.h"
#include "program/JumpService.h"
#include "program/MainViewController.h"
#include "service/AudioService.h"
#include "service/StatisticsService.h"
#include "service/ftp/FTPService.h"
#include "view/chat/KqBubbleView.h"
#include "view/common/AlertTool.h"
#include "view/common/JavaScriptAlert.h"
#include "view/common/JumpDispatcher.h"
#include "view/common/PageViewReporter.h"
#include "view/common/PushedOffAlert.h"
#include "view/common/SideMenuAccess.h"
#include "view/common/VersionCheckAlertPrompt.h"
#include "view/common/WelcomeView.h"
#include "view/media/AudioTopGlobalView.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/html/PageFetch.h"
#include "platform/media/Player.h"
#include "platform/net/HttpClient.h"
#include "platform/net/RequestGroup.h"
#include "platform/store/ObjectStore.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/WebView.h"
#include "platform/webengine/WebEngineLibrary.h"

#include <memory>
#include <string>

namespace {

// The request layer's session is the account's: the session store's tokens, and the kicked-off
// handler for a session signed in elsewhere or forgotten by the servers. Both are asked afresh each
// time (the store's shared instance can be made anew).
class AccountRequestSession final : public RequestSession {
 public:
  std::optional<std::string> auth() override { return UserService::sharedInstance().auth(); }
  std::string deviceToken() override { return UserService::sharedInstance().deviceToken(); }
  void endedElsewhere() override { SingleUserService::sharedInstance().handPushedOff(); }
  void forgottenByServer() override { SingleUserService::sharedInstance().sessionForgotten(); }
};

// Screens report their page views to the usage reporter, which turns each into a "pageview"
// action record for the log server.
class StatisticsPageViewReporter final : public PageViewReporter {
 public:
  void actionPageView(const std::string& page, const std::string& pageName, int64_t intoTime,
                      int64_t endDateTime) override {
    StatisticsService::sharedInstance().actionPageView(page, pageName, intoTime, endDateTime);
  }
};

// Pictures of image views and buttons come over the shared HTTP client; the request carries the
// headers the view asks for. A refused status, a transport failure or bytes that are not a picture
// answer null, so the placeholder stays.
void fetchPicture(const std::string& url, const ui::ImageLoader::Headers& headers, ui::ImageLoader::Done done) {
  net::HttpRequest request;
  request.url = url;
  request.method = "GET";
  for (const auto& [name, value] : headers) request.headers.emplace_back(name, value);
  request.statusRule = net::StatusRule::Only2xx;
  // The loader answers its views once per fetch and cancels none, so its requests are kept here
  // until they answer.
  static auto& pictureRequests = *new net::RequestGroup;  // outlives the client's shutdown at exit
  pictureRequests.send(net::HttpClient::shared(), std::move(request),
                       [url, done = std::move(done)](const net::HttpResult& result) {
                         if (!result.ok) {
                           foundation::log::info("picture " + url + " could not be fetched: " + result.error);
                           done(nullptr);
                           return;
                         }
                         auto image = ui::Image::withData(result.response.body);
                         if (!image || image->isEmpty()) {
                           foundation::log::error("picture " + url + " is not a picture (" +
                                                  std::to_string(result.response.body.size()) + " bytes)");
                           done(nullptr);
                           return;
                         }
                         done(image);
                       });
}

}  // namespace

void AppComposition::installServiceHooks(AppServices& services) {
  auto& hooks = services.hooks_;
  hooks.add(foundation::installHook(services.requestContext(), &RequestContext::setSession,
                                    std::make_shared<AccountRequestSession>()));
  // Pages of hosts we do not trust run in a web process apart from ours.
  hooks.add(foundation::installHook(
      &ui::WebView::setOwnPageTest,
      [&trusted = services.trustedHosts()](const std::string& url) { return trusted.isTrustedUrl(url); }));
  // A kicked-off session sends the push tags again before it is cleared.
  hooks.add(foundation::installHook(services.singleUser(), &SingleUserService::setResendPushTags,
                                    [&services] { services.push().setJPushTags(); }));
}

void AppComposition::installScreenHooks(AppServices& services) {
  auto& hooks = services.hooks_;
  // What the data layer and the services tell the user becomes alerts; push jumps go to the one
  // jump dispatcher; a session signed in elsewhere asks the user; an update is offered in the
  // update alert; the audio service's now-playing strip is drawn.
  // The push screens the dispatcher keeps go with the application's screens, once it is taken out.
  hooks.add(foundation::HookRegistration([&services] {
    if (auto* jump = services.existingJump()) jump->screensClosed();
  }));
  hooks.add(foundation::installHook(&JumpDispatcher::install,
                                    []() -> JumpDispatcher& { return JumpService::sharedInstance(); }));
  auto& notices = services.notices();
  hooks.add(foundation::installHook(notices, &UserNotice::setPresenter,
                                    [](const std::string& text) { AlertTool::showMessage(text); }));
  auto& push = services.push();
  hooks.add(foundation::installHook(push, &PushHandleService::setJumpHandler,
                                    [&services](const PushJump& jump) { services.jump().pushDirect(jump); }));
  hooks.add(foundation::installHook(push, &PushHandleService::setBadgeSetter, [](int64_t number) {
    ui::Application::sharedApplication().setApplicationIconBadgeNumber(number);
  }));
  hooks.add(foundation::installHook(services.singleUser(), &SingleUserService::setDelegate,
                                    std::make_shared<PushedOffAlert>()));
  hooks.add(
      foundation::installHook(services, &DataServices::setVersionPromptFactory, &VersionCheckAlertPrompt::create));
  hooks.add(foundation::installHook(services.audio(), &AudioService::setStripFactory, &AudioTopGlobalView::makeStrip));
  // A save of the application's store that fails while the program runs is said once, with the
  // sentence of a store that could not be used at start; what it held stays in memory and reaches
  // the file with the next save that works. Said after the saver's own work has finished.
  // It promises to keep what was typed only while that fits the room set aside; past it, or
  // without one, the person hears at once what will be lost, while it can still be copied.
  auto& center = foundation::NotificationCenter::defaultCenter();
  for (const char* name : {store::kSaveFailedNotification, store::kCannotKeepNotification})
    center.observe(
        name,
        [&notices](const foundation::Notification& note) {
          auto& local = store::ObjectStore::defaultStore();
          if (note.sender != &local) return;
          // A save failing as the program ends is said by the delegate's own sentence.
          if (auto* delegate = AppDelegate::current(); delegate && delegate->isTerminating()) return;
          const char* text = AppDelegate::unsavedStoreText(local);
          foundation::RunLoop::main().post([&notices, text, tie = foundation::ServiceHost::tie()] {
            if (tie.holds()) notices.message(text);
          });
        },
        hooks);
  // The main screen reads the menu tree from the application's delegate and hands it back its
  // side-menu container, which every screen's menu button then reaches.
  hooks.add(foundation::installHook(
      &MainViewController::setDelegateAccess,
      MainViewController::DelegateAccess{[] {
                                           auto* delegate = AppDelegate::current();
                                           return delegate ? delegate->menuArr() : MainViewController::MenuList();
                                         },
                                         [](const std::shared_ptr<ui::SideMenuContainerViewController>& container) {
                                           if (auto* delegate = AppDelegate::current())
                                             delegate->setMenuController(container);
                                         }}));
  hooks.add(foundation::installHook(&SideMenuAccess::setSource, []() -> std::shared_ptr<ui::SideMenuControl> {
    auto* delegate = AppDelegate::current();
    return delegate ? delegate->menuController() : nullptr;
  }));
  // The last welcome page opens the start-up view, without the launch options.
  hooks.add(foundation::installHook(&WelcomeView::setAdvertStartOpener, [] {
    if (auto* delegate = AppDelegate::current()) delegate->configSysConfig(nullptr);
  }));
  // Web pages' alerts and confirmations are the house's alerts.
  installJavaScriptAlert(hooks);
  // The chat's bubbles set their text in the system font of 16 points.
  hooks.add(foundation::installHook(&KqBubbleView::setAppearanceFont, ui::Font::systemFont(16)));
}

void AppComposition::install(AppServices& services, media::BackendKind players) {
  installServiceHooks(services);
  installScreenHooks(services);
  auto& hooks = services.hooks_;
  // The players' back end the command line chose.
  media::setBackend(players);
  hooks.add(foundation::installHook(&PageViewReporter::install, std::make_shared<StatisticsPageViewReporter>()));
  // With a stored session, the configuration's arrival fetches the submissions' FTP account.
  hooks.add(
      foundation::installHook(&AdvertStartView::setFtpAccountFetcher, [&services] { services.ftp().ftpAccount(); }));
  // The loader's own fetch rather than the plain image fetcher: it carries the request headers.
  hooks.add(foundation::installHook(ui::ImageLoader::shared(), &ui::ImageLoader::setFetch, fetchPicture));
  // Web views fetch, read and lay out their pages (tests play the pages by hand instead).
  hooks.add(foundation::installHook(&ui::WebView::setPageFetch, html::pageFetch()));
  // Pages are a real browser's; the engine starts with the first page shown.
  hooks.add(foundation::installHook(&webengine::setEnabled, true));
}

#include "program/AppComposition.h"

#include "lib/DataCenter/LocationService.h"
#include "lib/DataCenter/TrustedHosts.h"
#include "lib/DataCenter/class/netService/NetService.h"
#include "lib/DataCenter/class/netService/RequestSession.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "program/AdvertStartView.h"
#include "program/ServiceListeners.h"
#include "service/StatisticsService.h"
#include "service/ftp/FTPService.h"
#include "view/common/PageViewReporter.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/html/PageFetch.h"
#include "platform/net/HttpClient.h"
#include "platform/net/RequestGroup.h"
#include "platform/ui/Alert.h"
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

void AppComposition::installServiceHooks() {
  NetService::setSession(std::make_shared<AccountRequestSession>());
  // Pages of hosts we do not trust run in a web process apart from ours.
  ui::WebView::setOwnPageTest([](const std::string& url) { return TrustedHosts::isTrustedUrl(url); });
  // Usage records carry the last fix, (0, 0) until locating has started and found one.
  StatisticsService::sharedInstance().setLocationSource([] {
    const auto fix = LocationService::sharedInstance().getLocationCoordinate2D();
    return StatisticsService::Coordinate{fix.latitude, fix.longitude};
  });
}

void AppComposition::uninstallServiceHooks() {
  NetService::setSession(nullptr);
  ui::WebView::setOwnPageTest(nullptr);
  if (auto* statistics = foundation::ServiceHost::current().existing<StatisticsService>())
    statistics->setLocationSource(nullptr);
}

void AppComposition::install() {
  installServiceHooks();
  // What the data layer and the services tell the user, and the screens pushes ask for.
  ServiceListeners::install();
  PageViewReporter::install(std::make_shared<StatisticsPageViewReporter>());
  // With a stored session, the configuration's arrival fetches the submissions' FTP account.
  AdvertStartView::setFtpAccountFetcher([] { FTPService::sharedInstance().ftpAccount(); });
  // The loader's own fetch rather than the plain image fetcher: it carries the request headers.
  ui::ImageLoader::shared().setFetch(fetchPicture);
  // Web views fetch, read and lay out their pages (tests play the pages by hand instead).
  ui::WebView::setPageFetch(html::pageFetch());
  // Pages are a real browser's; the engine starts with the first page shown.
  webengine::setEnabled(true);
}

void AppComposition::uninstall() {
  uninstallServiceHooks();
  ServiceListeners::uninstall();
  PageViewReporter::install(nullptr);
  AdvertStartView::setFtpAccountFetcher(nullptr);
  ui::ImageLoader::shared().setFetch(nullptr);
  ui::WebView::setPageFetch(nullptr);
  webengine::setEnabled(false);
}

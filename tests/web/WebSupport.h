#pragma once

#include "request/RequestSupport.h"
#include "support/Slowdown.h"
#include "support/UiWorld.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/TrustedHosts.h"
#include "lib/DataCenter/class/netService/BBSService.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Url.h"
#include "platform/services/ShareClient.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ProgressHUD.h"
#include "station/Station.h"
#include "view/common/AES128Tool.h"
#include "view/common/PzNavigationController.h"
#include "view/common/ShareService.h"
#include "view/common/WebController.h"

#include <atomic>
#include <memory>
#include <string>

namespace web_test {

// The edition's user agent and jump marker (VelMora's Info file).
inline const std::string kUserAgent = "tolve_velmora";

// A station on a free port, the VelMora edition, a clean screen and no session: what every web
// test starts from.
class WebWorld : public UiWorld {
 protected:
  void SetUp() override {
    UiWorld::SetUp();
    request_test::setUpRequestState();
    ConfigService::sharedInstance() = ConfigService(foundation::Bundle::main().infoDictionary());
    ASSERT_TRUE(station.start(0));
    UserService::sharedInstance().setHostName(station.hostUrl("user") + "v2/api/");
    MobService::sharedInstance().setHostName(station.hostUrl("mob"));
    BBSService::sharedInstance().setHostName(station.hostUrl("bbs"));
    // As the configuration names them at start: the station's host is trusted at its port alone.
    for (const char* service : {"user", "mob", "bbs"})
      TrustedHosts::sharedInstance().addServiceHost(station.hostUrl(service));
    foundation::UserDefaults::standard().setBool("isCanShowOtherWindow", true);
  }
  void TearDown() override {
    station.stop();
    UserService::sharedInstance().removeUserInfo();
    UiWorld::TearDown();
  }

  std::string page(const std::string& name) const { return station.hostUrl("mob") + "web/" + name; }

  // A web container on the address, shown as the root of a navigation stack.
  std::shared_ptr<WebController> open(const std::string& url) {
    auto web = std::dynamic_pointer_cast<WebController>(ui::Nib::instantiateController(WebController::kInterfaceFile));
    EXPECT_TRUE(web);
    if (!web) return nullptr;
    web->setUrl(url);
    web->setTitStr("活动");
    auto nav = std::make_shared<PzNavigationController>(web);
    navs.push_back(nav);
    show(nav);
    return web;
  }

  // An application-jump link of a page of the host, carrying the parameters encrypted.
  static std::string jumpLink(const std::string& pageAddress, const std::string& parameters) {
    auto& config = ConfigService::sharedInstance();
    auto base64 = AES128Tool::AES128Encrypt(parameters, config.getUrlParamAES128Key().value_or(""));
    EXPECT_TRUE(base64);
    return pageAddress + config.getUrlJumpMatchString().value_or("") + foundation::percentEscape(base64.value_or(""));
  }

  // Serves the markup under the station's mob host at /<name>.
  void serve(const std::string& name, const std::string& html, std::shared_ptr<std::atomic<int>> asked = nullptr) {
    station.addPrefixAction(
        "mob", name,
        [html, asked](const station::Request&) {
          if (asked) ++*asked;
          station::Reply reply;
          reply.raw = html;
          reply.contentType = "text/html; charset=utf-8";
          return reply;
        },
        station::Signing::None);
  }

  // Turns the loop until the condition holds (replies of the station come from its thread).
  bool waitUntil(const std::function<bool()>& condition) {
    return loop.runUntil(condition, 10 * testing_support::kSlowdown);
  }

  station::Station station;
  std::vector<ui::ViewControllerRef> navs;
};

}  // namespace web_test

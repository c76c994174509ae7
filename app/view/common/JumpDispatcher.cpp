#include "view/common/JumpDispatcher.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/MD5AdditionTolve.h"
#include "lib/DataCenter/TrustedHosts.h"
#include "lib/DataCenter/class/netService/NetService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/WebAddress.h"
#include "platform/ui/NavigationController.h"
#include "view/common/AES128Tool.h"
#include "view/common/ScreenServices.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// Stands in until the program installs its dispatcher: a tap then opens nothing, and the log says why.
class NoDispatcher : public JumpDispatcher {
 public:
  void direct(const std::shared_ptr<ContentModel>&, ui::ViewController*) override { missing(); }
  void subMenuDirect(const std::shared_ptr<MenuModel>&, ui::ViewController*) override { missing(); }
  void runMenuGates(const std::shared_ptr<MenuModel>&, ui::ViewController*,
                    std::function<void(ui::ViewController*)>) override {
    missing();
  }

 private:
  static void missing() { foundation::log::error("jump: no dispatcher is installed"); }
};

}  // namespace

JumpDispatcher& JumpDispatcher::shared() {
  // The way to the dispatcher is the application object's: the program installs it with the services.
  if (JumpDispatcher::Source source = ScreenServices::current().jumpDispatcher()) return source();
  // It keeps nothing: one serves every application object.
  static NoDispatcher none;
  return none;
}

void JumpDispatcher::install(Source source) { ScreenServices::current().setJumpDispatcher(source); }

void JumpDispatcher::pushViewController(ui::ViewController* host, const ui::ViewControllerRef& screen) {
  if (!host || !screen) return;
  if (auto* nav = dynamic_cast<ui::NavigationController*>(host))
    nav->pushViewController(screen, true);
  else if (auto* hostNav = host->navigationController())
    hostNav->pushViewController(screen, true);
  else
    host->presentViewController(screen, true);
}

std::string JumpDispatcher::authUrl(const std::string& address) const {
  auto& users = UserService::sharedInstance();
  auto user = users.userInfo();
  // The token goes only to the station's own pages: any other page could hand it on. The host
  // trusted is the one the engine connects to, and what is signed is the address as the engine
  // reads it, so that no escaping after the signing can send the engine to another host.
  auto parsed = foundation::parseWebAddress(address);
  if (!users.isLogin() || !user || !parsed || !TrustedHosts::sharedInstance().isTrustedUrl(parsed->href()))
    return urlEncodeValue(address);

  auto& config = ConfigService::sharedInstance();
  std::string token = users.auth().value_or("");
  std::string userid = user->userid.value_or("");
  std::string time = std::to_string(NetService::getNowDate());
  std::string digest = stringFromMD5(userid + time + config.getWebkey().value_or("")).value_or("");

  std::string session = "auth=" + token + "&authcode=" + token + "&system=0&userid=" + userid + "&time=" + time +
                        "&k=" + digest + "&ua=" + config.getUserAgent().value_or("");
  // Into the query, before any fragment: after a "#" the page's server would never see them.
  parsed->query = parsed->query && !parsed->query->empty() ? *parsed->query + "&" + session : session;
  return urlEncodeValue(parsed->href());
}

std::string JumpDispatcher::urlEncodeValue(std::string_view text) const {
  return foundation::percentEscapeAddress(text);
}

std::optional<std::string> JumpDispatcher::urlDecodeValue(std::string_view text) const {
  // UTF-8, not ASCII: a web page writes a Chinese title as UTF-8 escapes.
  return foundation::percentUnescape(text);
}

bool JumpDispatcher::isUrlJump(std::string_view address) const {
  auto marker = ConfigService::sharedInstance().getUrlJumpMatchString();
  return marker && !marker->empty() && address.find(*marker) != std::string_view::npos;
}

std::optional<UrlJumpContent> JumpDispatcher::urlJumpParse(std::string_view address) const {
  auto& config = ConfigService::sharedInstance();
  auto marker = config.getUrlJumpMatchString();
  if (!marker || marker->empty()) return std::nullopt;

  std::string_view payload = address;
  if (size_t at = address.rfind(*marker); at != std::string_view::npos) payload = address.substr(at + marker->size());
  auto base64 = urlDecodeValue(payload);
  if (!base64) return std::nullopt;
  auto plain = AES128Tool::AES128Decrypt(*base64, config.getUrlParamAES128Key().value_or(""));
  if (!plain) return std::nullopt;

  UrlJumpContent item;
  for (const std::string& pair : foundation::split(*plain, "&")) {
    std::vector<std::string> parts = foundation::split(pair, "=");
    const std::string& name = parts.front();
    const std::string& value = parts.back();
    if (name == "ct")
      item.contenttype = static_cast<int32_t>(
          std::clamp<int64_t>(foundation::integerValue(urlDecodeValue(value).value_or("")), INT32_MIN, INT32_MAX));
    else if (name == "t")
      item.switch_type = urlDecodeValue(value);
    else if (name == "v")
      item.switch_value_iphone = urlDecodeValue(value);
    else if (name == "callback")
      item.callback = urlDecodeValue(value);
  }
  if (item.contenttype == 0) item.contenttype = 1;
  return item;
}

#include "support/ProgramHome.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/DataEncrypt.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/NetService.h"
#include "lib/DataCenter/class/netService/RequestContext.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/store/Keychain.h"
#include "station/Station.h"

namespace testing_support {

Json sampleReaderSession(const station::Station& station, const std::string& edition) {
  if (!foundation::Bundle::selectEdition(edition)) return nullptr;
  auto keys = station.editionKeys().find(edition);
  if (keys == station.editionKeys().end()) return nullptr;
  RequestContext::sharedInstance().setEncryptKey(keys->second.first);
  RequestContext::sharedInstance().setFunKey(keys->second.second);
  // The request answers on the main loop: a loop of this call's own, on the real clock, turns until
  // it has (the service goes before the loop, taking an unanswered request with it).
  foundation::RunLoop loop;
  Json user;
  bool answered = false;
  {
    NetService service{RequestContext::inForce()};
    service.setHostName(station.hostUrl("user"));
    service.requestWithInfo(
        {{"auth", DataEncrypt::String2EncryptLogin("jiangxiaoyu\tyu123456", ConfigService::sharedInstance())}}, "login",
        "POST",
        [&](const ResponseModel& reply) {
          user = reply.data();
          answered = true;
        },
        [&](const std::string&) { answered = true; });
    loop.runUntil([&] { return answered; }, 30);
  }
  // The keys are the program's to set: the test process goes on without them.
  RequestContext::sharedInstance().setEncryptKey("");
  RequestContext::sharedInstance().setFunKey("");
  return user;
}

bool prepareHomeRunBefore(const std::string& home, const Json& session) {
  const auto& info = foundation::Bundle::main();
  if (!session.is_null()) {
    store::Keychain keychain(home + "/Library/Keychains/keychain.json");
    if (!keychain.setPassword(UserService::kKeychainService, info.infoString("CFBundleIdentifier").value_or(""),
                              session.dump()))
      return false;
  }
  foundation::UserDefaults defaults(home + "/Library/Preferences/defaults.json");
  defaults.setBool(info.infoString("CFBundleShortVersionString").value_or(""), true);
  defaults.setBool("isInstall", true);
  return defaults.synchronize();
}

}  // namespace testing_support

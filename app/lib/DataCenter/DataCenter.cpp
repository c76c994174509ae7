#include "lib/DataCenter/DataCenter.h"

#include "lib/DataCenter/DataServices.h"
#include "lib/DataCenter/LocationService.h"
#include "lib/DataCenter/NetStatusMonitor.h"
#include "lib/DataCenter/TrustedHosts.h"
#include "lib/DataCenter/class/netService/BBSService.h"
#include "lib/DataCenter/class/netService/FunService.h"
#include "lib/DataCenter/class/netService/LiveImageService.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/netService/RequestContext.h"
#include "lib/DataCenter/class/netService/ShotService.h"
#include "lib/DataCenter/class/userService/UserService.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"

std::string DataCenter::logFolder() { return foundation::paths::join(foundation::paths::home(), "Library/Logs"); }

std::string DataCenter::withTrailingSlash(const std::string& url) {
  return foundation::endsWith(url, "/") ? url : url + "/";
}

DataCenter::DataCenter(DataServices& services, const std::string& encryptKey, const std::string& gameKey,
                       const std::string& userCenterUrl, const std::string& mobServiceUrl,
                       const std::string& funServiceUrl, const std::string& bbsServiceUrl,
                       const std::string& shotServiceUrl, const std::string& liveImageServiceUrl) {
  // From here on the logged lines reach the rolling file besides the console: the one the program
  // started (a second configuration, or a program whose log goes to standard error, adds none).
  foundation::log::addRollingFile(logFolder());

  auto& requests = services.requestContext();
  requests.setEncryptKey(encryptKey);
  requests.setFunKey(gameKey);

  services.netStatus().startMonitoring();

  mobServiceUrl_ = withTrailingSlash(mobServiceUrl);
  userCenterUrl_ = withTrailingSlash(userCenterUrl) + "v2/api/";
  funServiceUrl_ = withTrailingSlash(funServiceUrl);
  bbsServiceUrl_ = withTrailingSlash(bbsServiceUrl);
  shotServiceUrl_ = withTrailingSlash(shotServiceUrl);
  liveImageServiceUrl_ = withTrailingSlash(liveImageServiceUrl);

  services.mob().setHostName(mobServiceUrl_);
  services.user().setHostName(userCenterUrl_);
  services.fun().setHostName(funServiceUrl_);
  services.bbs().setHostName(bbsServiceUrl_);
  services.shot().setHostName(shotServiceUrl_);
  services.liveImage().setHostName(liveImageServiceUrl_);

  // The session goes only to hosts of this configuration: a host a former configuration named and
  // this one no longer does is not trusted any more.
  auto& trusted = services.trustedHosts();
  trusted.clearServiceHosts();
  for (const auto* url :
       {&mobServiceUrl_, &userCenterUrl_, &funServiceUrl_, &bbsServiceUrl_, &shotServiceUrl_, &liveImageServiceUrl_})
    trusted.addServiceHost(*url);

  services.location().startGPS();
}

std::string DataCenter::description() const {
  return "mob:--" + mobServiceUrl_ + " ;user:--" + userCenterUrl_ + ";fun:--" + funServiceUrl_ + ";bbs:--" +
         bbsServiceUrl_ + ";shot:--" + shotServiceUrl_ + ";liveImage:--" + liveImageServiceUrl_;
}

#pragma once

#include "lib/DataCenter/UserNotice.h"

#include "platform/foundation/ServiceHost.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class BBSService;
class ConfigService;
class FunService;
class LiveImageService;
class LocationService;
class MenuRssStoreService;
class MenuService;
class MobService;
class NetStatusMonitor;
class PushHandleService;
class RequestSession;
class ShotService;
class SingleUserService;
class UserService;
class VersionCheckPrompt;
class VersionCheckService;

// The data layer's part of the application object (the program's whole is AppServices,
// app/program/AppServices.h, which derives from this through the layers above): its services, each
// made on first use and ended in the reverse of the order below, after the layers above have ended
// theirs, and what the data layer keeps for one run of the application.
class DataServices : public foundation::ServiceHost {
 public:
  // The data layer's services in force (see ServiceHost::currentAs for none in force).
  static DataServices& current() { return currentAs<DataServices>(); }

  ~DataServices() override;

  // The services, in the order they depend on each other: each uses only those listed before it.
  ConfigService& config();
  NetStatusMonitor& netStatus();
  UserService& user();
  SingleUserService& singleUser();
  LocationService& location();
  PushHandleService& push();
  MenuService& menu();
  MenuRssStoreService& menuRssStore();
  BBSService& bbs();
  FunService& fun();
  ShotService& shot();
  MobService& mob();
  LiveImageService& liveImage();
  // Held by a shared pointer: its update alert holds it weakly and may be up until the end.
  VersionCheckService& versionCheck();

  // The services made so far, null for one not made (or ended): for a caller that must not make one.
  SingleUserService* existingSingleUser() { return singleUser_.existing(); }
  VersionCheckService* existingVersionCheck() {
    auto* held = versionCheck_.existing();
    return held ? held->get() : nullptr;
  }

  // What the run keeps besides its services, set on the main thread. The composition root's hooks:
  // the request layer's session, the screen side's presenter of user notices, the update alert.
  std::shared_ptr<RequestSession> requestSession;
  UserNotice::Presenter noticePresenter;
  std::function<std::shared_ptr<VersionCheckPrompt>(std::weak_ptr<VersionCheckService>)> versionPromptFactory;
  // The configuration's signing keys, read by every signed request.
  struct SigningKeys {
    std::string encryptKey;
    std::string funKey;
  } signingKeys;
  // The service hosts the configuration named.
  // The service hosts the configuration named for this run, and the places (host and port) its
  // addresses name.
  struct TrustedPlaces {
    std::vector<std::string> hosts;
    std::vector<std::pair<std::string, uint16_t>> places;
  } trustedServiceHosts;

 protected:
  DataServices();
  explicit DataServices(StandIn standIn);

 private:
  friend class foundation::ServiceHost;

  const size_t first_ = servicesListed();
  foundation::ServiceSlot<ConfigService> config_{*this};
  foundation::ServiceSlot<NetStatusMonitor> netStatus_{*this};
  // The session: the stored user, then the handler of a session signed in elsewhere, which clears it.
  foundation::ServiceSlot<UserService> user_{*this};
  foundation::ServiceSlot<SingleUserService> singleUser_{*this};
  foundation::ServiceSlot<LocationService> location_{*this};
  // Push tags name the signed-in user.
  foundation::ServiceSlot<PushHandleService> push_{*this};
  foundation::ServiceSlot<MenuService> menu_{*this};
  foundation::ServiceSlot<MenuRssStoreService> menuRssStore_{*this};
  // The request services of the service hosts.
  foundation::ServiceSlot<BBSService> bbs_{*this};
  foundation::ServiceSlot<FunService> fun_{*this};
  foundation::ServiceSlot<ShotService> shot_{*this};
  foundation::ServiceSlot<MobService> mob_{*this};
  foundation::ServiceSlot<LiveImageService> liveImage_{*this};
  foundation::ServiceSlot<std::shared_ptr<VersionCheckService>> versionCheck_{*this};
};

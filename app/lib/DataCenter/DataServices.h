#pragma once

#include "platform/foundation/ServiceHost.h"

#include <functional>
#include <memory>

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
class RequestContext;
class ShotService;
class SingleUserService;
class TrustedHosts;
class UserNotice;
class UserService;
class VersionCheckPrompt;
class VersionCheckService;

// The data layer's part of the application object (the program's whole is AppServices,
// app/program/AppServices.h, which derives from this through the layers above): its services, each
// made on first use and ended in the reverse of the order below, after the layers above have ended
// theirs.
class DataServices : public foundation::ServiceHost {
 public:
  // The data layer's services in force (see ServiceHost::currentAs for none in force).
  static DataServices& current() { return currentAs<DataServices>(); }

  ~DataServices() override;

  // The services, in the order they depend on each other: each uses only those listed before it.
  ConfigService& config();
  // What the services have to tell the user, said by the screen side's presenter.
  UserNotice& notices();
  LocationService& location();
  // The hosts of this run's system configuration, trusted with the session.
  TrustedHosts& trustedHosts();
  // What every request to the service hosts is made with: the keys, the session, the site, the fix.
  RequestContext& requestContext();
  NetStatusMonitor& netStatus();
  UserService& user();
  SingleUserService& singleUser();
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

  // The composition root's hook: what makes the update check's alert, for a check made from now
  // on. Taken out as the application's screens close, when a check made lets go of its alert.
  using VersionPromptFactory = std::function<std::shared_ptr<VersionCheckPrompt>(std::weak_ptr<VersionCheckService>)>;
  void setVersionPromptFactory(VersionPromptFactory factory);
  bool promptsVersions() const { return bool(versionPromptFactory_); }

 protected:
  DataServices();
  explicit DataServices(StandIn standIn);

 private:
  friend class foundation::ServiceHost;

  const size_t first_ = servicesListed();
  VersionPromptFactory versionPromptFactory_;

  foundation::ServiceSlot<ConfigService> config_{*this};
  foundation::ServiceSlot<UserNotice> notices_{*this};
  foundation::ServiceSlot<LocationService> location_{*this};
  foundation::ServiceSlot<TrustedHosts> trustedHosts_{*this};
  foundation::ServiceSlot<RequestContext> requestContext_{*this};
  foundation::ServiceSlot<NetStatusMonitor> netStatus_{*this};
  // The session: the stored user, then the handler of a session signed in elsewhere, which clears it.
  foundation::ServiceSlot<UserService> user_{*this};
  foundation::ServiceSlot<SingleUserService> singleUser_{*this};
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

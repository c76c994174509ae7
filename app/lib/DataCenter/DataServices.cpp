#include "lib/DataCenter/DataServices.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/LocationService.h"
#include "lib/DataCenter/MenuRssStoreService.h"
#include "lib/DataCenter/MenuService.h"
#include "lib/DataCenter/NetStatusMonitor.h"
#include "lib/DataCenter/PushHandleService.h"
#include "lib/DataCenter/VersionCheckService.h"
#include "lib/DataCenter/class/netService/BBSService.h"
#include "lib/DataCenter/class/netService/FunService.h"
#include "lib/DataCenter/class/netService/LiveImageService.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/netService/RequestSession.h"
#include "lib/DataCenter/class/netService/ShotService.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "lib/DataCenter/class/userService/UserService.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/LazyService.h"

#include <memory>

DataServices::DataServices() = default;

DataServices::DataServices(StandIn standIn) : ServiceHost(standIn) {}

DataServices::~DataServices() { endServicesFrom(first_); }

ConfigService& DataServices::config() {
  return config_.get([] { return std::make_unique<ConfigService>(foundation::Bundle::main().infoDictionary()); });
}

NetStatusMonitor& DataServices::netStatus() {
  return netStatus_.get([] { return std::unique_ptr<NetStatusMonitor>(new NetStatusMonitor()); });
}

UserService& DataServices::user() {
  return user_.get([this] {
    return std::unique_ptr<UserService>(new UserService(foundation::lazyMember(*this, &DataServices::config)));
  });
}

SingleUserService& DataServices::singleUser() {
  return singleUser_.get([this] {
    return std::unique_ptr<SingleUserService>(
        new SingleUserService(foundation::lazyMember(*this, &DataServices::user)));
  });
}

LocationService& DataServices::location() {
  return location_.get([] { return std::unique_ptr<LocationService>(new LocationService()); });
}

PushHandleService& DataServices::push() {
  return push_.get([this] {
    return std::unique_ptr<PushHandleService>(
        new PushHandleService(foundation::lazyMember(*this, &DataServices::user)));
  });
}

MenuService& DataServices::menu() {
  return menu_.get([] { return std::unique_ptr<MenuService>(new MenuService()); });
}

MenuRssStoreService& DataServices::menuRssStore() {
  return menuRssStore_.get([] { return std::unique_ptr<MenuRssStoreService>(new MenuRssStoreService()); });
}

BBSService& DataServices::bbs() {
  return bbs_.get([] { return std::unique_ptr<BBSService>(new BBSService()); });
}

FunService& DataServices::fun() {
  return fun_.get([] { return std::unique_ptr<FunService>(new FunService()); });
}

ShotService& DataServices::shot() {
  return shot_.get([] { return std::unique_ptr<ShotService>(new ShotService()); });
}

MobService& DataServices::mob() {
  return mob_.get([] { return std::unique_ptr<MobService>(new MobService()); });
}

LiveImageService& DataServices::liveImage() {
  return liveImage_.get([] { return std::unique_ptr<LiveImageService>(new LiveImageService()); });
}

VersionCheckService& DataServices::versionCheck() {
  return *versionCheck_.get(
      [this] { return std::make_unique<std::shared_ptr<VersionCheckService>>(VersionCheckService::create(config())); });
}

/*
 * Makes the data layer's services on demand and hands out the one instance of each that the
 * application object in force holds. A call to a service's sharedInstance() goes to
 * DataServices::current(), then to the accessor there, whose slot runs the given lambda if the
 * service is not made yet. Where a lambda calls another accessor directly, that dependency is made
 * first; where it passes a lazyMember, the dependency is looked up when it is used. Services are
 * ended by the destructor, so a dependency must be listed ahead of the services that use it.
 */
#include "lib/DataCenter/DataServices.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/LocationService.h"
#include "lib/DataCenter/MenuRssStoreService.h"
#include "lib/DataCenter/MenuService.h"
#include "lib/DataCenter/NetStatusMonitor.h"
#include "lib/DataCenter/PushHandleService.h"
#include "lib/DataCenter/TrustedHosts.h"
#include "lib/DataCenter/UserNotice.h"
#include "lib/DataCenter/VersionCheckService.h"
#include "lib/DataCenter/class/netService/BBSService.h"
#include "lib/DataCenter/class/netService/FunService.h"
#include "lib/DataCenter/class/netService/LiveImageService.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/netService/RequestContext.h"
#include "lib/DataCenter/class/netService/ShotService.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "lib/DataCenter/class/userService/UserService.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/LazyService.h"
#include "platform/foundation/ThreadCheck.h"

#include <memory>
#include <utility>

// No service is made here: the slots start out empty, and an accessor's first call fills its own.
DataServices::DataServices() = default;

DataServices::DataServices(StandIn standIn) : ServiceHost(standIn) {}

// first_ is declared ahead of the slots, so it marks where this layer's services begin in the
// host's list, and those listed earlier are left alone. Doing this in the destructor body matters:
// the slots and the other members are destroyed only after it, so they still exist while the
// services end.
DataServices::~DataServices() { endServicesFrom(first_); }

ConfigService& DataServices::config() {
  return config_.get([] { return std::make_unique<ConfigService>(foundation::Bundle::main().infoDictionary()); });
}

UserNotice& DataServices::notices() {
  return notices_.get([] { return std::make_unique<UserNotice>(); });
}

LocationService& DataServices::location() {
  return location_.get([] { return std::unique_ptr<LocationService>(new LocationService()); });
}

TrustedHosts& DataServices::trustedHosts() {
  // Takes a lazy handle, so asking for the trusted hosts does not by itself ask for the
  // configuration service here.
  return trustedHosts_.get(
      [this] { return std::make_unique<TrustedHosts>(foundation::lazyMember(*this, &DataServices::config)); });
}

RequestContext& DataServices::requestContext() {
  return requestContext_.get([this] {
    // The site and the last fix are read as each request is made: asking for them here would start
    // locating before the configuration has asked for it.
    return std::make_unique<RequestContext>(foundation::lazyMember(*this, &DataServices::config),
                                            foundation::lazyMember(*this, &DataServices::location));
  });
}

NetStatusMonitor& DataServices::netStatus() {
  // The notices are asked for directly, so a first call here makes them before the monitor.
  return netStatus_.get([this] { return std::unique_ptr<NetStatusMonitor>(new NetStatusMonitor(notices())); });
}

UserService& DataServices::user() {
  // Mixed on purpose of order: the request context is made before the user service, while the
  // configuration is reached through a lazy handle.
  return user_.get([this] {
    return std::unique_ptr<UserService>(
        new UserService(foundation::lazyMember(*this, &DataServices::config), requestContext()));
  });
}

SingleUserService& DataServices::singleUser() {
  // The user service is passed lazily, so making this one does not ask for the session here; the
  // notices are made at once.
  return singleUser_.get([this] {
    return std::unique_ptr<SingleUserService>(
        new SingleUserService(foundation::lazyMember(*this, &DataServices::user), notices()));
  });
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

// This and the four other services of the service hosts are built on the same request context, so
// keys set there once, as DataCenter does, serve them all.
BBSService& DataServices::bbs() {
  return bbs_.get([this] { return std::unique_ptr<BBSService>(new BBSService(requestContext())); });
}

FunService& DataServices::fun() {
  return fun_.get([this] { return std::unique_ptr<FunService>(new FunService(requestContext())); });
}

ShotService& DataServices::shot() {
  return shot_.get([this] { return std::unique_ptr<ShotService>(new ShotService(requestContext())); });
}

MobService& DataServices::mob() {
  return mob_.get([this] { return std::unique_ptr<MobService>(new MobService(requestContext())); });
}

LiveImageService& DataServices::liveImage() {
  return liveImage_.get([this] { return std::unique_ptr<LiveImageService>(new LiveImageService(requestContext())); });
}

VersionCheckService& DataServices::versionCheck() {
  // The slot holds a shared pointer, and the leading star goes through it to the service. The
  // prompt factory is handed over when the check is made, so it has to be set before the first
  // call; a later one is not passed to a check already made.
  return *versionCheck_.get([this] {
    return std::make_unique<std::shared_ptr<VersionCheckService>>(
        VersionCheckService::create(config(), requestContext(), versionPromptFactory_));
  });
}

void DataServices::setVersionPromptFactory(VersionPromptFactory factory) {
  versionPromptFactory_ = std::move(factory);
  if (versionPromptFactory_) return;
  // Reached only when the factory was taken out. The existing check is asked for, not
  // versionCheck(), so that clearing the factory while closing does not make a check just to
  // release its alert.
  if (auto* service = existingVersionCheck()) service->letPromptGo();
}

// Every service of this layer answers the member of the application object in force: its accessor
// stands here, with the members, so a service needs nothing of the object that holds it.

BBSService& BBSService::sharedInstance() { return DataServices::current().bbs(); }

// As with the other accessors here, the call makes the service if needed, and the reference
// belongs to the application object in force at that moment; ask again instead of keeping it
// beyond that object.
ConfigService& ConfigService::sharedInstance() { return DataServices::current().config(); }

FunService& FunService::sharedInstance() { return DataServices::current().fun(); }

LiveImageService& LiveImageService::sharedInstance() { return DataServices::current().liveImage(); }

LocationService& LocationService::sharedInstance() { return DataServices::current().location(); }

MenuRssStoreService& MenuRssStoreService::sharedInstance() { return DataServices::current().menuRssStore(); }

MenuService& MenuService::sharedInstance() { return DataServices::current().menu(); }

MobService& MobService::sharedInstance() { return DataServices::current().mob(); }

NetStatusMonitor& NetStatusMonitor::sharedInstance() { return DataServices::current().netStatus(); }

PushHandleService& PushHandleService::sharedInstance() { return DataServices::current().push(); }

RequestContext& RequestContext::sharedInstance() { return DataServices::current().requestContext(); }

// Looked up at each use: a screen holding a request service may outlive its application object.
foundation::LazyService<RequestContext> RequestContext::inForce() {
  // The lambda captures nothing, so the handle is not tied to the context that was in force when
  // it was created.
  return foundation::LazyService<RequestContext>([]() -> RequestContext& { return sharedInstance(); });
}

ShotService& ShotService::sharedInstance() { return DataServices::current().shot(); }

SingleUserService& SingleUserService::sharedInstance() { return DataServices::current().singleUser(); }

TrustedHosts& TrustedHosts::sharedInstance() { return DataServices::current().trustedHosts(); }

UserNotice& UserNotice::sharedInstance() { return DataServices::current().notices(); }

UserService& UserService::sharedInstance() {
  // Made on the main thread only, like everything else of the session store.
  MAIN_THREAD_ONLY();
  // The thread check comes ahead of the lookup, so it applies to calls that find the service
  // already made as well as to the one that makes it.
  return DataServices::current().user();
}

VersionCheckService& VersionCheckService::sharedInstance() { return DataServices::current().versionCheck(); }

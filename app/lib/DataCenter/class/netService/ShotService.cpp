#include "lib/DataCenter/class/netService/ShotService.h"

#include "platform/foundation/ServiceHost.h"

ShotService& ShotService::sharedInstance() {
  return foundation::ServiceHost::current().service<ShotService>(
      [] { return std::unique_ptr<ShotService>(new ShotService()); });
}

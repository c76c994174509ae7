#include "lib/DataCenter/class/netService/MobService.h"

#include "platform/foundation/ServiceHost.h"

MobService& MobService::sharedInstance() {
  return foundation::ServiceHost::current().service<MobService>(
      [] { return std::unique_ptr<MobService>(new MobService()); });
}

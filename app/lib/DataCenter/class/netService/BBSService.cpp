#include "lib/DataCenter/class/netService/BBSService.h"

#include "platform/foundation/ServiceHost.h"

BBSService& BBSService::sharedInstance() {
  return foundation::ServiceHost::current().service<BBSService>(
      [] { return std::unique_ptr<BBSService>(new BBSService()); });
}

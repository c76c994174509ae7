#include "lib/DataCenter/class/netService/FunService.h"

#include "platform/foundation/ServiceHost.h"

FunService& FunService::sharedInstance() {
  return foundation::ServiceHost::current().service<FunService>(
      [] { return std::unique_ptr<FunService>(new FunService()); });
}

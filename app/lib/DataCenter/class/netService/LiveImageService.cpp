#include "lib/DataCenter/class/netService/LiveImageService.h"

#include "platform/foundation/ServiceHost.h"

LiveImageService& LiveImageService::sharedInstance() {
  return foundation::ServiceHost::current().service<LiveImageService>(
      [] { return std::unique_ptr<LiveImageService>(new LiveImageService()); });
}

#pragma once

#include "lib/DataCenter/class/netService/NetService.h"

// The request layer for the "microlive" host of the system configuration: live text-and-photo reports.
class LiveImageService : public NetService {
 public:
  static LiveImageService& sharedInstance();

 private:
  friend class DataServices;
  explicit LiveImageService(RequestContext& context) : NetService(context) {}
};

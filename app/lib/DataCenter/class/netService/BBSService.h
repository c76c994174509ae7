#pragma once

#include "lib/DataCenter/class/netService/NetService.h"

// The request layer for the "bbs" host of the system configuration: the forum feed of the life centre.
class BBSService : public NetService {
 public:
  static BBSService& sharedInstance();

 private:
  friend class DataServices;
  explicit BBSService(RequestContext& context) : NetService(context) {}
};

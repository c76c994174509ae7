#pragma once

#include "lib/DataCenter/class/netService/NetService.h"

// The request layer for the "fun" host of the system configuration: radio, store, game, points, sign-in and the station
// messages.
class FunService : public NetService {
 public:
  static FunService& sharedInstance();

 private:
  friend class DataServices;
  explicit FunService(RequestContext& context) : NetService(context) {}
};

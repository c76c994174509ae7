#pragma once

#include "lib/DataCenter/class/netService/NetService.h"

// The request layer for the "mob" host of the system configuration: content lists, details, categories, favourites,
// history, comments, votes and adverts.
class MobService : public NetService {
 public:
  static MobService& sharedInstance();

 private:
  friend class DataServices;
  explicit MobService(RequestContext& context) : NetService(context) {}
};

#pragma once

#include "lib/DataCenter/class/netService/NetService.h"

// The request layer for the "pai" host of the system configuration: reader submissions, the FTP account and upload
// completion.
class ShotService : public NetService {
 public:
  static ShotService& sharedInstance();

 private:
  friend class DataServices;
  explicit ShotService(RequestContext& context) : NetService(context) {}
};

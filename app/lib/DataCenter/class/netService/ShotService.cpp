#include "lib/DataCenter/class/netService/ShotService.h"

ShotService& ShotService::sharedInstance() {
  static ShotService* instance = new ShotService();  // lives for the process, like every service host
  return *instance;
}

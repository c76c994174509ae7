#include "lib/DataCenter/class/netService/MobService.h"

MobService& MobService::sharedInstance() {
  static MobService* instance = new MobService();  // lives for the process, like every service host
  return *instance;
}

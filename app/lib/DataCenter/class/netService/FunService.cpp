#include "lib/DataCenter/class/netService/FunService.h"

FunService& FunService::sharedInstance() {
  static FunService* instance = new FunService();  // lives for the process, like every service host
  return *instance;
}

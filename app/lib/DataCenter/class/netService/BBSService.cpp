#include "lib/DataCenter/class/netService/BBSService.h"

BBSService& BBSService::sharedInstance() {
  static BBSService* instance = new BBSService();  // lives for the process, like every service host
  return *instance;
}

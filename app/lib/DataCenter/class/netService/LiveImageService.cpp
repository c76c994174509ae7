#include "lib/DataCenter/class/netService/LiveImageService.h"

LiveImageService& LiveImageService::sharedInstance() {
  static LiveImageService* instance = new LiveImageService();  // lives for the process, like every service host
  return *instance;
}

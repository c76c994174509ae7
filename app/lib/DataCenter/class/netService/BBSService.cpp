#include "lib/DataCenter/class/netService/BBSService.h"

#include "lib/DataCenter/DataServices.h"

BBSService& BBSService::sharedInstance() { return DataServices::current().bbs(); }

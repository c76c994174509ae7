#include "lib/DataCenter/class/netService/FunService.h"

#include "lib/DataCenter/DataServices.h"

FunService& FunService::sharedInstance() { return DataServices::current().fun(); }

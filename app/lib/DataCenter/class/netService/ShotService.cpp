#include "lib/DataCenter/class/netService/ShotService.h"

#include "lib/DataCenter/DataServices.h"

ShotService& ShotService::sharedInstance() { return DataServices::current().shot(); }

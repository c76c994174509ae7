#include "lib/DataCenter/class/netService/MobService.h"

#include "lib/DataCenter/DataServices.h"

MobService& MobService::sharedInstance() { return DataServices::current().mob(); }

#include "lib/DataCenter/class/netService/LiveImageService.h"

#include "lib/DataCenter/DataServices.h"

LiveImageService& LiveImageService::sharedInstance() { return DataServices::current().liveImage(); }

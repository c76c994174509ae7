#include "lib/DataCenter/class/netService/MobService.h"

#include "lib/DataCenter/class/netService/ShotService.h"

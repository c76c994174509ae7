#include "lib/DataCenter/class/netService/LiveImageService.h"

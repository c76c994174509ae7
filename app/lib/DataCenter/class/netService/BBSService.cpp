#include "lib/DataCenter/class/netService/BBSService.h"

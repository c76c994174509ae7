#include "lib/DataCenter/class/netService/FunService.h"

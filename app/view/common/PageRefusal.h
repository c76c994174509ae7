#pragma once

#include "lib/DataCenter/models/content/PageReply.h"

// Shows a refused page request's message; the request layer already speaks for an account signed
// in elsewhere.
void showPageRefusal(const ResponseModel& reply);

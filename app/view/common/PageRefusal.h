#pragma once

#include "lib/DataCenter/models/content/PageReply.h"

// Shows a refused page request's message; the request layer already speaks for an account signed
// in elsewhere.
void showPageRefusal(const ResponseModel& reply);

// Ends a request a screen asked with the HUD up, the way every screen does: the HUD goes, and a
// refused reply is said in an alert (as showPageRefusal says it). True when the reply was refused,
// so the caller stops there:
//   auto self = weak.lock();
//   if (!self || sayRefusal(reply)) return;
bool sayRefusal(const ResponseModel& reply);

#pragma once

#include "platform/foundation/Json.h"

#include <cstdint>

// Told by a radio day list what a tapped programme asks for. A delegate that does not override a
// message does not answer it, and is not sent it.
class AudieoPlayBillListDelegate {
 public:
  virtual ~AudieoPlayBillListDelegate() = default;
  // The programme has ended: replay this programme dictionary (its row in the day).
  virtual void onDidTouchFMPlayLive(const Json& programme, int64_t row) {}
  // The programme is running: go to the live station.
  virtual void onDidTouchFMPlayLiving() {}
};

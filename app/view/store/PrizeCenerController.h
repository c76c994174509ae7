#pragma once

#include "view/common/StandInController.h"

// The user's prizes (exchange records and prizes won); its opener sets nothing.
class PrizeCenerController : public StandInController {
 public:
  static constexpr const char* kInterfaceFile = "PrizeCenerController";

  PrizeCenerController();
  ~PrizeCenerController() override;
};

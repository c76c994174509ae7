#pragma once

#include "view/common/StandInController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The user centre; its opener sets nothing.
class UserCenterController : public StandInController {
 public:
  static constexpr const char* kInterfaceFile = "UserCenterController";

  UserCenterController();
  ~UserCenterController() override;
};

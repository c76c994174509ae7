#pragma once

#include "view/common/StandInController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The points store centre; its opener sets nothing.
class StoreCenterController : public StandInController {
 public:
  static constexpr const char* kInterfaceFile = "StoreCenterController";

  StoreCenterController();
  ~StoreCenterController() override;
};

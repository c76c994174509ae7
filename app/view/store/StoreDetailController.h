#pragma once

#include "view/common/StandInController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The store item page: loads the detail of its item id with award/info.
class StoreDetailController : public StandInController {
 public:
  static constexpr const char* kInterfaceFile = "StoreDetailController";

  StoreDetailController();
  ~StoreDetailController() override;

  const std::string& faId() const { return faId_; }
  void setFaId(const std::string& value);

 private:
  std::string faId_;
};

#pragma once

#include "view/common/StandInController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The registration screen, pushed by its opener; its completion runs once the server has accepted a
// registration.
class RegController : public StandInController {
 public:
  static constexpr const char* kInterfaceFile = "RegController";

  RegController();
  ~RegController() override;

  void setRegisterSuccessBlock(std::function<void()> block) { registerSuccessBlock_ = std::move(block); }
  const std::function<void()>& registerSuccessBlock() const { return registerSuccessBlock_; }

 private:
  std::function<void()> registerSuccessBlock_;
};

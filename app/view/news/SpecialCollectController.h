#pragma once

#include "view/common/StandInController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The page of a large topic: loads the topic of its category id when it is shown.
class SpecialCollectController : public StandInController {
 public:
  static constexpr const char* kInterfaceFile = "SpecialCollectController";

  SpecialCollectController();
  ~SpecialCollectController() override;

  const std::string& catId() const { return catId_; }
  void setCatId(const std::string& value);
  bool isFromPush() const { return isFromPush_; }
  void setIsFromPush(bool value);

 private:
  std::string catId_;
  bool isFromPush_ = false;
};

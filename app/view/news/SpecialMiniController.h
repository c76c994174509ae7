#pragma once

#include "view/common/StandInController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The page of a small topic: loads the topic of its category id when it is shown.
class SpecialMiniController : public StandInController {
 public:
  static constexpr const char* kInterfaceFile = "SpecialMiniController";

  SpecialMiniController();
  ~SpecialMiniController() override;

  const std::string& catId() const { return catId_; }
  void setCatId(const std::string& value);
  bool isFromPush() const { return isFromPush_; }
  void setIsFromPush(bool value);
  bool isOriginal() const { return isOriginal_; }
  // The page takes its title from setTitles() and loads no category header.
  void setIsOriginal(bool value);
  const std::string& titles() const { return titles_; }
  void setTitles(const std::string& value);

 private:
  std::string catId_;
  bool isFromPush_ = false;
  bool isOriginal_ = false;
  std::string titles_;
};

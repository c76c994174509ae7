#pragma once

#include "view/common/StandInController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The picture-set viewer: loads the set of its category and content ids.
class PhotoViewController : public StandInController {
 public:
  static constexpr const char* kInterfaceFile = "PhotoViewController";

  PhotoViewController();
  ~PhotoViewController() override;

  const std::string& catid() const { return catid_; }
  void setCatid(const std::string& value);
  const std::string& contentid() const { return contentid_; }
  void setContentid(const std::string& value);
  bool isFromPush() const { return isFromPush_; }
  void setIsFromPush(bool value);
  bool isRelation() const { return isRelation_; }
  void setIsRelation(bool value);
  bool isGuess() const { return isGuess_; }
  void setIsGuess(bool value);

 private:
  std::string catid_;
  std::string contentid_;
  bool isFromPush_ = false;
  bool isRelation_ = false;
  bool isGuess_ = false;
};

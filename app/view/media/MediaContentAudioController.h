#pragma once

#include "view/common/StandInController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ContentModel;

// The on-demand audio page: loads the item of its category and content ids.
class MediaContentAudioController : public StandInController {
 public:
  static constexpr const char* kInterfaceFile = "MediaContentAudioController";

  MediaContentAudioController();
  ~MediaContentAudioController() override;

  const std::string& catid() const { return catid_; }
  void setCatid(const std::string& value);
  const std::string& contentid() const { return contentid_; }
  void setContentid(const std::string& value);
  const std::shared_ptr<ContentModel>& contentModel() const { return contentModel_; }
  void setContentModel(const std::shared_ptr<ContentModel>& value);
  bool isFromPush() const { return isFromPush_; }
  void setIsFromPush(bool value);
  bool isTop() const { return isTop_; }
  void setIsTop(bool value);
  bool isRelation() const { return isRelation_; }
  void setIsRelation(bool value);
  bool isGuess() const { return isGuess_; }
  void setIsGuess(bool value);

 private:
  std::string catid_;
  std::string contentid_;
  std::shared_ptr<ContentModel> contentModel_;
  bool isFromPush_ = false;
  bool isTop_ = false;
  bool isRelation_ = false;
  bool isGuess_ = false;
};

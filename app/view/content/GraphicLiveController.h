#pragma once

#include "view/common/StandInController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ContentModel;

// The live text-and-photo report page: its catid is the report's id, sent as id of api/live/detail.
class GraphicLiveController : public StandInController {
 public:
  static constexpr const char* kInterfaceFile = "GraphicLiveController";

  GraphicLiveController();
  ~GraphicLiveController() override;

  const std::string& catid() const { return catid_; }
  void setCatid(const std::string& value);
  const std::shared_ptr<ContentModel>& contentModel() const { return contentModel_; }
  void setContentModel(const std::shared_ptr<ContentModel>& value);
  bool isTopic() const { return isTopic_; }
  void setIsTopic(bool value);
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
  std::shared_ptr<ContentModel> contentModel_;
  bool isTopic_ = false;
  bool isFromPush_ = false;
  bool isTop_ = false;
  bool isRelation_ = false;
  bool isGuess_ = false;
};

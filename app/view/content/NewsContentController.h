#pragma once

#include "view/common/PzNavigationControllerDelegate.h"
#include "view/common/StandInController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ContentModel;

// The article page: loads the article of its category and content ids when it is shown; its flags
// go with its content-view and share reports. It answers its navigation controller's pan-back.
class NewsContentController : public StandInController, public PzNavigationControllerDelegate {
 public:
  static constexpr const char* kInterfaceFile = "NewsContentController";

  NewsContentController();
  ~NewsContentController() override;

  const std::string& catid() const { return catid_; }
  void setCatid(const std::string& value);
  const std::string& contentid() const { return contentid_; }
  void setContentid(const std::string& value);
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
  void viewWillAppear(bool animated) override;
  // Pauses the article's own audio player; the page has none yet.
  void onDidPanBack() override {}

 private:
  std::string catid_;
  std::string contentid_;
  std::shared_ptr<ContentModel> contentModel_;
  bool isTopic_ = false;
  bool isFromPush_ = false;
  bool isTop_ = false;
  bool isRelation_ = false;
  bool isGuess_ = false;
};

#pragma once

#include "view/common/StandInController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class MediaVodTabs;

// The on-demand video page: loads the item of its category and content ids and resumes playing at
// nowTime. Until its own page comes, it plays the item under its inputs with the details tab and,
// for a series, the episode tab.
class MediaContentVideoController : public StandInController {
 public:
  static constexpr const char* kInterfaceFile = "MediaContentVideoController";

  MediaContentVideoController();
  ~MediaContentVideoController() override;

  const std::string& catid() const { return catid_; }
  void setCatid(const std::string& value);
  const std::string& contentid() const { return contentid_; }
  void setContentid(const std::string& value);
  int64_t nowTime() const { return nowTime_; }
  void setNowTime(int64_t value);
  bool isTop() const { return isTop_; }
  void setIsTop(bool value);
  bool isFromPush() const { return isFromPush_; }
  void setIsFromPush(bool value);
  bool isRelation() const { return isRelation_; }
  void setIsRelation(bool value);
  bool isGuess() const { return isGuess_; }
  void setIsGuess(bool value);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

 private:
  std::shared_ptr<MediaVodTabs> tabs_;
  std::string catid_;
  std::string contentid_;
  int64_t nowTime_ = 0;
  bool isTop_ = false;
  bool isFromPush_ = false;
  bool isRelation_ = false;
  bool isGuess_ = false;
};

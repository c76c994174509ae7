#pragma once

#include "view/common/StandInController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The live channel page: fetches the channel of its ids; opened for a live channel it shows its
// schedule tabs.
class LiveModel;

class MediaTVVideoController : public StandInController {
 public:
  static constexpr const char* kInterfaceFile = "MediaTVVideoController";

  MediaTVVideoController();
  ~MediaTVVideoController() override;

  const std::string& catid() const { return catid_; }
  void setCatid(const std::string& value);
  const std::string& contentid() const { return contentid_; }
  void setContentid(const std::string& value);
  const std::shared_ptr<LiveModel>& liveModel() const { return liveModel_; }
  // The channel to play live, when the page is opened from a channel list.
  void setLiveModel(const std::shared_ptr<LiveModel>& value);
  bool isLiveJump() const { return isLiveJump_; }
  void setIsLiveJump(bool value);
  // The pager's question before a tab becomes active: every tab but the schedule (index 2), which
  // needs a programme schedule.
  bool isCanActiveTab(int64_t index);

 private:
  std::string catid_;
  std::string contentid_;
  bool isLiveJump_ = false;
  std::shared_ptr<LiveModel> liveModel_;
};

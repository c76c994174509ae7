#pragma once

#include "view/common/StandInController.h"

#include <memory>

class LiveModel;

// The radio page of one station, live or a past programme.
class MediaFMLiveController : public StandInController {
 public:
  static constexpr const char* kInterfaceFile = "MediaFMLiveController";

  MediaFMLiveController();
  ~MediaFMLiveController() override;

  const std::shared_ptr<LiveModel>& liveModel() const { return liveModel_; }
  void setLiveModel(const std::shared_ptr<LiveModel>& value);

 private:
  std::shared_ptr<LiveModel> liveModel_;
};

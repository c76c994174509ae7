#pragma once

#include "view/common/StandInController.h"

#include <cstdint>

// The messaging centre of one radio channel ("在线互动"), with its chat and notice tabs to come;
// for now the page shows the channel it was opened for.
class ConversationCenterController : public StandInController {
 public:
  static constexpr const char* kTitle = "在线互动";

  ConversationCenterController();
  ~ConversationCenterController() override;

  int32_t channel() const { return channel_; }
  // The station's `fc_id`.
  void setChannel(int32_t value);

 private:
  int32_t channel_ = 0;
};

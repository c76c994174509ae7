#pragma once

#include "platform/ui/Button.h"

#include <cstdint>

// A button with three independent looks, each applied to its normal state as soon as it is set:
// an option check (single or multiple choice, on or off), a like mark, and a review state.
class VoteIsRadioButton : public ui::Button {
 public:
  using ui::Button::Button;

  int32_t voteBtnType() const { return voteBtnType_; }
  void setVoteBtnType(int32_t type);
  bool isDianZan() const { return isDianZan_; }
  void setIsDianZan(bool liked);
  int32_t reviewProcessBtnType() const { return reviewProcessBtnType_; }
  void setReviewProcessBtnType(int32_t type);

 private:
  int32_t voteBtnType_ = 0;
  bool isDianZan_ = false;
  int32_t reviewProcessBtnType_ = 0;
};

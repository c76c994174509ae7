#pragma once

#include "view/chat/AudioRecordPlay.h"

#include "platform/ui/ImageView.h"

#include <string>
#include <vector>

// The wave of a voice bubble: animates while its clip plays and stops when the player says the
// clip ended.
class HiImageView : public ui::ImageView, public AudioRecordPlayDelegate {
 public:
  using ui::ImageView::ImageView;

  // Every name becomes a frame of the animation; the last one is also the still picture.
  void setImagesByArray(const std::vector<std::string>& names);
  void finishPlayer(int64_t tag) override;

  std::string className() const override { return "HiImageView"; }
};

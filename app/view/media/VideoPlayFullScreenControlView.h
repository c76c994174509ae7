#pragma once

#include "view/media/VideoControlBar.h"

#include "platform/ui/Button.h"

#include <memory>

// What the full-screen control bar asks of the full-screen player: the timeline and play button
// of both bars (no full-screen button here).
class VideoPlayFullScreenDelegate : public VideoTimelineDelegate {};

// The full-screen player's bottom bar, from the interface file "VideoPlayFullScreenControlView":
// the landscape twin of the inline bar, with a sound button in place of the full-screen button.
// Its right label is written only once the item is ready, and while the length is unknown the seek
// bar's total is not a number.
class VideoPlayFullScreenControlView : public VideoControlBar {
 public:
  static constexpr const char* kInterfaceFile = "VideoPlayFullScreenControlView";
  static constexpr double kBarHeight = 50;

  static std::shared_ptr<VideoPlayFullScreenControlView> create();
  VideoPlayFullScreenControlView();
  void setFrame(const ui::Rect& frame) override;

  void setPlayDelegate(VideoPlayFullScreenDelegate* delegate) { setTimelineDelegate(delegate); }
  VideoTimelineDelegate* playDelegate() const { return timelineDelegate(); }
  // Pauses a player that plays at normal speed, then lets it go.
  void stopAVPlayer();

  ui::Button& soundBtn() const { return *soundBtn_; }

 protected:
  void layoutForMode() override;
  void layoutParts() override;

 private:
  void build();
  std::shared_ptr<ui::Button> soundBtn_;
};

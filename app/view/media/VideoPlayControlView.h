#pragma once

#include "view/media/VideoControlBar.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <memory>

// What the inline control bar asks of its player: the timeline and play button of both bars, and
// the full-screen button.
class VideoPlayControlViewDelegate : public VideoTimelineDelegate {
 public:
  // The full-screen button was tapped while the item was ready.
  virtual void buttonFullScreen() = 0;
};

// The inline player's control bar, from the interface file "VideoPlayControlView": the channel
// title at the top (live only), and along the bottom the play button, the position, the seek bar,
// the length, a separator and the full-screen button. The AirPlay button stays hidden. A reader's
// own video (`isShot`) has no full-screen button or separator and a wider seek bar.
class VideoPlayControlView : public VideoControlBar {
 public:
  static constexpr const char* kInterfaceFile = "VideoPlayControlView";
  static constexpr double kBarHeight = 40;
  static constexpr const char* kStartKey = video_timeline::kStartKey;
  static constexpr const char* kEndKey = video_timeline::kEndKey;

  // A bar with its parts (what the interface file makes).
  static std::shared_ptr<VideoPlayControlView> create();
  VideoPlayControlView();
  void setFrame(const ui::Rect& frame) override;

  void setPlayDelegate(VideoPlayControlViewDelegate* delegate) {
    playDelegate_ = delegate;
    setTimelineDelegate(delegate);
  }
  VideoPlayControlViewDelegate* playDelegate() const { return timelineDelegate() ? playDelegate_ : nullptr; }
  void setIsShot(bool value) { isShot_ = value; }
  bool isShot() const { return isShot_; }
  void setIsNOFullSC(bool value) { isNOFullSC_ = value; }
  bool isNOFullSC() const { return isNOFullSC_; }

  // Tells the delegate only when the item is ready to play.
  void btnFullScreenTapping();

  ui::Button& fullScreenButton() const { return *fullScreenButton_; }
  ui::Button& airPlayButton() const { return *airPlayButton_; }
  ui::Label& lineLabel() const { return *lineLabel_; }
  ui::Label& titleLabel() const { return *titleLabel_; }

 protected:
  void layoutForMode() override;
  void layoutParts() override;

 private:
  void build();

  VideoPlayControlViewDelegate* playDelegate_ = nullptr;
  std::shared_ptr<ui::Button> fullScreenButton_, airPlayButton_;
  std::shared_ptr<ui::Label> titleLabel_, lineLabel_;
  double fullScreenSlot_ = kBarHeight;  // the full-screen button's slot; 0 when it may not go full screen
  bool isShot_ = false, isNOFullSC_ = false;
};

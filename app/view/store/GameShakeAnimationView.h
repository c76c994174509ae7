#pragma once

#include "view/common/AutoZoomImageView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

#include <memory>

// The phone shaking: eight frames in a loop, one every 0.03 s, while a draw waits for its result.
class GameShakeAnimationView : public ui::View {
 public:
  static constexpr double kFrameInterval = 0.03;
  static constexpr int kFrameCount = 8;

  explicit GameShakeAnimationView(const ui::Rect& frame);
  static std::shared_ptr<GameShakeAnimationView> initWithFrame(const ui::Rect& frame);

  void startAnimation();
  void stopAnimation();
  void animationOut();

  int index() const { return index_; }
  bool isAnimating() const { return timer_ != nullptr; }
  AutoZoomImageView* imageView() const { return imageView_.get(); }

 private:
  void showFrame();
  std::shared_ptr<AutoZoomImageView> imageView_;
  int index_ = 1;
  foundation::TimerRef timer_;
};

/*
 * Plays a looping run of images by swapping the picture of one child image view on a repeating
 * main run loop timer. A new view rests on frame 1; starting schedules the timer, each tick
 * advances the index and redraws, and stopping rewinds to frame 1.
 */
#include "view/store/GameShakeAnimationView.h"

#include "platform/ui/Image.h"

#include <cstdio>

namespace {

std::string shakeFrameName(int index) {
  char name[32];
  std::snprintf(name, sizeof name, "game_shake_an%d.png", index);
  return name;
}

}  // namespace

GameShakeAnimationView::GameShakeAnimationView(const ui::Rect& frame) : ui::View(frame) {}

std::shared_ptr<GameShakeAnimationView> GameShakeAnimationView::initWithFrame(const ui::Rect& frame) {
  auto view = std::make_shared<GameShakeAnimationView>(frame);
  view->imageView_ = AutoZoomImageView::initWithFrame(ui::Rect(0, 0, frame.width(), frame.height()));
  view->addSubview(view->imageView_);
  view->index_ = 1;
  view->showFrame();
  return view;
}

void GameShakeAnimationView::showFrame() {
  if (imageView_) imageView_->setImage(ui::Image::named(shakeFrameName(index_)));
}

void GameShakeAnimationView::startAnimation() {
  // Starting again replaces the running timer; two at once would double the speed.
  if (timer_) timer_->invalidate();
  std::weak_ptr<GameShakeAnimationView> weak = sharedAs<GameShakeAnimationView>();
  timer_ = foundation::RunLoop::main().scheduleTimer(kFrameInterval, true, [weak](foundation::Timer& timer) {
    if (auto self = weak.lock())
      self->animationOut();
    else
      timer.invalidate();
  });
}

void GameShakeAnimationView::animationOut() {
  // Frames count from 1: 7 becomes 8, and 8, being above 7, wraps to 1.
  index_ = index_ > kFrameCount - 1 ? 1 : index_ + 1;
  showFrame();
}

void GameShakeAnimationView::stopAnimation() {
  index_ = 1;
  showFrame();
  if (timer_) timer_->invalidate();
  timer_.reset();
}

#include "view/common/ModalWindowView.h"

#include "platform/foundation/Logger.h"
#include "platform/ui/Application.h"

#include <cmath>

namespace {

// The overlay's pan-back. Only a drag that sets off to the right is its own, and it then takes the
// touch from the overlay's buttons and lists, so a drag across a row chooses nothing; a drag up,
// down or to the left is left to them (a list scrolls).
class PanBackRecognizer : public ui::PanGestureRecognizer {
 public:
  void touchesMoved(const std::shared_ptr<ui::Touch>& touch, const ui::Event& event) override {
    if (state() == ui::GestureState::Possible) {
      const double dx = touch->windowLocation.x - down_.x, dy = touch->windowLocation.y - down_.y;
      if ((dx != 0 || dy != 0) && !(dx > 0 && dx >= std::abs(dy))) {
        ui::GestureRecognizer::touchesMoved(touch, event);
        setState(ui::GestureState::Failed);
        return;
      }
    }
    ui::PanGestureRecognizer::touchesMoved(touch, event);
  }
};

}  // namespace

void ModalWindowView::show(bool animated) {
  setBackgroundColor(ui::Color::rgb255(41, 51, 77, 0.2));
  auto* delegate = ui::Application::sharedApplication().delegate();
  auto window = delegate ? delegate->window() : nullptr;
  if (!window) {
    foundation::log::error("ModalWindowView: the application has no window to show " + className() + " on");
    return;
  }
  window->addSubview(std::static_pointer_cast<ui::View>(shared_from_this()));
  if (!panBack_ && takesPanBack()) {
    panBack_ = std::make_shared<PanBackRecognizer>();
    panBack_->addTarget(this, &ModalWindowView::panBack);
    addGestureRecognizer(panBack_);
  }
  if (animated) exChangeIn(this, kZoomDuration);
}

void ModalWindowView::panBack(ui::PanGestureRecognizer* pan) {
  if (!pan || pan->state() != ui::GestureState::Ended) return;
  const ui::Point moved = pan->translationInView(nullptr);
  // The same drag that takes a screen back: mostly to the right, past the commit distance.
  if (moved.x > ui::kPanBackDistance && moved.x > std::abs(moved.y)) ui::goBack();
}

void ModalWindowView::hide(bool animated) {
  if (animated) exChangeOut(this, kZoomDuration);
  removeFromSuperview();
}

void ModalWindowView::exChangeIn(ui::View* view, double dur) {
  auto animation = ui::Animation::keyframe("transform");
  animation.duration = dur;
  animation.values = {ui::Transform3D::scale(0.1, 0.1, 1), ui::Transform3D::scale(1, 1, 1)};
  animation.timingFunction = "easeInEaseOut";
  animation.removedOnCompletion = false;
  animation.fillMode = "forwards";
  view->layer().addAnimation(animation, "");
}

void ModalWindowView::exChangeOut(ui::View* view, double dur) {
  auto animation = ui::Animation::keyframe("transform");
  animation.duration = dur;
  animation.values = {ui::Transform3D::scale(0.9, 0.9, 0.9), ui::Transform3D::scale(0.1, 0.1, 0.1)};
  animation.timingFunction = "easeInEaseOut";
  animation.removedOnCompletion = false;
  animation.fillMode = "forwards";
  animation.delegate = std::shared_ptr<ui::AnimationDelegate>(sharedAs<ModalWindowView>(), this);
  view->layer().addAnimation(animation, "");
}

bool ModalWindowView::closeOnBack() {
  hide(false);
  return true;
}

#pragma once

#include "platform/ui/Animation.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

// The base of overlays that cover the whole application window: shown on the application
// delegate's window over a translucent dark backdrop, optionally zooming in; hidden by leaving the
// window at once. A back closes the front-most overlay before any screen goes, and so does the
// pan-back: the overlay covers the screens, so it takes the drag a person makes to go back.
class ModalWindowView : public ui::View, public ui::AnimationDelegate, public ui::ClosesOnBack {
 public:
  static constexpr double kZoomDuration = 0.3;

  ModalWindowView() = default;
  explicit ModalWindowView(const ui::Rect& frame) : ui::View(frame) {}

  virtual void show(bool animated);
  virtual void hide(bool animated);
  void exChangeIn(ui::View* view, double dur);
  void exChangeOut(ui::View* view, double dur);

  // Hides the overlay; overlays with a cancel or close of their own take that way instead.
  bool closeOnBack() override;
  // Whether a pan-back on the overlay goes back; an overlay that is itself dragged sideways (the
  // welcome pages, the full-screen player) keeps its drags.
  virtual bool takesPanBack() const { return true; }

 private:
  void panBack(ui::PanGestureRecognizer* pan);
  std::shared_ptr<ui::PanGestureRecognizer> panBack_;
};

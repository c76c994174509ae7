#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/RefreshControl.h"

// The application's auto-loading footer: a spinning icon beside the state text while loading.
class QMRefreshAutoCustomFooter : public ui::RefreshAutoFooter {
 public:
  static constexpr const char* kRotationAnimationKey = "rotationAnimation";

  // The spinner, made (and set spinning) on first use; the footer's view tree owns it.
  ui::ImageView* loadingView();
  void placeSubviews() override;
  void setState(ui::RefreshState state) override;
  void startLoadingViewAnimation(ui::View* view);
  void stopLoadingViewAnimation();

 private:
  std::weak_ptr<ui::ImageView> loadingView_;
};

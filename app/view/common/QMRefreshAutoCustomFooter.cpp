/*
 * Keeps a rotating icon in step with the footer's refresh state. Each place that needs the icon
 * goes through loadingView(), which makes it on first use, while the footer holds only a weak
 * reference to it.
 */
#include "view/common/QMRefreshAutoCustomFooter.h"

#include <cmath>
#include <limits>

ui::ImageView* QMRefreshAutoCustomFooter::loadingView() {
  if (auto view = loadingView_.lock()) return view.get();
  auto view = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 16, 16));
  view->setImage(ui::Image::named("list_icon_loading.png"));
  addSubview(view);
  loadingView_ = view;
  startLoadingViewAnimation(view.get());
  return view.get();
}

void QMRefreshAutoCustomFooter::placeSubviews() {
  ui::RefreshAutoFooter::placeSubviews();
  // No layout constraints exist in this model, so the spinner is always placed here.
  double w = frame().width(), h = frame().height();
  // With a title the icon sits 50 points left of centre: in a footer 320 wide its centre is at x
  // 110, without a title at 160.
  loadingView()->setCenter({isRefreshingTitleHidden() ? w / 2 : w / 2 - 50, h / 2});
}

void QMRefreshAutoCustomFooter::setState(ui::RefreshState state) {
  if (state == state_) return;
  ui::RefreshAutoFooter::setState(state);
  if (state == ui::RefreshState::Idle || state == ui::RefreshState::NoMoreData) {
    // Fetched before the stop, because a first call makes the icon already turning.
    auto* view = loadingView();
    stopLoadingViewAnimation();
    view->setHidden(true);
  } else if (state == ui::RefreshState::Refreshing) {
    auto* view = loadingView();
    if (view->isHidden()) view->setHidden(false);
    startLoadingViewAnimation(view);
  }
}

void QMRefreshAutoCustomFooter::startLoadingViewAnimation(ui::View* view) {
  if (!view) return;
  // The same key is cleared first, so a repeated start replaces the spin.
  view->layer().removeAnimationForKey(kRotationAnimationKey);
  auto spin = ui::Animation::basic("transform.rotation.z");
  spin.toValue = static_cast<double>(static_cast<float>(M_PI * 2));
  spin.duration = 1;
  spin.cumulative = true;
  spin.repeatCount = std::numeric_limits<float>::max();
  view->layer().addAnimation(spin, kRotationAnimationKey);
}

void QMRefreshAutoCustomFooter::stopLoadingViewAnimation() {
  if (auto view = loadingView_.lock()) view->layer().removeAnimationForKey(kRotationAnimationKey);
}

/*
 * Builds and runs a full-screen menu with one button over a blurred picture of another view. The
 * registration at the end ties the builder to the interface name, which loadFromNib then uses to
 * create the view. The capture view has to be set before show, since show takes the picture at
 * that moment. A tap, a back or the button all end in hide(false), and the button then also calls
 * the delegate.
 */
#include "view/content/NewsMoreMenuModalView.h"

#include "platform/render/RenderLibrary.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/ImageFilter.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

ui::Nib::Objects buildNewsMoreMenuModalView(ui::Responder*) {
  const ui::Rect screen = ui::Screen::mainBounds();
  auto view = std::make_shared<NewsMoreMenuModalView>(screen);
  view->bgImageView = std::make_shared<ui::ImageView>(screen);
  // The picture goes in first so that the menu, added later, lies above it.
  view->addSubview(view->bgImageView);
  // The box is 120 wide and starts 130 from the right edge, which leaves a margin of 10.
  view->menuBorderView = std::make_shared<ui::View>(ui::Rect(screen.width() - 130, 64, 120, 44));
  view->menuBorderView->setBackgroundColor(ui::Color::white());
  view->snappingBtn = std::make_shared<ui::Button>(ui::Rect(0, 0, 120, 44));
  view->snappingBtn->setTitle(std::string("截屏分享"), ui::ControlStateNormal);
  view->snappingBtn->setTitleColor(ui::Color::rgb255(51, 51, 51), ui::ControlStateNormal);
  view->snappingBtn->titleLabel().setFont(ui::Font::systemFont(15));
  view->snappingBtn->addTarget(view.get(), &NewsMoreMenuModalView::onDidTouchSnapping, ui::ControlEventTouchUpInside);
  view->menuBorderView->addSubview(view->snappingBtn);
  view->addSubview(view->menuBorderView);
  return {view};
}

}  // namespace

std::shared_ptr<NewsMoreMenuModalView> NewsMoreMenuModalView::loadFromNib() {
  return ui::Nib::loadFirst<NewsMoreMenuModalView>(kInterfaceFile);
}

void NewsMoreMenuModalView::awakeFromNib() {
  ModalWindowView::awakeFromNib();
  if (menuBorderView) {
    menuBorderView->layer().cornerRadius = 5;
    menuBorderView->setClipsToBounds(true);
    menuBorderView->layer().borderWidth = 0.5;
    menuBorderView->layer().borderColor = ui::Color::rgb255(217, 217, 217);
  }
  auto recognizer = std::make_shared<ui::TapGestureRecognizer>();
  recognizer->addTarget(this, &NewsMoreMenuModalView::tap);
  // The menu's button still takes its own tap.
  recognizer->setCancelsTouchesInView(false);
  addGestureRecognizer(recognizer);
}

void NewsMoreMenuModalView::show(bool animated) {
  setFrame(ui::Screen::mainBounds());
  // The picture is taken anew at each show and before the base class shows the overlay. If it
  // can't be made, the background stays empty instead of keeping an old picture.
  if (bgImageView) {
    bgImageView->setImage(nullptr);
    bgImageView->setImage(blurCaptureImage());
  }
  ModalWindowView::show(animated);
}

ui::ImageRef NewsMoreMenuModalView::blurCaptureImage() const {
  auto view = captureView();
  if (!view) return nullptr;
  auto snapshot = render::snapshotViewOnDemand(*view);
  return snapshot ? ui::gaussianBlur(*snapshot, kBlurRadius) : nullptr;
}

void NewsMoreMenuModalView::tap() { hide(false); }

void NewsMoreMenuModalView::onDidTouchSnapping(ui::Control*) {
  // The menu is told to hide before the delegate acts, so the delegate's work starts with the menu
  // already dismissed.
  hide(false);
  if (delegate_) delegate_->touchSnapping();
}

bool NewsMoreMenuModalView::closeOnBack() {
  tap();
  // True tells the caller that the back was used up here.
  return true;
}

TVAPP_INTERFACE_REGISTRATIONS(NewsMoreMenuModalView) {
  ui::Nib::registerBuilder(NewsMoreMenuModalView::kInterfaceFile, buildNewsMoreMenuModalView);
}

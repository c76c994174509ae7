#include "view/user/QrCodeController.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/LinkPolicy.h"
#include "view/common/AlertTool.h"
#include "view/common/JumpDispatcher.h"
#include "view/common/LinkGate.h"
#include "view/common/OpenableScreens.h"
#include "view/common/ScreenRegistration.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/WebAddress.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

ui::Nib::Objects buildQrCodeScreen(ui::Responder*) {
  auto root = std::make_shared<ui::View>(ui::Screen::mainBounds());
  root->setBackgroundColor(ui::Color::black());
  return {root};
}

}  // namespace

QrCodeController::~QrCodeController() {
  if (timer_) timer_->invalidate();
  if (captureSession_) captureSession_->stopRunning();
}

void QrCodeController::viewDidLoad() { BaseViewController::viewDidLoad(); }

void QrCodeController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (captureSession_) captureSession_->stopRunning();
  captureSession_.reset();
  isReading_ = false;
  startReading();
}

bool QrCodeController::startReading() {
  ui::View* root = view();
  if (!root) return false;
  // One preview view for the life of the screen: each start clears it rather than stacking
  // another full-screen view on top.
  if (!viewPreview_) {
    viewPreview_ = std::make_shared<ui::View>(root->bounds());
    viewPreview_->setBackgroundColor(ui::Color::black());
    root->addSubview(viewPreview_);
  } else {
    viewPreview_->setFrame(root->bounds());
    for (auto sub : std::vector<std::shared_ptr<ui::View>>(viewPreview_->subviews())) sub->removeFromSuperview();
  }

  auto made = media::CaptureDeviceInput::deviceInputWithDevice(media::CaptureDevice::defaultDevice());
  if (!made.input) {
    foundation::log::info(made.error);
    return false;
  }
  auto output = std::make_shared<media::MetadataOutput>();
  captureSession_ = std::make_shared<media::CaptureSession>();
  captureSession_->addInput(made.input);
  captureSession_->addOutput(output);
  output->setMetadataObjectsDelegate(std::weak_ptr<media::MetadataOutputObjectsDelegate>(sharedAs<QrCodeController>()),
                                     std::make_shared<media::SerialQueue>(kQueueLabel));
  output->setMetadataObjectTypes({media::MetadataObjectType::QRCode, media::MetadataObjectType::EAN13,
                                  media::MetadataObjectType::EAN8, media::MetadataObjectType::Code128});

  const ui::Rect bounds = viewPreview_->bounds();
  videoPreviewLayer_ = std::make_shared<media::CaptureVideoPreviewView>(captureSession_);
  videoPreviewLayer_->setVideoGravity(media::LayerVideoGravity::ResizeAspectFill);
  videoPreviewLayer_->setFrame(bounds);
  viewPreview_->addSubview(videoPreviewLayer_);

  output->setRectOfInterest(ui::Rect(0.2, 0.2, 0.8, 0.8));

  const double w = bounds.width(), h = bounds.height();
  boxView_ =
      std::make_shared<ui::View>(ui::Rect(kBoxInset * w, kBoxInset * h, w - 2 * kBoxInset * w, h - 2 * kBoxInset * h));
  boxView_->layer().borderColor = ui::Color(0, 1, 0, 1);
  boxView_->layer().borderWidth = 1.0;
  viewPreview_->addSubview(boxView_);

  scanLayer_ = std::make_shared<ui::View>(ui::Rect(0, 0, boxView_->bounds().width(), 1));
  scanLayer_->setBackgroundColor(ui::Color(0.6, 0.4, 0.2, 1));
  boxView_->addSubview(scanLayer_);

  if (timer_) timer_->invalidate();
  std::weak_ptr<QrCodeController> weak = sharedAs<QrCodeController>();
  timer_ = foundation::RunLoop::main().scheduleTimer(kScanInterval, true, [weak](foundation::Timer&) {
    if (auto self = weak.lock()) self->moveScanLayer();
  });
  moveScanLayer();

  captureSession_->startRunning();
  return true;
}

void QrCodeController::stopReading() {
  if (captureSession_) captureSession_->stopRunning();
  captureSession_.reset();
  if (scanLayer_) scanLayer_->removeFromSuperview();
  if (videoPreviewLayer_) videoPreviewLayer_->removeFromSuperview();
}

void QrCodeController::moveScanLayer() {
  if (!boxView_ || !scanLayer_) return;
  ui::Rect frame = scanLayer_->frame();
  if (boxView_->frame().height() < frame.y()) {
    frame.origin.y = 0;
    scanLayer_->setFrame(frame);
    return;
  }
  frame.origin.y += kScanStep;
  auto line = scanLayer_;
  ui::View::animate(kScanStepDuration, [line, frame] { line->setFrame(frame); });
}

void QrCodeController::captureOutputDidOutputMetadataObjects(media::MetadataOutput&,
                                                             const std::vector<media::MetadataObject>& objects) {
  // On the capture queue: only the first code counts, only a QR code acts, and only once.
  if (objects.empty() || objects.front().type != media::MetadataObjectType::QRCode) return;
  if (isReading_.exchange(true)) return;
  std::weak_ptr<QrCodeController> weak = sharedAs<QrCodeController>();
  mainLoop_.post([weak, text = objects.front().stringValue] {
    if (auto self = weak.lock()) self->actOnCode(text);
  });
}

void QrCodeController::actOnCode(const std::string& text) {
  auto& jump = JumpDispatcher::shared();
  if (jump.isUrlJump(text)) {
    // A jump that does not decode opens nothing, and says so as every refused link does; it is not
    // tried again until the next appearance.
    auto parsed = jump.urlJumpParse(text);
    if (parsed && JumpDispatcher::isPageBridgeCommand(parsed->switch_type.value_or(""))) {
      // A command of a page's bridge is answered only to the page that sent it: printed in a code
      // it opens nothing (its content type would otherwise open an empty video page).
      foundation::log::info("scanned application jump refused: it is a page's bridge command");
      AlertTool::showMessage(LinkPolicy::kRefusedText);
    } else if (parsed) {
      auto item = std::make_shared<ContentModel>();
      item->contenttype = parsed->contenttype;
      item->switch_type = parsed->switch_type;
      item->switch_value_iphone = parsed->switch_value_iphone;
      if (navigationController()) jump.direct(item, navigationController());
    } else {
      foundation::log::info("scanned application jump refused: it does not decode");
      AlertTool::showMessage(LinkPolicy::kRefusedText);
    }
    return;
  }
  // Anyone can print a code: it opens a web page (or dials), never a local file or a script, and
  // whatever it cannot open is said, as on every other road. A web page opens at the address as
  // the engine reads it.
  if (LinkGate::allowsWebPage(text)) {
    auto address = foundation::parseWebAddress(text);
    ui::Application::sharedApplication().openURL(address ? address->href() : text);
  }
  backBtnPre(nullptr);
}

void QrCodeController::backBtnPre(ui::Control* sender) {
  stopReading();
  BaseViewController::backBtnPre(sender);
}

TVAPP_INTERFACE_REGISTRATIONS(QrCodeController) {
  ui::Nib::registerBuilder(QrCodeController::kInterfaceFile, buildQrCodeScreen);
  // No screen or menu entry opens the scanner yet; the shell's `open` does.
  registerScreen<QrCodeController>();
  OpenableScreens::addWithoutInputs<QrCodeController>(QrCodeController::kInterfaceFile, "QrCodeController");
}

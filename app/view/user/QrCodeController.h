#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/media/CaptureSession.h"
#include "view/common/BaseViewController.h"

#include <atomic>
#include <memory>
#include <string>

// Scans a QR code with the camera: an in-app jump address opens its content screen above the
// scanner; any other text is handed to the system as an address to open, and the scanner goes back.
// A green frame marks the scan area and a brown line walks down through it while the camera runs.
class QrCodeController : public BaseViewController, public media::MetadataOutputObjectsDelegate {
 public:
  static constexpr const char* kInterfaceFile = "QrCodeController";
  static constexpr const char* kQueueLabel = "myQueue";
  static constexpr double kScanInterval = 0.2;      // seconds between two steps of the line
  static constexpr double kScanStep = 5;            // points the line moves down a step
  static constexpr double kScanStepDuration = 0.1;  // seconds each step is animated over
  static constexpr double kBoxInset = 0.2;          // the frame's margin, a fraction of the view

  QrCodeController() : BaseViewController(kInterfaceFile) {}
  ~QrCodeController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void backBtnPre(ui::Control* sender) override;

  bool startReading();
  void stopReading();
  void moveScanLayer();
  void captureOutputDidOutputMetadataObjects(media::MetadataOutput& output,
                                             const std::vector<media::MetadataObject>& objects) override;

  const std::shared_ptr<media::CaptureSession>& captureSession() const { return captureSession_; }
  const std::shared_ptr<media::CaptureVideoPreviewView>& videoPreviewLayer() const { return videoPreviewLayer_; }
  const std::shared_ptr<ui::View>& viewPreview() const { return viewPreview_; }
  const std::shared_ptr<ui::View>& boxView() const { return boxView_; }
  const std::shared_ptr<ui::View>& scanLayer() const { return scanLayer_; }
  const foundation::TimerRef& timer() const { return timer_; }
  bool isReading() const { return isReading_; }

 private:
  // On the main queue: acts on the text of the one code that was taken.
  void actOnCode(const std::string& text);

  std::shared_ptr<media::CaptureSession> captureSession_;
  std::shared_ptr<media::CaptureVideoPreviewView> videoPreviewLayer_;
  std::shared_ptr<ui::View> viewPreview_, boxView_, scanLayer_;
  foundation::TimerRef timer_;
  // Set on the capture queue by the detection that is acted on, so that one detection acts even
  // when several arrive before the main queue has handled the first.
  std::atomic<bool> isReading_{false};
  // Taken on the main thread where the screen is made: the capture queue posts the code through it,
  // and a loop that has ended by then drops it.
  const foundation::LoopPoster mainLoop_ = foundation::RunLoop::main().poster();
};

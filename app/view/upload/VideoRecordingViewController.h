#pragma once

#include "view/common/BaseViewController.h"
#include "view/upload/AudioRecorder.h"
#include "view/upload/VideoRecordDelegate.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/CaptureSession.h"
#include "platform/ui/Alert.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VideoInfo;

// The camera screen that records the one video of a submission: up to 120 seconds in segments,
// each a movie file of the camera and a separate sound file, joined into one MPEG-4 video with a
// thumbnail when the user finishes (or the time is up) and handed to the delegate.
class VideoRecordingViewController : public BaseViewController,
                                     public media::FileOutputRecordingDelegate,
                                     public ui::AlertViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "VideoRecordingViewController";
  static constexpr const char* kVideoDirectoryName = "videoDirectory";
  static constexpr double kMaxSeconds = 120;
  static constexpr int kEndNoticeSecond = 115;
  static constexpr double kRecordTick = 0.1;
  static constexpr double kNoticeTick = 1;
  static constexpr int kStartNoticeFrom = 3;
  static constexpr int kEndNoticeFrom = 5;
  static constexpr int64_t kDiscardAlertTag = 101;
  static constexpr int64_t kMicrophoneAlertTag = 102;
  static constexpr int64_t kCameraAlertTag = 103;
  // The camera went away after something was filmed: the person stays to keep it.
  static constexpr int64_t kCameraLostAlertTag = 104;
  static constexpr const char* kStartNoticeFormat = "开始录制倒计时 %d";
  static constexpr const char* kEndNoticeFormat = "结束录制倒计时 %d";
  static constexpr const char* kDiscardText = "是否放弃本次录制的视频？";
  static constexpr const char* kCameraDeniedText = "请检查相机权限设置后重新尝试";
  static constexpr const char* kMicrophoneDeniedText = "请检查麦克风权限设置后重新尝试";
  static constexpr const char* kNoTwoCamerasText = "设备没有前后两个摄像头";

  VideoRecordingViewController();
  ~VideoRecordingViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool prefersStatusBarHidden() const override { return true; }

  // Actions of the interface file.
  void didCaptureButton(ui::Control* sender);
  void didTouchFinishBtn(ui::Control* sender);
  void back(ui::Control* sender);
  // Recorded seconds are lost by leaving: the person is asked first.
  bool mayGoBack() override;
  void flashChange(ui::Control* sender);
  void swapFrontAndBackCamera(ui::Control* sender);
  void toggleAspectOrRatio(ui::Control* sender);

  // The steps of loading and recording.
  std::string videoDirectory() const;
  void setupVideoDirectory();
  void setup();
  void setupTool();
  void setupVideo();
  void embedPreviewInView();
  void startNotice();
  void endNotice();
  void recordingSecondAdd();
  // Ends a running segment when the application goes to the background.
  void stopRecording();

  // Joining and hand-off.
  void saveAllVideo();
  void mixVideoAndAudio(const std::vector<std::string>& names);
  void videoImage();
  void resetVideoToolView();

  void captureOutputDidFinishRecordingToOutputFileAtURL(media::MovieFileOutput& output, const std::string& url,
                                                        const std::string& error) override;
  void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int64_t buttonIndex) override;

  void setDelegate(std::weak_ptr<VideoRecordDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<VideoRecordDelegate> delegate() const { return delegate_.lock(); }

  // Outlets.
  std::shared_ptr<ui::Button> captureBtn, finishBtn, toggleBtn, flashBtn, swipBtn, backVideoBtn;
  std::shared_ptr<ui::View> progressView, jinDuBG, progressCollView, topView, contentView, videoToolView;
  std::shared_ptr<ui::ImageView> videoBG, previewImageView;
  std::shared_ptr<ui::Label> noticeLabel, timeCountLabel, gongTimeLable, timeTS;

  // State.
  const std::string& tmpPath() const { return tmpPath_; }
  const std::vector<double>& videoPageArray() const { return videoPageArray_; }
  double second() const { return second_; }
  double totalSecond() const { return totalSecond_; }
  double progressValue() const { return progressValue_; }
  bool isCanRecord() const { return isCanRecord_; }
  bool isRecording() const { return isRecording_; }
  bool isCompress() const { return isCompress_; }
  bool isOpenFlash() const { return isOpenFlash_; }
  bool isBackCamera() const { return isBackCamera_; }
  bool isFullScreen() const { return isFullScreen_; }
  int startNoticeSecond() const { return startNoticeSecond_; }
  int endNoticeSecond() const { return endNoticeSecond_; }
  const foundation::TimerRef& recordTimer() const { return recordTimer_; }
  const foundation::TimerRef& noticeTimer() const { return noticeTimer_; }
  const std::string& saveLocationURL() const { return saveLocationURL_; }
  const std::string& resultFilePath() const { return resultFilePath_; }
  const std::shared_ptr<media::CaptureSession>& session() const { return session_; }
  const std::shared_ptr<media::CaptureDevice>& videoDevice() const { return videoDevice_; }
  const std::shared_ptr<media::CaptureVideoPreviewView>& livePreView() const { return livePreView_; }
  const std::shared_ptr<media::MovieFileOutput>& captureOutput() const { return captureOutput_; }
  const std::shared_ptr<AudioRecorder>& audioRecorder() const { return audioRecorder_; }

 private:
  // The export's answer, on the main queue.
  void exportFinished(bool completed);
  void showAlert(const std::string& text, int64_t tag);
  void setEndButtonsEnabled(bool enabled);
  // Where the preview window starts: lower on the taller screens.
  static double previewTop();

  std::weak_ptr<VideoRecordDelegate> delegate_;
  std::string tmpPath_;
  std::vector<double> videoPageArray_;
  double second_ = 0;
  double totalSecond_ = 0;
  double progressValue_ = 0;
  bool isCanRecord_ = false;
  bool isRecording_ = false;
  bool isCompress_ = false;
  bool isOpenFlash_ = false;
  bool isBackCamera_ = true;
  bool isFullScreen_ = false;
  int startNoticeSecond_ = kStartNoticeFrom;
  int endNoticeSecond_ = kEndNoticeFrom;
  foundation::TimerRef recordTimer_;
  foundation::TimerRef noticeTimer_;
  std::string saveLocationURL_;
  std::string resultFilePath_;
  std::shared_ptr<media::CaptureSession> session_;
  std::shared_ptr<media::CaptureDevice> videoDevice_;
  std::shared_ptr<media::CaptureVideoPreviewView> livePreView_;
  std::shared_ptr<media::MovieFileOutput> captureOutput_;
  std::shared_ptr<AudioRecorder> audioRecorder_;
  // A join asked for while the last segment's movie was still being written waits for it.
  bool joinWhenWritten_ = false;
  // One join at a time: a second would delete the file the first is writing.
  bool isJoining_ = false;
};

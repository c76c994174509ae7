#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cstdint>
#include <memory>
#include <string>

class HiRecordView;

class HiRecordViewDelegate {
 public:
  virtual ~HiRecordViewDelegate() = default;
  // The recorded file's bytes and its length in whole seconds.
  virtual void didRecordedAudio(const std::string& data, int32_t second) = 0;
  virtual void willShow(HiRecordView&) {}
  virtual void willHide(HiRecordView&) {}
  // Declared for the screens that offer them; this panel never sends them.
  virtual void photoBtnTouch(ui::Button*) {}
  virtual void moreBtnTouch(ui::Button*) {}
};

// The press-to-talk panel shown in place of the input bar: holding "按住说话" records, releasing
// delivers (more than one second) or asks for a new try, sliding off cancels. While recording, an
// overlay on the screen's view shows a level animation and the countdown to the 60-second limit.
class HiRecordView : public ui::View {
 public:
  static constexpr double kMaxSeconds = 60;
  static constexpr double kTick = 0.1;
  // Presses closer together than this are taken as one (a bouncing finger).
  static constexpr int64_t kPressDebounceMs = 500;
  static constexpr double kCancelNoticeSeconds = 1.0;
  // What the cancel notice shows over its dark box.
  static constexpr const char* kCancelNoticeText = "已取消发送";
  static constexpr const char* kCancelNoticePicture = "record_cancel";
  static constexpr const char* kTooShortText = "录制时间太短，请重新录制";
  // A voice message that could not be written (a full disk), said as a picture's is.
  static constexpr const char* kUnstorableText = "语音无法发送：存储空间不足或无法写入";
  // The microphone could not be opened, or went away while the finger was down.
  static constexpr const char* kMicrophoneText = "请检查麦克风权限设置后重新尝试";

  static std::shared_ptr<HiRecordView> create(const std::shared_ptr<ui::View>& sourceView, const ui::Rect& frame);
  explicit HiRecordView(const ui::Rect& frame);
  ~HiRecordView() override;

  // Held weakly: the screen that owns this panel is its delegate.
  std::shared_ptr<HiRecordViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<HiRecordViewDelegate>& delegate) { delegate_ = delegate; }

  void show();
  void hide();
  void returnBtnClick(ui::Button* sender);
  void recordBtnDown();
  void recordBtnUp();
  void recordBtnoutUp();

  double timecount() const { return timecount_; }
  ui::Button* recordButton() const { return recordButton_.get(); }
  ui::View* audioInfoView() const { return audioInfoView_.get(); }
  ui::ImageView* stopWatch() const { return stopWatch_.get(); }
  ui::Label* countdownLabel() const { return countdownLabel_.get(); }
  ui::ImageView* cancelNoticeView() const { return cancelNoticeView_.get(); }
  const std::string& recordingUrl() const { return rTmpUrl_; }

  std::string className() const override { return "HiRecordView"; }

 private:
  void build();
  void createAudioInfoView();
  void hideAudioInfoView();
  void createCancelNoticeView();
  void deleteCancelView();
  void startStopwatch();
  void updateTime();
  // The microphone could not be opened or went away: said, and what it heard sent when long enough.
  void microphoneFailed();
  void stopStopWatch();
  void removeRecording();

  std::weak_ptr<HiRecordViewDelegate> delegate_;
  std::weak_ptr<ui::View> sourceView_;
  std::string rTmpUrl_;
  int64_t preTime_ = 0;
  bool isExecute_ = false;
  double timecount_ = 0;
  foundation::TimerRef timer_;
  int32_t flag_ = 1;
  std::shared_ptr<ui::Button> recordButton_;
  std::shared_ptr<ui::View> audioInfoView_;
  std::shared_ptr<ui::ImageView> stopWatch_;
  std::shared_ptr<ui::Label> countdownLabel_;
  std::shared_ptr<ui::ImageView> cancelNoticeView_;
  foundation::TimerRef cancelTimer_;
};

#pragma once

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "service/NowPlayingStrip.h"

#include <memory>
#include <string>

class LiveModel;

// The now-playing strip of the audio service, from the interface file "AudioTopGlobalView": a
// 20-point bar over the status-bar area, in a window of its own, that says what goes on playing
// while the user is elsewhere in the application. The audio service has it made (makeStrip(), the
// factory the composition root installs), shows and dismisses it. While shown it takes the
// system's remote play and pause commands, publishes the now-playing information, restarts the
// stream when the network comes back, and a tap on it reopens the page that was left.
class AudioTopGlobalView : public ui::View, public media::RemoteControlReceiver, public NowPlayingStrip {
 public:
  static constexpr const char* kInterfaceFile = "AudioTopGlobalView";
  static constexpr double kHeight = 20;
  static constexpr double kSlideDuration = 0.3;

  using ui::View::View;
  ~AudioTopGlobalView() override;
  // The strip of the interface file; null when it is not registered.
  static std::shared_ptr<AudioTopGlobalView> loadFromNib();
  // The strip of the interface file filled with what it says; null when it is not registered.
  static std::shared_ptr<NowPlayingStrip> makeStrip(const NowPlayingStripContent& content);

  const std::string& catId() const { return catId_; }
  void setCatId(std::string v) { catId_ = std::move(v); }
  const std::string& contentId() const { return contentId_; }
  void setContentId(std::string v) { contentId_ = std::move(v); }
  const std::string& title() const { return title_; }
  void setTitle(std::string v) { title_ = std::move(v); }
  const std::string& fullPath() const { return fullPath_; }
  void setFullPath(std::string v) { fullPath_ = std::move(v); }
  bool isLive() const { return isLive_; }
  void setIsLive(bool v) { isLive_ = v; }
  const std::shared_ptr<LiveModel>& liveModel() const { return liveModel_; }
  void setLiveModel(std::shared_ptr<LiveModel> v) { liveModel_ = std::move(v); }
  const Json& dict() const { return dict_; }
  void setDict(Json v) { dict_ = std::move(v); }
  bool HF() const { return HF_; }
  void setHF(bool v) { HF_ = v; }

  ui::Label* contentLabel() const { return contentLabel_.lock().get(); }
  ui::ImageView* statusImgView() const { return statusImgView_.lock().get(); }
  void setContentLabel(const std::shared_ptr<ui::Label>& v) { contentLabel_ = v; }
  void setStatusImgView(const std::shared_ptr<ui::ImageView>& v) { statusImgView_ = v; }
  // The strip's own window while it is shown.
  ui::Window* overlayWindow() const { return window_.get(); }

  // Opens the strip's window above the status bar and slides the strip in from above.
  void show() override;
  // Slides the strip out, closes its window, gives the key back to the application window and
  // reports how long it played.
  void dismiss() override;
  // Lets go of its window, which it keeps and which keeps it.
  void close() override;

  // The name the strip shows: the station's for a replay, else the title.
  std::string displayName() const;
  int64_t intoTime() const { return intoTime_; }

  void awakeFromNib() override;
  bool canBecomeFirstResponder() const override { return true; }
  // A tap: the page that was left opens again on the screen in front, and the strip goes.
  void onDidTouchBack();
  void onNetStatusChange(const foundation::Notification& notification);
  void reStartPlay();
  void configNowPlayingInfoCenter();
  void remoteControlReceivedWithEvent(const ui::Event& event) override;

 private:
  void showState(bool playing);

  int64_t intoTime_ = 0;
  std::string catId_, contentId_, title_, fullPath_;
  bool isLive_ = false, HF_ = false;
  std::shared_ptr<LiveModel> liveModel_;
  Json dict_;
  std::weak_ptr<ui::Label> contentLabel_;
  std::weak_ptr<ui::ImageView> statusImgView_;
  ui::WindowRef window_;
};

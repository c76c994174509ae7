#pragma once

#include "view/common/BaseViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/media/MoviePlayerController.h"

#include <memory>
#include <string>

// Plays a submission's video, a local file or a web address, in the movie player, with the
// progress indicator up until the movie can play.
class VideoPlayViewController : public BaseViewController {
 public:
  static constexpr const char* kInterfaceFile = "VideoPlayViewController";
  static constexpr const char* kBarImage = "video_camera_bg_64.png";
  static constexpr const char* kDefaultBarImage = "navi_bg_64.png";
  // What the preview says of a movie the player cannot open.
  static constexpr const char* kUnplayableText = "视频无法播放";

  VideoPlayViewController() : BaseViewController(kInterfaceFile) {}
  ~VideoPlayViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void backBtnPre(ui::Control* sender) override;

  // A file path, a file URL or a web address; set before the screen loads.
  const std::string& videoUrl() const { return videoUrl_; }
  void setVideoUrl(std::string url) { videoUrl_ = std::move(url); }
  const std::shared_ptr<media::MoviePlayerController>& player() const { return player_; }

  void moviePlayerLoadStateDidChange();
  void moviePlayerPlaybackDidFinish(const foundation::Notification& note);
  // Makes the movie player and, on a retry, plays.
  void loadData() override;

 private:
  void setBarImage(const char* name);

  std::string videoUrl_;
  std::shared_ptr<media::MoviePlayerController> player_;
};

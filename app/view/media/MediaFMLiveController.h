#pragma once

#include "service/AudioServiceDelegate.h"
#include "view/common/BaseViewController.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class AutoZoomImageView;
class LiveModel;
class ShareModalView;

// The page that plays one radio station through the application's audio player: live, or the
// replay of one past programme. It shows the station, the programme, a turning disc with the
// station's (or the presenter's) picture, play/pause, the sleep timer, sharing, the listeners'
// chat and the station's advert page. Left while audio plays, it hands playback to the
// now-playing strip; on screen, the strip goes away.
class MediaFMLiveController : public BaseViewController, public AudioServiceDelegate {
 public:
  static constexpr const char* kInterfaceFile = "MediaFMLiveController";
  static constexpr const char* kRadioAction = "program/radio";
  static constexpr const char* kSharePageName = "音频直播";
  static constexpr const char* kPlayImage = "fm_play";
  static constexpr const char* kPauseImage = "fm_pause";
  // A stream that fails again at once is restarted this many times in a row, no more, so that a
  // dead address does not become an endless run of requests; the network's return or the play
  // button allows as many again.
  static constexpr int kErrorRestartLimit = 3;

  MediaFMLiveController();
  ~MediaFMLiveController() override;

  // The replay address of a programme: the unescaped replay base with the programme's start and
  // end as local "yyyyMMddHHmmss" times, each followed by "00".
  static std::string replayAddress(const std::string& escapedBase, int64_t start, int64_t end);

  const std::shared_ptr<LiveModel>& liveModel() const { return liveModel_; }
  void setLiveModel(const std::shared_ptr<LiveModel>& value) { liveModel_ = value; }
  const std::string& contentid() const { return contentid_; }
  void setContentid(const std::string& value) { contentid_ = value; }
  const std::string& catid() const { return catid_; }
  void setCatid(const std::string& value) { catid_ = value; }
  // YES: the replay of `contentDic`; NO: the live stream.
  bool isLive() const { return isLive_; }
  void setIsLive(bool value) { isLive_ = value; }
  const Json& contentDic() const { return contentDic_; }
  void setContentDic(const Json& value) { contentDic_ = value; }
  int32_t selectCount() const { return selectCount_; }
  void setSelectCount(int32_t value) { selectCount_ = value; }
  int32_t selectBigCount() const { return selectBigCount_; }
  void setSelectBigCount(int32_t value) { selectBigCount_ = value; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Button actions.
  void playOrdPause();
  void timingBtnClick();
  void share();
  void comment();
  void btnClick();
  void back();

  // AudioServiceDelegate
  void onAudioPlay() override;
  void onAudioPasuse() override;
  void onAudioStop() override;
  void onAudioPlayError(const std::shared_ptr<const media::Error>& error) override;

  void onNetStatusChange(const foundation::Notification& notification);
  void changeAnimation(const foundation::Notification& notification);

  void setup();
  void setupData();
  void refreshView();
  void palyAudio();
  void reStartPlay();
  void startAudioDisPlayAnimation();
  void stopAudioDisPlayAnimation();
  void pauseSoccer();
  void resumeSoccer();

  // Outlets of the interface file.
  std::shared_ptr<ui::Button> adButton, timingBtn, shareBtn, commentBtn, playOrPauseBtn, backBtnView;
  std::shared_ptr<ui::Label> nameLabel, audioName, zhuBoLabel;
  std::shared_ptr<ui::ImageView> audioDiscView, fmDieBGImageView, fmLiveIcon;
  std::shared_ptr<ui::TextView> audioDesTextView;
  std::shared_ptr<ui::View> shareView, commentView, timingView, adView, audioDiscViewB, bottonView;
  // The interface file's constraints, in points.
  double audioDiscViewBHeightConstraint = 200, audioDiscViewBWidthConstraint = 200;
  double fmDieBGImageViewHeightConstraint = 220, fmDieBGImageViewWidthConstraint = 220;
  double fmDieBGImageViewTopConstraint = 10;
  double audioDesTextViewHeightConstraint = 60, bottonViewHeightConstraint = 160;
  double fmLiveIconTopConstraint = 40, audioNameLableHeightConstraint = 40, desTextViewTopConstraint = 10;
  double width1Constraint = 60, width2Constraint = 60, width3Constraint = 60, width4Constraint = 60;

  AutoZoomImageView* pictureView() const { return imageView_.get(); }
  // Places the outlets by the constraints (the interface file's layout).
  void layoutOutlets();

 private:
  void requestStations(std::function<void(MediaFMLiveController&, const std::vector<std::shared_ptr<LiveModel>>&)> use);
  std::string streamAddress() const;
  void setPlayImage(const char* name);

  std::shared_ptr<LiveModel> liveModel_;
  std::string contentid_, catid_;
  bool isLive_ = false;
  Json contentDic_ = Json::object();
  int32_t selectCount_ = 0, selectBigCount_ = 0;
  int errorRestarts_ = 0;
  std::shared_ptr<AutoZoomImageView> imageView_;
  std::shared_ptr<ShareModalView> shareModalView_;
};

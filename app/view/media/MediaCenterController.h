/*
 * Keeps the state of a page that shows one of two content views under a switch. The category
 * setters only store their text; it is passed on once, when a content view is made, so the live
 * category must be set before the page's view loads and the others before the first switch to
 * on-demand. Content views are null until made.
 */
#pragma once

#include "view/common/BaseViewController.h"

#include <memory>
#include <string>

class MediaLiveView;
class MediaVideotapeView;
class NoticeView;

// The media centre: a two-way switch between the combined live list (television and radio) and
// the on-demand catalogue, with the reader's avatar that opens the user centre.
class MediaCenterController : public BaseViewController {
 public:
  static constexpr const char* kInterfaceFile = "MediaCenterController";
  static constexpr const char* kDelayNotice = "温馨提示：手机直播有延迟，参与摇Zolla乐请以电视或电台直播为准哦！";
  // Measured from the top of the page's view, 10 below the bar's height of 64 in the .cpp;
  // changeContent() uses that gap to work out the room.
  static constexpr double kNoticeTop = 74;
  static constexpr int32_t kNoticeSeconds = 5;

  MediaCenterController() : BaseViewController(kInterfaceFile) {}
  ~MediaCenterController() override;

  const std::string& live_catid() const { return live_catid_; }
  void setLive_catid(const std::string& value) { live_catid_ = value; }
  const std::string& vod_catlist_catid() const { return vod_catlist_catid_; }
  void setVod_catlist_catid(const std::string& value) { vod_catlist_catid_ = value; }
  const std::string& vod_banner_catid() const { return vod_banner_catid_; }
  void setVod_banner_catid(const std::string& value) { vod_banner_catid_ = value; }
  const std::string& vodMoreCatid() const { return vodMoreCatid_; }
  void setVodMoreCatid(const std::string& value) { vodMoreCatid_ = value; }
  bool isShowLive() const { return isShowLive_; }
  bool isShowNotice() const { return isShowNotice_; }
  const std::shared_ptr<MediaLiveView>& liveView() const { return liveView_; }
  const std::shared_ptr<MediaVideotapeView>& videotapeView() const { return videotapeView_; }
  const std::shared_ptr<NoticeView>& noticeView() const { return noticeView_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void onDidiTouchAvatar();
  void touchLive();
  void touchVideotape();
  void refreshAvatar();

  // Filled by the interface builder and null until then, which is why the methods test them before
  // use.
  std::shared_ptr<ui::Button> avatarBtn, liveBtn, videotapeBtn;
  std::shared_ptr<ui::View> topChangeView, contentView;

 private:
  // Call after changing isShowLive_, together with styleSwitch(); neither calls the other.
  void changeContent();
  // Lays the live or on-demand content out below the top bar and the room a notice takes.
  void placeContent(double noticeRoom);
  void styleSwitch();

  std::string live_catid_, vod_catlist_catid_, vod_banner_catid_, vodMoreCatid_;
  bool isShowLive_ = true;
  // While false, the notice comes up each time the live side is chosen.
  bool isShowNotice_ = false;
  std::shared_ptr<MediaLiveView> liveView_;
  std::shared_ptr<MediaVideotapeView> videotapeView_;
  std::shared_ptr<NoticeView> noticeView_;
};

#pragma once

#include "view/common/ContentEntry.h"
#include "view/common/ViewPagerController.h"
#include "view/common/WhiteTabsPagerDelegate.h"
#include "view/content/GraphicLiveDelegate.h"
#include "view/content/LiveViewDelegate.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"

#include <cstdint>
#include <memory>
#include <string>

class ContentModel;
class GraphicViewController;
class LiveViewController;
class VideoView;

// The page of one live text-and-photo report: a header with a cover picture or a video area, the
// report's title, its status and a description that folds in and out, over the tabs "直播" (the
// report's posts, polled while the page is on screen) and, when the report is open for comments,
// "评论". The header collapses while the tab's list scrolls up; a post's video plays in the header.
class GraphicLiveController : public ViewPagerController,
                              public ContentEntry,
                              public ViewPagerDataSource,
                              public WhiteTabsPagerDelegate,
                              public ui::AlertViewDelegate,
                              public LiveViewDelegate,
                              public GraphicLiveDelegate {
 public:
  static constexpr const char* kInterfaceFile = "GraphicLiveController";
  static constexpr const char* kDetailAction = "api/live/detail";
  static constexpr const char* kMobilePrompt = "是否在非wifi环境下观看视频？";
  static constexpr int32_t kPromptTag = 101;
  static constexpr int64_t kItemVideoTag = 1000;
  // The title block keeps the interface file's height unless the title needs more.
  static constexpr double kTitleBlockHeight = 45;
  static constexpr double kStatusBarHeight = 20;
  static constexpr double kTitleBarHeight = 64;
  static constexpr double kFoldDuration = 0.3;

  GraphicLiveController();
  ~GraphicLiveController() override;

  // Header sizes at a screen width: the cover picture's and the video area's height.
  static double coverHeight(double screenWidth) { return screenWidth / 3.75; }
  static double videoHeight(double screenWidth) { return screenWidth * 3 / 4; }
  static double titleBlockHeight(double titleHeight) {
    return titleHeight > kTitleBlockHeight ? titleHeight : kTitleBlockHeight;
  }
  // Small screens (classes 1 and 2) open a report without a video with its description folded in.
  static bool startsFolded(unsigned screenClass) { return screenClass == 1 || screenClass == 2; }
  // The pager's top height and the folded top height of a report's header.
  struct HeaderHeights {
    double topHeight = 0;
    double rollhigh = 0;
    bool folded = true;
  };
  static HeaderHeights headerHeights(double screenWidth, double titleBlock, double description, bool isVideo,
                                     unsigned screenClass);
  // How far the tabs scroll before the header has collapsed (in single precision, as measured).
  static float collapseDistance(double screenWidth, double titleBlock);
  // What a scroll offset does to the header; nothing for a pull-down.
  struct Collapse {
    bool changes = false;
    double rootTop = 0, rootHeight = 0;
    bool barHidden = true;
    double barAlpha = 0, barTop = 0;
    bool foldDescription = false;
  };
  static Collapse collapse(double offsetY, float distance, double screenHeight);
  // "未开始", "直播中", "已结束"; none for another status.
  static std::optional<std::string> statusText(int32_t status);

  // State, for inspection.
  const std::shared_ptr<ContentModel>& contentTitleEntity() const { return contentTitleEntity_; }
  VideoView* videoView() const { return videoView_.get(); }
  LiveViewController* feed() const;
  GraphicViewController* comment() const { return comment_.get(); }
  bool isCloseVideo() const { return isCloseVideo_; }
  bool isFinish() const { return isFinish_; }
  double rollhigh() const { return rollhigh_; }
  double descriptionHigh() const { return descriptionHigh_; }
  double titleBlock() const { return hidTitleViewHeightConstaint; }
  bool isObservingForeground() const { return observingForeground_; }

  // The interface file's header (held weakly: the view tree owns it) and its sizes.
  std::weak_ptr<ui::View> imagOrLive, addLiveView, hidTitleView, contentView, titleBar;
  std::weak_ptr<ui::Button> close, setHidButton;
  std::weak_ptr<ui::ImageView> setHidImage;
  std::weak_ptr<ui::TextView> contentTitleTextView, contentTextView;
  std::weak_ptr<ui::Label> liveState, titleBarLabel;
  double videoMuHeigH = 0, addLiveVHigh = 0, contentTitleViewHeightConstaint = 0,
         hidTitleViewHeightConstaint = kTitleBlockHeight, contentViewHigh = 0, contentViewHeightConstaint = 0,
         titleBarTopConstaint = 0;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  void loadLiveData();
  void loadData() override { loadLiveData(); }
  void data();
  void setUI();
  void setupViedoPlayView();
  void refreshViewImagrOrLive();
  void openDescript();
  void closeDescript();

  // Interface actions.
  void back(ui::Control* sender);
  void backBtnPre(ui::Control* sender) override;
  void backRed(ui::Control* sender);
  void closeVideo(ui::Control* sender);
  void setHidDescript(ui::Control* sender);
  void touchShare(ui::Control* sender);

  // LiveViewDelegate, GraphicLiveDelegate.
  void onTouchPlay(const std::string& url, const ui::Rect& frame) override;
  void didScroll(double offsetY) override;

  // ViewPagerDataSource, ViewPagerDelegate.
  uint64_t numberOfTabsForViewPager(ViewPagerController&) override;
  std::shared_ptr<ui::View> viewPagerViewForTabAtIndex(ViewPagerController&, uint64_t index) override;
  ui::ViewControllerRef viewPagerContentViewControllerForTabAtIndex(ViewPagerController&, uint64_t index) override;
  double viewPagerValueForOption(ViewPagerController&, int64_t option, double value) override;
  void viewPagerDidChangeTabToIndex(ViewPagerController&, uint64_t) override {}

  void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int64_t buttonIndex) override;

 private:
  void layoutHeader();
  void startReportVideo(bool reloadTabs);
  void playReportVideo();
  void stopHeaderPlayer();
  std::shared_ptr<VideoView> makePlayer();
  bool isVideoReport() const;

  std::shared_ptr<ContentModel> contentTitleEntity_;
  std::shared_ptr<VideoView> videoView_;
  std::weak_ptr<LiveViewController> feed_;
  std::shared_ptr<GraphicViewController> comment_;
  bool isCloseVideo_ = true, isFinish_ = true, setHidDesc_ = false;
  double rollhigh_ = 0, descriptionHigh_ = 0;
  bool observingForeground_ = false;
};

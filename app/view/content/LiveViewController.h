#pragma once

#include "view/comments/CommentPublishViewDelegate.h"
#include "view/common/BaseViewController.h"
#include "view/common/PagedList.h"
#include "view/content/GraphicLiveDelegate.h"
#include "view/content/LiveViewDelegate.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/DelegateRef.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AutoZoomImageView;
class CommentPublishView;
class ContentModel;
class ResponseModel;
class ShareModalView;

// The "直播" tab of a live report: the report's posts, newest first, paged in from the live-report
// service, and polled at the report's own interval for posts newer than the last poll, which go on
// top. A post's picture opens zoomable over the feed; its video plays in the page's header. Posts
// and the whole report can be shared; with comments open a comment bar opens the publish sheet.
class LiveViewController : public BaseViewController,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public CommentPublishViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "LiveViewController";
  static constexpr const char* kPageAction = "api/live/getMoreNews";
  static constexpr const char* kPollAction = "api/live/timeingNews";
  static constexpr int32_t kPageSize = 15;
  static constexpr double kCommentBarHeight = 50;
  static constexpr double kSectionGap = 15;
  // The poll interval of a report that names none.
  static constexpr double kDefaultPollInterval = 30;
  static constexpr size_t kShareTextLength = 60;
  static constexpr const char* kPageName = "图文直播";

  LiveViewController();
  ~LiveViewController() override;

  // Seconds between polls for a report's `timeing`.
  static double pollInterval(int32_t timeing);
  // A post's share text: its first 60 characters and "..." when it is longer, never cutting a
  // character in half.
  static std::string shareText(const std::string& content);
  // A row's height at a screen width: text, header and margins, and the picture when the item
  // gives a height.
  static double rowHeight(const ContentModel& item, double screenWidth);
  // A poll's posts put on top of the shown ones: each goes to the top in turn, so the batch ends
  // up in the reverse of the reply's order.
  static void insertPolled(std::vector<std::shared_ptr<ContentModel>>& shown,
                           const std::vector<std::shared_ptr<ContentModel>>& polled);

  // Properties set by the page before the view loads.
  const std::string& contentid() const { return contentid_; }
  void setContentid(const std::string& v) { contentid_ = v; }
  const std::string& catid() const { return catid_; }
  void setCatid(const std::string& v) { catid_ = v; }
  const std::shared_ptr<ContentModel>& shareContent() const { return shareContent_; }
  void setShareContent(const std::shared_ptr<ContentModel>& v) { shareContent_ = v; }
  const std::shared_ptr<ContentModel>& statisticsContent() const { return statisticsContent_; }
  void setStatisticsContent(const std::shared_ptr<ContentModel>& v) { statisticsContent_ = v; }
  int32_t comment_status() const { return comment_status_; }
  void setComment_status(int32_t v) { comment_status_ = v; }
  int32_t status() const { return status_; }
  void setStatus(int32_t v) { status_ = v; }
  bool isFromPush() const { return isFromPush_; }
  void setIsFromPush(bool v) { isFromPush_ = v; }
  bool isLiveImage() const { return isLiveImage_; }
  void setIsLiveImage(bool v) { isLiveImage_ = v; }
  LiveViewDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(LiveViewDelegate* d) { delegate_.set(d); }
  GraphicLiveDelegate* gldelegate() const { return gldelegate_.get(); }
  void setGldelegate(GraphicLiveDelegate* d) { gldelegate_.set(d); }

  // State, for the page and for inspection.
  const std::vector<std::shared_ptr<ContentModel>>& datas() const { return datas_; }
  // The last page that loaded (0 before any).
  int32_t currentPage() const { return static_cast<int32_t>(paged_.loadedPage()); }
  int64_t upTime() const { return upTime_; }
  // The text height the last filled row measured.
  double rollHigh() const { return rollHigh_; }
  bool isPolling() const { return timer_ != nullptr; }
  const foundation::TimerRef& timer() const { return timer_; }
  const std::shared_ptr<ui::ImageView>& noCommentImageView() const { return noCommentImageView_; }
  ui::ScrollView* mainScrollView() const { return mainScrollView_.get(); }
  AutoZoomImageView* imageView1() const { return imageView1_.get(); }
  const std::shared_ptr<ShareModalView>& shareModalView() const { return shareModalView_; }
  const std::shared_ptr<CommentPublishView>& commentPublishView() const { return commentPublishView_; }

  // Interface-file parts (held weakly: the view tree owns them).
  std::weak_ptr<ui::TableView> tableView;
  std::weak_ptr<ui::View> commentView, commentBar, footView;
  std::weak_ptr<ui::Button> canCommentBtn;
  double canComment = kCommentBarHeight;

  void viewDidLoad() override;

  // Polling: the first poll goes out at once, then one every interval on the default run-loop
  // mode. The page starts it while it is on screen and stops it when it leaves.
  void startPolling();
  void stopPolling();

  void loadData() override;
  void loadMore();
  void timerRefreshView();

  void shareCell(ui::Control* sender);
  void playOrImages(ui::Control* sender);
  void handShareData(int32_t section);
  void touchShare(ui::Control* sender);
  void touchComment(ui::Control* sender);
  void closeView(ui::Control* sender);

  // Table.
  int64_t numberOfSectionsInTableView(ui::TableView&) override;
  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForHeaderInSection(ui::TableView&, int64_t section) override;
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, int64_t section) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  ui::View* viewForZoomingInScrollView(ui::ScrollView& scrollView) override;

 private:
  using Paged = PagedList<std::shared_ptr<ContentModel>>;
  Paged::Setup pagingSetup();
  void onPoll(const ResponseModel& reply);
  void updateEmptyPicture();
  // The item of the row under a control of one of the feed's cells.
  std::optional<int32_t> sectionOf(ui::Control* sender) const;
  void openPicture(const std::shared_ptr<ContentModel>& item);
  Json shareStatistics(const std::string& contentId, const std::string& source) const;
  void showShare(const std::string& title, const std::string& content, const std::string& url,
                 const std::string& thumb);

  std::string contentid_, catid_;
  std::shared_ptr<ContentModel> shareContent_, statisticsContent_;
  int32_t comment_status_ = 0;
  int32_t status_ = 0;
  bool isFromPush_ = false, isLiveImage_ = false;
  ui::DelegateRef<LiveViewDelegate> delegate_;
  ui::DelegateRef<GraphicLiveDelegate> gldelegate_;

  std::vector<std::shared_ptr<ContentModel>> datas_;
  Paged paged_{*this, datas_, pagingSetup()};
  int32_t pageSize_ = kPageSize;
  foundation::TimerRef timer_;
  int64_t upTime_ = 0;
  double rollHigh_ = 0;
  std::shared_ptr<ui::ImageView> noCommentImageView_;
  std::shared_ptr<ui::ScrollView> mainScrollView_;
  std::shared_ptr<AutoZoomImageView> imageView1_;
  std::shared_ptr<ContentModel> model_;
  std::shared_ptr<ShareModalView> shareModalView_;
  std::shared_ptr<CommentPublishView> commentPublishView_;
};

#pragma once

#include "view/common/BaseViewController.h"
#include "view/content/CommentCellDelegate.h"
#include "view/content/CommentPublishViewDelegate.h"
#include "view/content/GraphicLiveDelegate.h"

#include "platform/ui/Button.h"
#include "platform/ui/DelegateRef.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CommentModel;
class CommentPublishView;
struct CommentPart;
class ResponseModel;

// The comments tab of a live report: the report's comments from the live-report service, paged,
// with pull-to-refresh and load-more; the comment button and every row's reply button open the
// publish sheet in live-report mode. Its scrolling is told to the report page.
class GraphicViewController : public BaseViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public CommentCellDelegate,
                              public CommentPublishViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "GraphicViewController";
  // The leading slash is part of the action (the address gets a double slash).
  static constexpr const char* kAction = "/api/live/getMoreComment";
  static constexpr const char* kTitle = "评论";
  static constexpr int32_t kPageSize = 15;
  static constexpr double kBottomBarHeight = 49;

  GraphicViewController();
  ~GraphicViewController() override;

  // The part heights of a comment at a screen width, measured at the width of the parts area the
  // row draws them in.
  static std::vector<double> contentHeight(const std::vector<CommentPart>& parts, double screenWidth);
  std::vector<double> contentHeight(const std::vector<CommentPart>& parts) const;
  static double rowHeight(const CommentModel& comment, double screenWidth);

  const std::string& contentid() const { return contentid_; }
  void setContentid(const std::string& v) { contentid_ = v; }
  const std::string& liveImageid() const { return liveImageid_; }
  void setLiveImageid(const std::string& v) { liveImageid_ = v; }
  const std::string& commentid() const { return commentid_; }
  void setCommentid(const std::string& v) { commentid_ = v; }
  bool isLiveImage() const { return isLiveImage_; }
  void setIsLiveImage(bool v) { isLiveImage_ = v; }
  GraphicLiveDelegate* gldelegate() const { return gldelegate_.get(); }
  void setGldelegate(GraphicLiveDelegate* d) { gldelegate_.set(d); }

  const std::vector<std::shared_ptr<CommentModel>>& comments() const { return comments_; }
  int32_t currentPage() const { return currentPage_; }
  const std::string& action() const { return action_; }
  const std::shared_ptr<CommentPublishView>& commentPublishView() const { return commentPublishView_; }
  const std::shared_ptr<ui::ImageView>& noCommentImageView() const { return noCommentImageView_; }

  // Interface-file controls (held weakly: the view tree owns them).
  std::weak_ptr<ui::TableView> tableView;
  std::weak_ptr<ui::Button> commentBtn, topicABtn, topicBBtn;
  std::weak_ptr<ui::View> commentBorderView, topicView;

  void viewDidLoad() override;

  void loadCommentWithId(const std::string& commentid);
  void loadHistory();
  void footerRereshing();
  void touchCommentBtn(ui::Control* sender);

  void onDidTouchReplay(const std::shared_ptr<CommentModel>& comment) override;
  void onDidPublishSuccess(const std::string& commentid, const std::string& content) override;

  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

 private:
  void setup();
  CommentPublishView& publishView();
  void onFirstPage(const ResponseModel& reply);
  void onMore(const ResponseModel& reply);
  void showNoComments(bool empty);

  std::string contentid_, liveImageid_, commentid_;
  bool isLiveImage_ = false;
  ui::DelegateRef<GraphicLiveDelegate> gldelegate_;
  std::vector<std::shared_ptr<CommentModel>> comments_;
  int32_t currentPage_ = 1;
  int32_t pageSize_ = kPageSize;
  std::string action_ = kAction;
  std::shared_ptr<CommentPublishView> commentPublishView_;
  std::shared_ptr<ui::ImageView> noCommentImageView_;
};

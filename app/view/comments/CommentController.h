#pragma once

#include "view/comments/CommentCellDelegate.h"
#include "view/comments/CommentPublishViewDelegate.h"
#include "view/common/BaseViewController.h"
#include "view/common/PagedList.h"

#include "lib/DataCenter/class/netService/NetService.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CommentModel;
class CommentPublishView;
class ResponseModel;

// Every comment of one thread, paged, with pull-to-refresh and load-more; a button (or, for a
// debate topic, one button per side) opens the publish sheet, and each row's reply button opens it
// as a reply. Pushed as a page of its own or embedded as the comment tab of a media page.
class CommentController : public BaseViewController,
                          public ui::TableViewDataSource,
                          public ui::TableViewDelegate,
                          public CommentCellDelegate,
                          public CommentPublishViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "CommentController";
  static constexpr const char* kAction = "mob.php?m=mobile&c=norvicomment&a=init2&_version=v2";
  static constexpr const char* kTitle = "评论";
  static constexpr int32_t kPageSize = 15;
  static constexpr double kBottomBarHeight = 49;
  // The sheet opens this long after a side button, once the button shows the choice.
  static constexpr double kSideChoiceDelay = 0.2;

  CommentController();
  ~CommentController() override;

  // The bottom bar of the comment lists: a framed "写评论..." button, across the given frame.
  struct CommentBar {
    std::shared_ptr<ui::View> bar, border;
    std::shared_ptr<ui::Button> button;
  };
  static CommentBar makeCommentBar(const ui::Rect& frame);

  // The thread id of an item: "content_<catid>-<contentid>-1".
  static std::string threadId(const std::string& catid, const std::string& contentid);
  // A row's height for a comment: header, parts, bottom margin.
  static double rowHeight(const CommentModel& comment);
  // The same for the heights of its parts, already measured.
  static double rowHeight(const std::vector<double>& partHeights);

  const std::string& commentid() const { return commentid_; }
  void setCommentid(const std::string& v) { commentid_ = v; }
  bool isTopic() const { return isTopic_; }
  void setIsTopic(bool v) { isTopic_ = v; }
  int32_t zheng_per() const { return zheng_per_; }
  void setZheng_per(int32_t v) { zheng_per_ = v; }
  int32_t fan_per() const { return fan_per_; }
  void setFan_per(int32_t v) { fan_per_ = v; }
  bool isShowWhiteStyle() const { return isShowWhiteStyle_; }
  void setIsShowWhiteStyle(bool v) { isShowWhiteStyle_ = v; }

  const std::vector<std::shared_ptr<CommentModel>>& comments() const { return comments_; }
  // The last page that loaded (0 before any).
  int32_t currentPage() const { return static_cast<int32_t>(paged_.loadedPage()); }
  int32_t pageSize() const { return pageSize_; }
  const std::string& action() const { return action_; }
  const std::shared_ptr<CommentPublishView>& commentPublishView() const { return commentPublishView_; }
  const std::shared_ptr<ui::ImageView>& noCommentImageView() const { return noCommentImageView_; }

  // Interface-file controls (held weakly: the view tree owns them).
  std::weak_ptr<ui::TableView> tableView;
  std::weak_ptr<ui::Button> commentBtn, topicABtn, topicBBtn;
  std::weak_ptr<ui::View> commentBorderView, topicView;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void loadCommentWithId(const std::string& commentid);
  void loadHistory();
  void footerRereshing();
  void touchCommentBtn(ui::Control* sender);
  void touchTopicA(ui::Control* sender);
  void touchTopicB(ui::Control* sender);
  void showCommentPublishView(int32_t direction);

  void onDidTouchReplay(const std::shared_ptr<CommentModel>& comment) override;
  void onDidPublishSuccess(const std::string& commentid, const std::string& content) override;

  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 protected:
  // For a screen that lists another service's comments the same way (the live report's tab).
  explicit CommentController(std::string nibName);
  virtual const char* pageAction() const { return kAction; }
  // Sends the request of one page of the thread.
  virtual void requestPage(int32_t page, NetService::ResponseBlock done, NetService::ErrorBlock failed);
  // The picture over a thread without comments, made on first need.
  virtual std::shared_ptr<ui::ImageView> makeNoCommentImageView() const;
  // The rows' look: separators and the row interface file.
  virtual void setUpTable(ui::TableView& table);
  CommentPublishView& publishView();

 private:
  void setUp();
  using Paged = PagedList<std::shared_ptr<CommentModel>>;
  Paged::Setup pagingSetup();
  void showNoComments(bool empty);
  // The rows a page brought in: a further page's rows are inserted under those shown, which keep
  // their measures; a first page (or a table out of step with the rows) is reloaded.
  void showPage(bool more);
  void chooseSide(ui::Button* chosen, ui::Button* other);
  // The heights of a row's parts (CommentCell::contentHeight), measured once per comment and width:
  // measuring the text is most of a row's cost, and a further page must not measure the rows above.
  const std::vector<double>& partHeights(size_t row);

  std::vector<std::shared_ptr<CommentModel>> comments_;
  Paged paged_{*this, comments_, pagingSetup()};
  int32_t pageSize_ = kPageSize;
  std::string action_ = kAction;
  std::string commentid_;
  bool isTopic_ = false;
  int32_t zheng_per_ = 0, fan_per_ = 0;
  bool isShowWhiteStyle_ = false;
  std::shared_ptr<CommentPublishView> commentPublishView_;
  std::shared_ptr<ui::ImageView> noCommentImageView_;
  // One per row of comments_; an entry counts only while it names the comment on that row (a
  // refresh puts other comments there) and the width it was measured at.
  struct Measure {
    std::weak_ptr<const CommentModel> comment;
    double width = 0;
    std::vector<double> parts;
  };
  std::vector<Measure> measures_;
};

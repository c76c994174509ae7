#pragma once

#include "view/comments/CommentPublishViewDelegate.h"
#include "view/common/BaseViewController.h"
#include "view/common/ContentEntry.h"
#include "view/content/PhotosDelegete.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class CommentPublishView;
class ContentModel;
class ResponseModel;
class ShareModalView;

// The picture-set viewer: a black full-screen pager of zoomable pictures with the set's title, the
// caption and page numbers of the picture shown, a top bar with the comment-list button and a
// bottom bar with the comment field, the favourite and the share button. Only the five pages
// around the one shown exist at any time.
class PhotoViewController : public BaseViewController,
                            public ContentEntry,
                            public ui::ScrollViewDelegate,
                            public PhotosDelegete,
                            public CommentPublishViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "PhotoViewController";
  static constexpr const char* kShowAction = "mob.php?m=mobile&c=index&a=show&_version=v2";
  static constexpr int64_t kPagerTag = 10001;
  static constexpr int64_t kPageTagBase = 500001;
  // A caption this high or higher scrolls inside this height.
  static constexpr double kCaptionMaxHeight = 72;
  static constexpr double kCaptionAreaHeight = 130;
  static constexpr double kOverlayFadeDelay = 0.3;

  PhotoViewController();
  ~PhotoViewController() override;

  // Page state.
  const std::shared_ptr<ContentModel>& contentEntity() const { return contentEntity_; }
  int32_t page() const { return page_; }
  const std::string& commentId() const { return commentId_; }
  const std::shared_ptr<CommentPublishView>& commentPublishView() const { return commentPublishView_; }
  const std::shared_ptr<ShareModalView>& shareModalView() const { return shareModalView_; }
  int64_t pictureCount() const;

  // Interface-file controls.
  std::shared_ptr<ui::ScrollView> mainScrollView;
  std::shared_ptr<ui::View> topBarView, contentView, bottomView, editView;
  std::shared_ptr<ui::Button> commentButton, backButton, conmentBu, favBtn, searchBut;
  std::shared_ptr<ui::Label> titLabel, currentPageLabel, toalPageLabel, spLine;
  std::shared_ptr<ui::TextView> contentTextView;

  // The caption's height for the height its text needs, and whether it scrolls: from 72 points on
  // it is cut to 72 and scrolls.
  static std::pair<double, bool> captionSize(double needed) {
    return needed >= kCaptionMaxHeight ? std::pair{kCaptionMaxHeight, true} : std::pair{needed, false};
  }
  // The window of live pages around a page: first and last index (clipped to the set).
  static std::pair<int64_t, int64_t> pageWindow(int64_t index, int64_t count);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void loadContent();
  void refreshView();
  void changeView(int64_t index);
  void contentTextViewHeight();
  void hiddenOrShow(PhotoView* sender) override;
  void gotoPage(int64_t index);
  void comment(ui::Control* sender);
  void touchComment(ui::Control* sender);
  void fav(ui::Control* sender);
  void hanFav();
  void share(ui::Control* sender);
  void back(ui::Control* sender);
  void onDidPublishSuccess(const std::string& commentid, const std::string& content) override;
  void addStatistics();

  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

 private:
  void onLoaded(const ResponseModel& reply);
  void layoutBars();
  void openShare(const std::shared_ptr<ui::Image>& image);

  std::shared_ptr<ContentModel> contentEntity_;
  int32_t page_ = 0;
  // The page this viewer last settled on, 1-based: the one to show whole again when it is left.
  int64_t lastSettledPage_ = 1;
  std::string commentId_;
  std::shared_ptr<CommentPublishView> commentPublishView_;
  std::shared_ptr<ShareModalView> shareModalView_;
  // Taken by the window update; every caller is on the main thread.
  std::mutex windowLock_;
};

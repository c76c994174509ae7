#pragma once

#include "view/comments/CommentController.h"
#include "view/content/GraphicLiveDelegate.h"

#include "platform/ui/DelegateRef.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CommentModel;
struct CommentPart;

// The comments tab of a live report: the report's comments from the live-report service, listed and
// paged as the comment list pages a thread, in rows of the live report's look; the comment button
// and every row's reply button open the publish sheet in live-report mode. Its scrolling is told to
// the report page.
class GraphicViewController : public CommentController {
 public:
  static constexpr const char* kInterfaceFile = "GraphicViewController";
  // The leading slash is part of the action (the address gets a double slash).
  static constexpr const char* kAction = "/api/live/getMoreComment";

  GraphicViewController();

  // The part heights of a comment at a screen width, measured at the width of the parts area the
  // row draws them in.
  static std::vector<double> contentHeight(const std::vector<CommentPart>& parts, double screenWidth);
  std::vector<double> contentHeight(const std::vector<CommentPart>& parts) const;
  static double rowHeight(const CommentModel& comment, double screenWidth);

  const std::string& contentid() const { return contentid_; }
  void setContentid(const std::string& v) { contentid_ = v; }
  const std::string& liveImageid() const { return liveImageid_; }
  void setLiveImageid(const std::string& v) { liveImageid_ = v; }
  bool isLiveImage() const { return isLiveImage_; }
  void setIsLiveImage(bool v) { isLiveImage_ = v; }
  GraphicLiveDelegate* gldelegate() const { return gldelegate_.get(); }
  void setGldelegate(GraphicLiveDelegate* d) { gldelegate_.set(d); }
  const char* action() const { return kAction; }

  void touchCommentBtn(ui::Control* sender);
  void onDidTouchReplay(const std::shared_ptr<CommentModel>& comment) override;

  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

 protected:
  const char* pageAction() const override { return kAction; }
  void requestPage(int32_t page, NetService::ResponseBlock done, NetService::ErrorBlock failed) override;
  std::shared_ptr<ui::ImageView> makeNoCommentImageView() const override;
  void setUpTable(ui::TableView& table) override;

 private:
  std::string contentid_, liveImageid_;
  bool isLiveImage_ = false;
  ui::DelegateRef<GraphicLiveDelegate> gldelegate_;
};

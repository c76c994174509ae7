#pragma once

#include "view/comments/CommentCellDelegate.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <vector>

class CommentModel;

// One comment of a live report, drawn as the comment rows draw theirs (quoted earlier comments as
// nested boxes above the commenter's own words) inside a rounded, bordered box, with a framed
// round avatar and no separator line.
class LiveCommentCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "LiveCommentCell";
  static constexpr const char* kReuseIdentifier = "CommentCellIdentifier";
  static constexpr double kHeaderHeight = 49;
  static constexpr double kBottomMargin = 10;
  // The parts area is this much narrower than the screen; its text is measured at that width too.
  static constexpr double kPartsInset = 80;
  static constexpr double kPartsLeft = 62;
  static constexpr double kSingleFontSize = 16;

  std::shared_ptr<ui::Label> usernameLabel, timeLabel, lineLabel;
  std::shared_ptr<ui::ImageView> avatarView;
  std::shared_ptr<ui::View> commentCollView, uicontent;
  std::shared_ptr<ui::Button> replyBtn;

  const std::shared_ptr<CommentModel>& record() const { return record_; }
  std::shared_ptr<CommentCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<CommentCellDelegate>& d) { delegate_ = d; }

  void awakeFromNib() override;
  void updateCell(const std::shared_ptr<CommentModel>& record, const std::vector<double>& msgHeights, bool isShowReply);
  void reply(ui::Control* sender);

 private:
  std::shared_ptr<CommentModel> record_;
  std::weak_ptr<CommentCellDelegate> delegate_;
};

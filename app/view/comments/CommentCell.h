#pragma once

#include "view/comments/CommentCellDelegate.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <string>
#include <vector>

class CommentModel;
struct CommentPart;

// One comment: avatar, name, relative time and reply button over the parts area, in which the
// quoted earlier comments are drawn as nested boxes (the earliest innermost, at the top) above the
// commenter's own words.
class CommentCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "CommentCell";
  static constexpr const char* kReuseIdentifier = "CommentCellIdentifier";
  static constexpr double kHeaderHeight = 49;
  static constexpr double kBottomMargin = 10;
  // The parts area is this much narrower than the screen.
  static constexpr double kPartsInset = 58;
  static constexpr double kPartsLeft = 48;
  static constexpr double kTextFontSize = 15;

  // The height of each part of a comment at a screen width: own text at least 30; a quote at least
  // 30 plus 21 for its name line, measured 8 points narrower per box around it.
  static std::vector<double> contentHeight(const std::vector<CommentPart>& parts, double screenWidth);
  static std::vector<double> contentHeight(const std::vector<CommentPart>& parts);
  // The same rule for a parts area `partsInset` points narrower than the screen.
  static std::vector<double> contentHeight(const std::vector<CommentPart>& parts, double screenWidth,
                                           double partsInset);
  // Fills a parts area with a comment's parts at the given heights (the own text alone in the
  // given font size, else the quote boxes nested over it) and sets the area's height to fit.
  // Stretches a row's header to the screen: the name label up to the reply button, the reply
  // button at the right edge, the parts area `partsInset` points narrower than the screen.
  static void fitToScreen(ui::Label* username, ui::Button* reply, ui::View* parts, double partsInset);
  static void layoutParts(ui::View& area, const std::vector<CommentPart>& parts, const std::vector<double>& msgHeights,
                          double singleFontSize);

  // The views of a comment row, of either kind of comment cell.
  struct RowViews {
    ui::TableViewCell& cell;
    ui::View& parts;
    ui::Label* username;
    ui::Label* time;
    ui::Label* line;
    ui::ImageView* avatar;
    ui::Button* reply;
  };
  // Shows a comment in a row, reused or new: name, time (`createdAt`, seconds), avatar, the reply
  // button when `isShowReply`, and the parts at the given heights; the row and its content view are
  // stretched to the screen and made as tall as the parts need. The separator line is taken off
  // (the cell puts its own back). Returns the row's height.
  static double showComment(const RowViews& row, const CommentModel& record, const std::string& createdAt,
                            const std::vector<double>& msgHeights, bool isShowReply, double singleFontSize);

  std::shared_ptr<ui::Label> usernameLabel, timeLabel, lineLabel;
  std::shared_ptr<ui::ImageView> avatarView;
  std::shared_ptr<ui::View> commentCollView;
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

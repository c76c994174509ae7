/*
 * Builds and fills the row for one comment of a live report. The builder makes the view tree in
 * code, awakeFromNib rounds and frames it, and each fill passes the parts to
 * CommentCell::showComment, which returns the row height the white box is then sized from. The
 * record of the latest fill is kept so that a tap on the reply button can hand it to the delegate.
 */
#include "view/content/LiveCommentCell.h"

#include "lib/DataCenter/models/content/CommentModel.h"
#include "view/comments/CommentCell.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kLiveCommentReplyWidth = 50;

// Sizes here are starting values for an 89-high row; the white box is inset by 8 at the sides and
// 4 at top and bottom, so a 320-wide screen gives a 304 × 81 box.
ui::Nib::Objects buildLiveCommentCell(ui::Responder*) {
  const double w = ui::Screen::mainBounds().width();
  auto cell = std::make_shared<LiveCommentCell>();
  cell->setReuseIdentifier(LiveCommentCell::kReuseIdentifier);
  cell->setFrame(ui::Rect(0, 0, w, 89));
  cell->setBackgroundColor(ui::Color::clear());
  auto& content = cell->contentView();
  content.setFrame(cell->bounds());
  content.setBackgroundColor(ui::Color::clear());
  cell->uicontent = std::make_shared<ui::View>(ui::Rect(8, 4, w - 16, 81));
  cell->uicontent->setBackgroundColor(ui::Color::white());
  content.addSubview(cell->uicontent);
  cell->avatarView = std::make_shared<ui::ImageView>(ui::Rect(18, 12, 34, 34));
  cell->avatarView->setContentMode(ui::ContentMode::ScaleAspectFill);
  content.addSubview(cell->avatarView);
  cell->usernameLabel = std::make_shared<ui::Label>(ui::Rect(LiveCommentCell::kPartsLeft, 11, 200, 18));
  cell->usernameLabel->setFont(ui::Font::systemFont(14));
  cell->usernameLabel->setTextColor(ui::Color::rgb255(64, 93, 167));
  content.addSubview(cell->usernameLabel);
  cell->timeLabel = std::make_shared<ui::Label>(ui::Rect(LiveCommentCell::kPartsLeft, 30, 160, 15));
  cell->timeLabel->setFont(ui::Font::systemFont(11));
  cell->timeLabel->setTextColor(ui::Color::rgb255(164, 164, 164));
  content.addSubview(cell->timeLabel);
  // Flush with the right edge: on a 320-wide screen the button runs from 270 to 320.
  cell->replyBtn = std::make_shared<ui::Button>(ui::Rect(w - kLiveCommentReplyWidth, 10, kLiveCommentReplyWidth, 30));
  cell->replyBtn->setTitle(std::string("回复"), ui::ControlStateNormal);
  cell->replyBtn->setTitleColor(ui::Color::rgb255(164, 164, 164), ui::ControlStateNormal);
  cell->replyBtn->titleLabel().setFont(ui::Font::systemFont(13));
  content.addSubview(cell->replyBtn);
  cell->commentCollView = std::make_shared<ui::View>(
      ui::Rect(LiveCommentCell::kPartsLeft, LiveCommentCell::kHeaderHeight, w - LiveCommentCell::kPartsInset, 30));
  content.addSubview(cell->commentCollView);
  // The separator the comment rows draw; this row removes it at every fill.
  cell->lineLabel = std::make_shared<ui::Label>(ui::Rect(55, 84, w - 15, 0.5));
  content.addSubview(cell->lineLabel);
  cell->replyBtn->addTarget(cell.get(), &LiveCommentCell::reply, ui::ControlEventTouchUpInside);
  return {cell};
}

}  // namespace

void LiveCommentCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  if (uicontent) {
    uicontent->layer().cornerRadius = 5;
    uicontent->setClipsToBounds(true);
    uicontent->layer().borderWidth = 0.5;
    uicontent->layer().borderColor = ui::Color::rgb255(197, 218, 208);
  }
  if (avatarView) {
    // Half the width turns the square into a circle: 34 wide gives a radius of 17.
    avatarView->layer().cornerRadius = avatarView->frame().width() / 2;
    avatarView->layer().borderWidth = 1;
    avatarView->layer().borderColor = ui::Color::white();
    avatarView->setClipsToBounds(true);
  }
  CommentCell::fitToScreen(usernameLabel.get(), replyBtn.get(), commentCollView.get(), kPartsInset);
}

void LiveCommentCell::updateCell(const std::shared_ptr<CommentModel>& record, const std::vector<double>& msgHeights,
                                 bool isShowReply) {
  // Stored before the check, so a null record also replaces the old one and a later tap cannot
  // report the previous comment.
  record_ = record;
  if (!record || !commentCollView) return;
  const double w = ui::Screen::mainBounds().width();
  const double rowHeight =
      CommentCell::showComment({*this, *commentCollView, usernameLabel.get(), timeLabel.get(), lineLabel.get(),
                                avatarView.get(), replyBtn.get()},
                               *record, record->create_time.value_or("0"), msgHeights, isShowReply, kSingleFontSize);
  // The box starts 4 down and ends 2 above the row's bottom: a row of 100 gives a height of 94,
  // from 4 to 98.
  if (uicontent) uicontent->setFrame(ui::Rect(8, 4, w - 16, rowHeight - 6));
}

void LiveCommentCell::reply(ui::Control*) {
  // The delegate is held weakly; once it is gone the tap does nothing.
  if (auto listener = delegate()) listener->onDidTouchReplay(record_);
}

TVAPP_INTERFACE_REGISTRATIONS(LiveCommentCell) {
  ui::Nib::registerBuilder(LiveCommentCell::kInterfaceFile, buildLiveCommentCell);
}

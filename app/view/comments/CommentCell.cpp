/*
 * Lays out a comment row whose last part is plain text and whose earlier parts are quoted in
 * nested boxes. Heights are worked out first by contentHeight and handed to updateCell, which
 * passes them through showComment to layoutParts. That method stacks the parts and resizes their
 * area, and the row height follows from the area's bottom edge. Measuring and drawing are separate
 * steps, so their insets and line heights have to change together. The static helpers take the
 * views as arguments and use no cell state.
 */
#include "view/comments/CommentCell.h"

#include "lib/DataCenter/models/content/CommentModel.h"
#include "view/common/DateTool.h"
#include "view/common/ViewTool.h"

#include "platform/foundation/Text.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCommentReplyWidth = 50;

// The heights set here are only starting values: showComment replaces those of the cell, its
// content view and the parts area once a comment is shown.
ui::Nib::Objects buildCommentCell(ui::Responder*) {
  const double w = ui::Screen::mainBounds().width();
  auto cell = std::make_shared<CommentCell>();
  cell->setReuseIdentifier(CommentCell::kReuseIdentifier);
  cell->setFrame(ui::Rect(0, 0, w, 89));
  auto& content = cell->contentView();
  content.setFrame(cell->bounds());
  cell->avatarView = std::make_shared<ui::ImageView>(ui::Rect(10, 10, 34, 34));
  cell->avatarView->setContentMode(ui::ContentMode::ScaleAspectFill);
  content.addSubview(cell->avatarView);
  cell->usernameLabel = std::make_shared<ui::Label>(ui::Rect(55, 9, 200, 18));
  cell->usernameLabel->setFont(ui::Font::systemFont(14));
  cell->usernameLabel->setTextColor(ui::Color::rgb255(64, 93, 167));
  content.addSubview(cell->usernameLabel);
  cell->timeLabel = std::make_shared<ui::Label>(ui::Rect(55, 28, 160, 15));
  cell->timeLabel->setFont(ui::Font::systemFont(11));
  cell->timeLabel->setTextColor(ui::Color::rgb255(164, 164, 164));
  content.addSubview(cell->timeLabel);
  cell->replyBtn = std::make_shared<ui::Button>(ui::Rect(w - kCommentReplyWidth, 8, kCommentReplyWidth, 30));
  cell->replyBtn->setTitle(std::string("回复"), ui::ControlStateNormal);
  cell->replyBtn->setTitleColor(ui::Color::rgb255(164, 164, 164), ui::ControlStateNormal);
  cell->replyBtn->titleLabel().setFont(ui::Font::systemFont(13));
  content.addSubview(cell->replyBtn);
  cell->commentCollView = std::make_shared<ui::View>(
      ui::Rect(CommentCell::kPartsLeft, CommentCell::kHeaderHeight, w - CommentCell::kPartsInset, 30));
  content.addSubview(cell->commentCollView);
  cell->replyBtn->addTarget(cell.get(), &CommentCell::reply, ui::ControlEventTouchUpInside);
  return {cell};
}

std::shared_ptr<ui::Label> commentTextLabel(const ui::Rect& frame, const std::string& text,
                                            double fontSize = CommentCell::kTextFontSize) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setFont(ui::Font::systemFont(fontSize));
  label->setTextColor(ui::Color::rgb255(60, 60, 60));
  label->setNumberOfLines(0);
  label->setText(text);
  return label;
}

}  // namespace

std::vector<double> CommentCell::contentHeight(const std::vector<CommentPart>& parts) {
  return contentHeight(parts, ui::Screen::mainBounds().width());
}

std::vector<double> CommentCell::contentHeight(const std::vector<CommentPart>& parts, double w) {
  return contentHeight(parts, w, kPartsInset);
}

// Returns one height per part, in order, and an empty list for no parts. Text gets 5 points of
// padding and at least 30 in all; quoted parts add 21 for the name line. With three parts
// measuring 20, 20 and 40.6, the results are 51, 51 and 45, as fractions are cut off when there
// are several parts.
std::vector<double> CommentCell::contentHeight(const std::vector<CommentPart>& parts, double w, double partsInset) {
  const ui::Font font = ui::Font::systemFont(kTextFontSize);
  std::vector<double> heights;
  heights.reserve(parts.size());
  const size_t n = parts.size();
  if (n == 1) {
    const double measured = ViewTool::heightNSString(parts[0].content, static_cast<float>(w - partsInset), font);
    heights.push_back(std::max(measured + 5, 30.0));
    return heights;
  }
  for (size_t i = 0; i < n; ++i) {
    if (i == n - 1) {
      const double measured = ViewTool::heightNSString(parts[i].content, static_cast<float>(w - partsInset), font);
      heights.push_back(std::trunc(std::max(measured + 5, 30.0)));
    } else {
      // Must match the box narrowing in layoutParts: the outermost quote, at n - 2, has inset 0,
      // and each level further in loses 8 points of width.
      const double inset = 8.0 * static_cast<double>(n - 2 - i);
      const double measured =
          ViewTool::heightNSString(parts[i].content, static_cast<float>(w - partsInset - inset), font);
      heights.push_back(std::trunc(std::max(measured + 5, 30.0) + 21));
    }
  }
  return heights;
}

// Fills the area from the heights of contentHeight and then sets the area's own height, keeping
// its position and width. Heights 51, 51 and 45 give boxes 51 and 102 high, the last text at y 102
// and an area 147 high. The area must be empty and have its final width beforehand. singleFontSize
// applies only when there is at most one part.
void CommentCell::layoutParts(ui::View& area, const std::vector<CommentPart>& parts,
                              const std::vector<double>& msgHeights, double singleFontSize) {
  const size_t n = parts.size();
  // A height missing from the list counts as 30, the minimum used in contentHeight.
  auto heightAt = [&msgHeights](size_t i) { return i < msgHeights.size() ? msgHeights[i] : 30.0; };
  const ui::Rect frame = area.frame();
  const double areaWidth = frame.width();
  if (n <= 1) {
    const double h = heightAt(0);
    area.setFrame(ui::Rect(frame.x(), frame.y(), areaWidth, h));
    area.addSubview(
        commentTextLabel(ui::Rect(0, 0, areaWidth, h), n ? parts[0].content : std::string(), singleFontSize));
  } else {
    double y = 0;
    std::shared_ptr<ui::View> previous;
    for (size_t i = 0; i < n; ++i) {
      const double h = heightAt(i);
      const CommentPart& part = parts[i];
      if (i == n - 1) {
        area.addSubview(commentTextLabel(ui::Rect(0, y, areaWidth, h), part.content));
        y += h;
        continue;
      }
      y += h;
      const double d = static_cast<double>(n - 2 - i);
      const double boxWidth = areaWidth - 8 * d;
      // The height is the running total y, so each box encloses the quotes before it. Shifting by
      // 4 and narrowing by 8 per level leaves an even 4-point margin on the left and right.
      auto box = std::make_shared<ui::View>(ui::Rect(4 * d, 4 * d, boxWidth, y));
      box->layer().borderWidth = 0.5;
      box->layer().borderColor = ui::Color::rgb255(217, 234, 228);
      // The inner box starts 4 points lower than this one, so adding 5 puts the name 1 point below
      // its bottom edge. Those 5 plus a line of 16 make up the same 21 points that the first box
      // spends on its name line.
      const double top = previous ? previous->frame().height() + 5 : 0;
      const double lineHeight = previous ? 16 : 21;
      auto name = std::make_shared<ui::Label>(ui::Rect(10, top, boxWidth - 40, lineHeight));
      name->setTextColor(ui::Color::rgb255(63, 185, 123));
      name->setFont(ui::Font::systemFont(12));
      name->setText(part.name);
      box->addSubview(name);
      auto floor = std::make_shared<ui::Label>(ui::Rect(boxWidth - 30, top, 30, lineHeight));
      floor->setTextColor(ui::Color::rgb255(171, 178, 175));
      floor->setFont(ui::Font::systemFont(10));
      floor->setTextAlignment(ui::TextAlignment::Center);
      // The index counts from zero and is shown from one; a missing index shows as 1.
      floor->setText(std::to_string(part.index.value_or(0) + 1));
      box->addSubview(floor);
      const double textTop = name->frame().maxY();
      box->addSubview(commentTextLabel(ui::Rect(10, textTop, boxWidth - 10, y - textTop), part.content));
      // The outermost box carries the fill and goes behind its siblings, otherwise it would cover
      // the quotes already added. The inner boxes stay clear so that this fill shows through.
      if (i == n - 2) {
        box->setBackgroundColor(ui::Color::rgb255(240, 252, 247));
        area.insertSubview(box, 0);
      } else {
        box->setBackgroundColor(ui::Color::clear());
        area.addSubview(box);
      }
      previous = box;
    }
    area.setFrame(ui::Rect(frame.x(), frame.y(), areaWidth, y));
  }
}

// Adapts the frames to the screen width; null views are skipped. At a width of 375 with a 50-point
// button, a name starting at x 55 becomes 270 wide and ends at 325, where the button begins.
void CommentCell::fitToScreen(ui::Label* username, ui::Button* reply, ui::View* parts, double partsInset) {
  const double w = ui::Screen::mainBounds().width();
  const double replyWidth = reply ? reply->frame().width() : 0;
  if (username) {
    const ui::Rect f = username->frame();
    username->setFrame(ui::Rect(f.x(), f.y(), w - f.x() - replyWidth, f.height()));
  }
  if (parts) {
    const ui::Rect f = parts->frame();
    parts->setFrame(ui::Rect(f.x(), f.y(), w - partsInset, f.height()));
  }
  if (reply) {
    const ui::Rect f = reply->frame();
    reply->setFrame(ui::Rect(w - f.width(), f.y(), f.width(), f.height()));
  }
}

void CommentCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  if (avatarView) {
    // Half the width as radius turns a square avatar into a circle, and clipping makes the image
    // follow it.
    avatarView->layer().cornerRadius = avatarView->frame().width() / 2;
    avatarView->setClipsToBounds(true);
  }
  fitToScreen(usernameLabel.get(), replyBtn.get(), commentCollView.get(), kPartsInset);
}

double CommentCell::showComment(const RowViews& row, const CommentModel& record, const std::string& createdAt,
                                const std::vector<double>& msgHeights, bool isShowReply, double singleFontSize) {
  const double w = ui::Screen::mainBounds().width();
  if (row.reply) row.reply->setHidden(!isShowReply);
  // A reused row first drops the boxes and labels of its previous comment.
  for (auto& sub : std::vector<ui::ViewRef>(row.parts.subviews())) sub->removeFromSuperview();
  // Only detached from its parent here; updateCell adds it again once the new row height is known.
  if (row.line) row.line->removeFromSuperview();
  if (row.username) row.username->setText(record.username.value_or(""));
  if (row.time) row.time->setText(DateTool::formatNewsDate(foundation::integerValue(createdAt)));
  layoutParts(row.parts, record.content, msgHeights, singleFontSize);
  // Read after layoutParts, because that call gives the area its final height.
  const double rowHeight = row.parts.frame().maxY() + kBottomMargin;
  row.cell.setFrame(ui::Rect(0, row.cell.frame().y(), w, rowHeight));
  row.cell.contentView().setFrame(ui::Rect(0, 0, w, rowHeight));
  if (row.avatar) row.avatar->setImageWithUrl(record.avatar.value_or(""), ui::Image::named("comment_default_head"));
  return rowHeight;
}

void CommentCell::updateCell(const std::shared_ptr<CommentModel>& record, const std::vector<double>& msgHeights,
                             bool isShowReply) {
  // Stored before the null check, so a later tap on reply reports the current record, even a null
  // one, and not that of the previous row.
  record_ = record;
  if (!record || !commentCollView) return;
  const double w = ui::Screen::mainBounds().width();
  const double rowHeight = showComment({*this, *commentCollView, usernameLabel.get(), timeLabel.get(), lineLabel.get(),
                                        avatarView.get(), replyBtn.get()},
                                       *record, record->creat_at.value_or("0"), msgHeights, isShowReply, kTextFontSize);
  // Created on first use and kept for reuse, so repeated updates move one line instead of stacking
  // new ones.
  if (!lineLabel) {
    lineLabel = std::make_shared<ui::Label>();
    lineLabel->setBackgroundColor(ui::Color::rgb255(229, 229, 229));
  }
  lineLabel->setFrame(ui::Rect(55, rowHeight - 5, w - 15, 0.5));
  contentView().addSubview(lineLabel);
}

// Passes on the record last given to updateCell; without a delegate the tap does nothing.
void CommentCell::reply(ui::Control*) {
  if (auto listener = delegate()) listener->onDidTouchReplay(record_);
}

TVAPP_INTERFACE_REGISTRATIONS(CommentCell) { ui::Nib::registerBuilder(CommentCell::kInterfaceFile, buildCommentCell); }

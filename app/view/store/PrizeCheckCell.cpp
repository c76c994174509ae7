/*
 * Draws one won item as a table row and passes its claim button on to the list's delegate. The
 * builder creates the buttons and does a first layout; `updateCell` then fills the row for a prize
 * and lays it out again, because the height of the source line depends on the record. The prize is
 * kept in `prizeModel_` for `receive` to use on a tap.
 */
#include "view/store/PrizeCheckCell.h"

#include "lib/DataCenter/models/store/PrizeModel.h"
#include "view/common/AlertTool.h"
#include "view/common/AutoZoomImageView.h"
#include "view/store/PrizeRow.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kClaimWidth = 64;
constexpr double kClaimHeight = 26;
constexpr double kCheckTitleHeight = 40;

// The interface file: the thumbnail at the left; title, source and validity in the column beside
// it, the claim button at the bottom right.
ui::Nib::Objects buildPrizeCheckCell(ui::Responder*) {
  auto cell = prize_row::newRow<PrizeCheckCell>(PrizeCheckCell::kInterfaceFile);
  cell->timeBtn = prize_row::statusButton(ui::Color::rgb255(146, 146, 146));
  cell->receiveBtn = prize_row::smallButton(ui::Rect(), ui::Color::rgb255(234, 25, 22));
  cell->receiveBtn->setTitle("领取", ui::ControlStateNormal);
  cell->contentView().addSubview(cell->timeBtn);
  cell->contentView().addSubview(cell->receiveBtn);
  cell->receiveBtn->addTarget(cell.get(), &PrizeCheckCell::receive, ui::ControlEventTouchUpInside);
  cell->layoutRow();
  return {cell};
}

}  // namespace

void PrizeCheckCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  if (picSmall) prize_row::styleThumbnail(*picSmall);
  if (receiveBtn) prize_row::styleRoundButton(*receiveBtn);
}

void PrizeCheckCell::layoutRow() {
  const double w = ui::Screen::mainBounds().width();
  const double left = prize_row::kTextLeft;
  const double width = w - left - prize_row::kTextRightInset;
  if (contentLabel) contentLabel->setFrame(ui::Rect(left, 10, width, kCheckTitleHeight));
  if (sourceLabel) sourceLabel->setFrame(ui::Rect(left, 52, width, sourceLabelHeightConstraint));
  // The validity line moves with the source line: without one it starts at 52 + 0 + 4 = 56, with
  // one 18 high at 74.
  const double timeTop = 52 + sourceLabelHeightConstraint + 4;
  // Narrowed by the claim button and 6 more, which leaves a gap of 6 between the two should they
  // share a line.
  if (timeBtn) timeBtn->setFrame(ui::Rect(left, timeTop, width - kClaimWidth - 6, 20));
  if (receiveBtn)
    receiveBtn->setFrame(ui::Rect(w - prize_row::kTextRightInset - kClaimWidth,
                                  prize_row::kRowHeight - kClaimHeight - 12, kClaimWidth, kClaimHeight));
}

void PrizeCheckCell::updateCell(const std::shared_ptr<PrizeModel>& prize) {
  // Rows are reused, so the last prize's source text and height are cleared first; a null prize
  // then lays out with no source line.
  sourceLabelHeightConstraint = 0;
  if (sourceLabel) sourceLabel->setText("");
  prizeModel_ = prize;
  if (!prize) {
    layoutRow();
    return;
  }
  const PrizeModel& record = *prize;
  if (picSmall) prize_row::showThumbnail(*picSmall, record);
  if (contentLabel) contentLabel->setText(record.fa_title.value_or(""));
  if (sourceLabel) sourceLabelHeightConstraint = prize_row::showSource(*sourceLabel, record, "来自：");
  const bool expired = record.isExpired();
  if (receiveBtn) {
    // Set both ways on each update, so a reused row gets its button back after showing an expired
    // prize.
    receiveBtn->setEnabled(!expired);
    receiveBtn->setHidden(expired);
  }
  if (timeBtn)
    timeBtn->setTitle(expired ? std::string("已过期") : "有效期:" + record.frig_end_info.value_or(""),
                      ui::ControlStateNormal);
  // Has to follow `showSource`, whose returned height decides where the validity line goes.
  layoutRow();
}

void PrizeCheckCell::receive() {
  if (!prizeModel_) return;
  // Expiry is asked again at the tap rather than read from the button, whose state dates from the
  // last `updateCell`.
  if (prizeModel_->isExpired()) {
    AlertTool::showErrorHUD("已过期不能领取");
    prize_row::reportButton("PrizeCheckCell", "奖品领取", "已过期不能领取");
    return;
  }
  if (auto* d = delegate()) d->onDidTouchReceive(prizeModel_);
}

TVAPP_INTERFACE_REGISTRATIONS(PrizeCheckCell) {
  ui::Nib::registerBuilder(PrizeCheckCell::kInterfaceFile, buildPrizeCheckCell);
}

/*
 * Builds a table row in code and fills it for one prize at a time, showing either a code with a
 * renew button or a status text. buildPrizeListCell creates the buttons and wires the renew button
 * to refresh; updateCell later picks texts, visibility and heights and ends in layoutRow. The
 * height fields are the shared state: layoutRow turns them into frames, so a changed height shows
 * once layoutRow has run again. A tap on the renew button travels through refresh to the delegate
 * with the record's id.
 */
#include "view/store/PrizeListCell.h"

#include "lib/DataCenter/models/store/PrizeModel.h"
#include "view/common/AlertTool.h"
#include "view/common/AutoZoomImageView.h"
#include "view/common/ViewTool.h"
#include "view/store/PrizeRow.h"

#include "platform/foundation/Logger.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace {

constexpr double kRefreshWidth = 64;
constexpr double kRefreshHeight = 24;

// The interface file: the thumbnail at the left; title, source, the code line with the renew
// button at its right end, and the status button in the column beside it.
ui::Nib::Objects buildPrizeListCell(ui::Responder*) {
  auto cell = prize_row::newRow<PrizeListCell>(PrizeListCell::kInterfaceFile);
  cell->codeBtn = prize_row::statusButton(ui::Color::rgb255(234, 25, 22));
  cell->refreshBtn = prize_row::smallButton(ui::Rect(), ui::Color::rgb255(102, 102, 102));
  cell->refreshBtn->setTitle("刷新", ui::ControlStateNormal);
  cell->receiveBtn = prize_row::statusButton(ui::Color::rgb255(146, 146, 146));
  for (ui::ViewRef v : std::initializer_list<ui::ViewRef>{cell->codeBtn, cell->refreshBtn, cell->receiveBtn})
    cell->contentView().addSubview(v);
  cell->refreshBtn->addTarget(cell.get(), &PrizeListCell::refresh, ui::ControlEventTouchUpInside);
  // The renew button was made with an empty frame and gets its first real one here.
  cell->layoutRow();
  return {cell};
}

}  // namespace

// The mask has six characters whatever the code's length, so the log does not give the length away
// either.
std::string PrizeListCell::maskedCode(const std::string& code) { return code.empty() ? std::string() : "******"; }

// Twelve letters or digits come back unchanged; thirteen, or "-1" or "1.5", give an empty string.
// A missing code also ends up empty, because all_of is true for no characters.
std::string PrizeListCell::shownCode(const PrizeModel& record) {
  const std::string code = record.fre_return_code.value_or("");
  // A code is a few letters or digits typed from a text message; a sign, a fraction or a run of
  // digits past any code's length (a number the server spoilt) is no code.
  const bool reasonable = code.size() <= kMostCodeLength && std::all_of(code.begin(), code.end(), [](char c) {
                            // Explicit ranges do not depend on the locale and are well defined for
                            // the negative char values a UTF-8 byte can have.
                            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
                          });
  return reasonable ? code : std::string();
}

void PrizeListCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  if (picSmall) prize_row::styleThumbnail(*picSmall);
  if (refreshBtn) prize_row::styleRoundButton(*refreshBtn);
  contentLableHeightConstraint = 0;
  layoutRow();
}

// Stacks the lines from the height fields. With a title of 20 and no source, the source line
// starts at 32 and the code line at 36; the renew button, 4 taller than the code line, is centred
// on it at 34, and the status button starts at 60.
void PrizeListCell::layoutRow() {
  const double width = ui::Screen::mainBounds().width() - prize_row::kTextLeft - prize_row::kTextRightInset;
  const double left = prize_row::kTextLeft;
  if (contentLabel) contentLabel->setFrame(ui::Rect(left, 10, width, contentLableHeightConstraint));
  const double sourceTop = 10 + contentLableHeightConstraint + 2;
  if (sourceLabel) sourceLabel->setFrame(ui::Rect(left, sourceTop, width, sourceLableHeightConstraint));
  const double codeTop = sourceTop + sourceLableHeightConstraint + 4;
  if (codeBtn) codeBtn->setFrame(ui::Rect(left, codeTop, width - kRefreshWidth - 6, codeBtnHeightConstraint));
  if (refreshBtn)
    refreshBtn->setFrame(ui::Rect(left + width - kRefreshWidth,
                                  codeTop + (codeBtnHeightConstraint - kRefreshHeight) / 2, kRefreshWidth,
                                  kRefreshHeight));
  if (receiveBtn)
    receiveBtn->setFrame(ui::Rect(left, codeTop + codeBtnHeightConstraint + 4, width, receiveBtnHeightConstraint));
}

// Rows are reused, so what the last record left in the buttons and the source line is reset first.
// A null prize ends after that reset and a layout.
void PrizeListCell::updateCell(const std::shared_ptr<PrizeModel>& prize) {
  if (codeBtn) codeBtn->setHidden(true);
  if (receiveBtn) receiveBtn->setHidden(true);
  codeBtnHeightConstraint = kCodeLineHeight;
  if (sourceLabel) sourceLabel->setText("");
  sourceLableHeightConstraint = 0;
  prizeModel_ = prize;
  if (!prize) {
    layoutRow();
    return;
  }
  const PrizeModel& record = *prize;
  if (picSmall) prize_row::showThumbnail(*picSmall, record);

  const std::string title = record.fa_title.value_or("");
  const double measured = ViewTool::heightNSString(title, static_cast<float>(ui::Screen::mainBounds().width() - 122),
                                                   ui::Font::boldSystemFont(17));
  // A height of exactly 40 is kept, while 61 becomes 42.
  contentLableHeightConstraint = measured > kTitleMaxHeight ? kTitleClampedHeight : measured;
  if (contentLabel) contentLabel->setText(title);
  if (sourceLabel) sourceLableHeightConstraint = prize_row::showSource(*sourceLabel, record, "来自:");

  foundation::log::info("fre_return_code = " + maskedCode(record.fre_return_code.value_or("")));
  const std::string code = shownCode(record);
  // A record already collected shows its status even if it still carries a usable code.
  if (!code.empty() && !record.isCollected()) {
    if (codeBtn) {
      codeBtn->setHidden(false);
      codeBtn->setTitle("短信验证码:" + code, ui::ControlStateNormal);
    }
    if (refreshBtn) {
      refreshBtn->setHidden(false);
      refreshBtn->setEnabled(true);
    }
    if (receiveBtn) receiveBtn->setHidden(true);
  } else {
    // A code line of no height lets layoutRow move the status button up by 20 into its place.
    codeBtnHeightConstraint = 0;
    if (refreshBtn) {
      refreshBtn->setHidden(true);
      refreshBtn->setEnabled(false);
    }
    const std::string status = record.frig_ifget_info.value_or("");
    // With an empty status the button stays hidden from the reset at the top.
    if (!status.empty() && receiveBtn) {
      receiveBtn->setTitle(status, ui::ControlStateNormal);
      receiveBtn->setHidden(false);
    }
  }
  layoutRow();
}

// An expired prize gets a message and the delegate is not asked. The tap is reported to the
// statistics in either case.
void PrizeListCell::refresh() {
  if (prizeModel_ && prizeModel_->isExpired()) {
    AlertTool::showErrorHUD("已过期不能刷新");
  } else if (auto* d = delegate(); d && prizeModel_) {
    d->onDidTouchRefrshCode(prizeModel_->fre_id.value_or(""));
  }
  prize_row::reportButton("PrizeListCell", "奖品刷新", "奖品刷新");
}

TVAPP_INTERFACE_REGISTRATIONS(PrizeListCell) {
  ui::Nib::registerBuilder(PrizeListCell::kInterfaceFile, buildPrizeListCell);
}

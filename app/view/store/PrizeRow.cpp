/*
 * Builds and fills the parts that prize rows have in common, as free functions with no state of
 * their own. One group creates views at fixed positions worked out from the row height, the text
 * column and the screen width. Another styles views or fills them from a prize record, so it can
 * run again each time a row gets a new record. The last function passes a button tap on to the
 * usage statistics.
 */
#include "view/store/PrizeRow.h"

#include "lib/DataCenter/models/store/PrizeModel.h"
#include "service/StatisticsService.h"

#include "platform/foundation/Clock.h"
#include "view/common/EditionImages.h"

namespace prize_row {

namespace {
constexpr double kPrizeThumbnailSize = 90;
}  // namespace

void styleThumbnail(AutoZoomImageView& picture) {
  picture.layer().cornerRadius = 1;
  picture.layer().borderWidth = 1;
  picture.layer().borderColor = ui::Color::white(246.0 / 255);
  picture.setType(0);
}

void styleRoundButton(ui::Button& button) {
  button.setClipsToBounds(true);
  button.layer().borderWidth = 0.5;
  button.layer().borderColor = ui::Color::white(235.0 / 255);
  button.layer().cornerRadius = 10;
}

// A record without a small picture passes an empty address, so a reused row does not keep the
// address of its previous prize.
void showThumbnail(AutoZoomImageView& picture, const PrizeModel& prize) {
  picture.setImageUrl(prize.fa_pic_small.value_or(""), EditionImages::getCurrentBundleImage("prize_notthumb"));
}

// The prefix appears only together with a source. The returned height is for the caller to apply,
// because the label's own frame is not touched here.
double showSource(ui::Label& label, const PrizeModel& prize, const std::string& prefix) {
  const std::string source = prize.frig_way_info.value_or("");
  label.setText(source.empty() ? std::string() : prefix + source);
  return source.empty() ? 0 : kSourceLineHeight;
}

// Centred vertically: (114 - 90) / 2 gives a top of 12, equal to the left inset. The picture ends
// at x 102, which leaves 10 points before the text column at 112.
std::shared_ptr<AutoZoomImageView> thumbnail() {
  return AutoZoomImageView::initWithFrame(
      ui::Rect(12, (kRowHeight - kPrizeThumbnailSize) / 2, kPrizeThumbnailSize, kPrizeThumbnailSize));
}

std::shared_ptr<ui::Label> titleLabel() {
  auto label = std::make_shared<ui::Label>(
      ui::Rect(kTextLeft, 10, ui::Screen::mainBounds().width() - kTextLeft - kTextRightInset, 20));
  label->setFont(ui::Font::boldSystemFont(17));
  label->setNumberOfLines(2);
  label->setTextColor(ui::Color::rgb255(51, 51, 51));
  return label;
}

// Starts with height 0, so the line takes no room until the caller applies the height from
// showSource().
std::shared_ptr<ui::Label> sourceLabel() {
  auto label = std::make_shared<ui::Label>(
      ui::Rect(kTextLeft, 34, ui::Screen::mainBounds().width() - kTextLeft - kTextRightInset, 0));
  label->setFont(ui::Font::systemFont(13));
  label->setTextColor(ui::Color::rgb255(146, 146, 146));
  return label;
}

std::shared_ptr<ui::Button> smallButton(const ui::Rect& frame, const ui::Color& titleColor) {
  auto button = std::make_shared<ui::Button>(frame);
  button->titleLabel().setFont(ui::Font::systemFont(13));
  button->setTitleColor(titleColor, ui::ControlStateNormal);
  return button;
}

// Starts with an empty frame, so the caller has to place it before it can be seen.
std::shared_ptr<ui::Button> statusButton(const ui::Color& titleColor) {
  auto button = smallButton(ui::Rect(), titleColor);
  button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
  button->setUserInteractionEnabled(false);
  return button;
}

std::shared_ptr<ui::View> bottomLine() {
  auto line = std::make_shared<ui::View>(ui::Rect(10, kRowHeight - 1, ui::Screen::mainBounds().width() - 10, 1));
  line->setBackgroundColor(ui::Color::rgb255(239, 239, 239));
  return line;
}

// The cast drops the fraction of the clock, so a tap at 1700.9 is reported as 1700.
void reportButton(const std::string& rowClass, const std::string& pageName, const std::string& label) {
  StatisticsService::sharedInstance().actionBtnClick(rowClass, pageName, static_cast<int64_t>(foundation::now()),
                                                     label);
}

}  // namespace prize_row

#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "view/common/AutoZoomImageView.h"

#include <memory>
#include <string>

class PrizeModel;

// What the two prize rows (exchange records and won items) share: the thumbnail, the rounded
// buttons, the title and source lines, and the usage record of their buttons.
namespace prize_row {

inline constexpr double kRowHeight = 114;
// The title's column: right of the thumbnail, 10 points from the right edge (screen width − 122).
inline constexpr double kTextLeft = 112;
inline constexpr double kTextRightInset = 10;
inline constexpr double kSourceLineHeight = 20;

// Corner radius 1, a 1-point border of grey 246 and the aspect-fit layout.
void styleThumbnail(AutoZoomImageView& picture);
// Clipped, a 0.5-point border of grey 235 and corner radius 10.
void styleRoundButton(ui::Button& button);
// The item's thumbnail over the edition's "prize_notthumb".
void showThumbnail(AutoZoomImageView& picture, const PrizeModel& prize);
// The source line "<prefix><frig_way_info>" and its height: 20 when the record names a source,
// else empty with height 0 (a reused row keeps nothing of its last record).
double showSource(ui::Label& label, const PrizeModel& prize, const std::string& prefix);

// Views of the rows' interface files.
std::shared_ptr<AutoZoomImageView> thumbnail();
std::shared_ptr<ui::Label> titleLabel();
std::shared_ptr<ui::Label> sourceLabel();
std::shared_ptr<ui::Button> smallButton(const ui::Rect& frame, const ui::Color& titleColor);
// A line of text on a button that takes no taps, aligned to the left.
std::shared_ptr<ui::Button> statusButton(const ui::Color& titleColor);
// A thin line along the bottom of a row.
std::shared_ptr<ui::View> bottomLine();

// A new row of an interface file, a row high, with its thumbnail, title and source line in place;
// the caller adds the rest.
template <class Cell>
std::shared_ptr<Cell> newRow(const char* interfaceFile) {
  auto cell = std::make_shared<Cell>(ui::TableViewCellStyle::Default, interfaceFile);
  cell->setFrame(ui::Rect(0, 0, ui::Screen::mainBounds().width(), kRowHeight));
  cell->picSmall = thumbnail();
  cell->contentLabel = titleLabel();
  cell->sourceLabel = sourceLabel();
  for (ui::ViewRef v :
       std::initializer_list<ui::ViewRef>{cell->picSmall, cell->contentLabel, cell->sourceLabel, bottomLine()})
    cell->contentView().addSubview(v);
  return cell;
}

// A button tap of a row, reported with the row's class name and the current time.
void reportButton(const std::string& rowClass, const std::string& pageName, const std::string& label);

}  // namespace prize_row

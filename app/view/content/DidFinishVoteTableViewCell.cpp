/*
 * Shows one poll option's result as a text, a coloured bar and a percentage. reSetCellWith fills
 * in the texts and colours and stores the bar's width in colorLabelWidth; layoutSubviews then
 * places the labels from that width and the cell's current height. The label frames given by the
 * builder are just starting places, apart from the small point, which stays where it is.
 */
#include "view/content/DidFinishVoteTableViewCell.h"

#include "lib/DataCenter/models/content/VOVoteOptionsModel.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kResultBarHeight = 10;
constexpr double kResultScaleWidth = 60;

ui::Nib::Objects buildDidFinishVoteCell(ui::Responder*) {
  const double w = ui::Screen::mainBounds().width();
  auto cell = std::make_shared<DidFinishVoteTableViewCell>();
  cell->setReuseIdentifier(DidFinishVoteTableViewCell::kReuseIdentifier);
  cell->setFrame(ui::Rect(0, 0, w, 60));
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  auto& content = cell->contentView();
  cell->pointLabel = std::make_shared<ui::Label>(ui::Rect(17, 14, 5, 5));
  content.addSubview(cell->pointLabel);
  cell->itemLabel = std::make_shared<ui::Label>(ui::Rect(DidFinishVoteTableViewCell::kBarLeft, 5, w - 60, 24));
  cell->itemLabel->setFont(ui::Font::systemFont(18));
  cell->itemLabel->setTextColor(ui::Color::rgb255(51, 51, 51));
  cell->itemLabel->setNumberOfLines(0);
  content.addSubview(cell->itemLabel);
  cell->colorLabel =
      std::make_shared<ui::Label>(ui::Rect(DidFinishVoteTableViewCell::kBarLeft, 36, 0, kResultBarHeight));
  content.addSubview(cell->colorLabel);
  cell->scaleLabel = std::make_shared<ui::Label>(ui::Rect(w - 80, 30, kResultScaleWidth, 20));
  cell->scaleLabel->setFont(ui::Font::systemFont(14));
  cell->scaleLabel->setTextColor(ui::Color::rgb255(102, 102, 102));
  content.addSubview(cell->scaleLabel);
  return {cell};
}

}  // namespace

std::shared_ptr<DidFinishVoteTableViewCell> DidFinishVoteTableViewCell::loadFromNib() {
  return ui::Nib::loadFirst<DidFinishVoteTableViewCell>(kInterfaceFile);
}

// Clipping makes the rounded corners cut the background as well as the border.
void DidFinishVoteTableViewCell::makeCornerViewWith(ui::View& view, const ui::Color& color, double radius) {
  view.layer().cornerRadius = radius;
  view.setClipsToBounds(true);
  view.layer().borderWidth = 1;
  view.layer().borderColor = color;
}

void DidFinishVoteTableViewCell::reSetCellWith(const std::vector<std::shared_ptr<VOVoteOptionsModel>>& options,
                                               const std::vector<ui::Color>& colors, const ui::IndexPath& indexPath) {
  // A row outside the options, or a null option, leaves the cell with what it showed before.
  if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(options.size()) || !options[indexPath.row]) return;
  const VOVoteOptionsModel& option = *options[static_cast<size_t>(indexPath.row)];
  if (itemLabel) itemLabel->setText(option.option.value_or(""));
  if (scaleLabel) scaleLabel->setText(std::to_string(option._progress) + "%");
  // On a 375-point screen 40 per cent gives (375 - 117) * 40 / 100 = 103.2 points.
  colorLabelWidth = barWidth(ui::Screen::mainBounds().width(), option._progress);
  if (colorLabel && !colors.empty()) {
    // The palette repeats: with five colours row 6 takes colour 1. An empty palette is ruled out
    // above, as the remainder would divide by zero.
    const ui::Color& color = colors[static_cast<size_t>(indexPath.row) % colors.size()];
    colorLabel->setBackgroundColor(color);
    makeCornerViewWith(*colorLabel, color, 2.5);
  }
  // A radius of 2.5 turns the 5-point square into a circle.
  if (pointLabel) makeCornerViewWith(*pointLabel, ui::Color::rgb255(213, 213, 213), 2.5);
  setNeedsLayout();
}

void DidFinishVoteTableViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const ui::Rect b = bounds();
  // At a height of 60 the bar starts at 36 and the text gets 28 points. The max calls keep a very
  // low cell from producing negative values.
  const double barTop = std::max(0.0, b.height() - 24);
  if (itemLabel) itemLabel->setFrame(ui::Rect(kBarLeft, 5, b.width() - 60, std::max(0.0, barTop - 8)));
  if (colorLabel) colorLabel->setFrame(ui::Rect(kBarLeft, barTop, colorLabelWidth, kResultBarHeight));
  // The percentage follows the end of the bar: at 100 per cent on a 375-point screen it runs from
  // 296 to 356.
  if (scaleLabel) scaleLabel->setFrame(ui::Rect(kBarLeft + colorLabelWidth + 8, barTop - 5, kResultScaleWidth, 20));
}

TVAPP_INTERFACE_REGISTRATIONS(DidFinishVoteTableViewCell) {
  ui::Nib::registerBuilder(DidFinishVoteTableViewCell::kInterfaceFile, buildDidFinishVoteCell);
}

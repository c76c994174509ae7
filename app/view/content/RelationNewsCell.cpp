/*
 * Builds and sizes one row of a related-items list. The builder registered at the end creates the
 * mark and the title label in code, under the name loadFromNib asks for. updateCell then measures
 * the title and stores its height, and layoutSubviews applies that height to the label's frame, so
 * the text must be set before the layout pass that is to show it.
 */
#include "view/content/RelationNewsCell.h"

#include "lib/DataCenter/ContentModel.h"
#include "view/common/ViewTool.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kRelationPointSize = 6;
constexpr double kRelationTitleLeft = 25;

ui::Nib::Objects buildRelationNewsCell(ui::Responder*) {
  const double w = ui::Screen::mainBounds().width();
  auto cell = std::make_shared<RelationNewsCell>();
  cell->setFrame(ui::Rect(0, 0, w, 44));
  cell->pointLabel = std::make_shared<ui::Label>(ui::Rect(12, 17, kRelationPointSize, kRelationPointSize));
  cell->pointLabel->setBackgroundColor(ui::Color::rgb255(200, 200, 200));
  cell->contentView().addSubview(cell->pointLabel);
  // Starting at 25 and 35 narrower than the screen, the title ends 10 points before the right
  // edge.
  cell->titLabel =
      std::make_shared<ui::Label>(ui::Rect(kRelationTitleLeft, 10, w - RelationNewsCell::kTitleWidthCut, 24));
  cell->titLabel->setFont(ui::Font::boldSystemFont(18));
  cell->titLabel->setTextColor(ui::Color::rgb255(51, 51, 51));
  cell->titLabel->setNumberOfLines(0);
  cell->contentView().addSubview(cell->titLabel);
  return {cell};
}

}  // namespace

std::shared_ptr<RelationNewsCell> RelationNewsCell::loadFromNib() {
  return ui::Nib::loadFirst<RelationNewsCell>(kInterfaceFile);
}

void RelationNewsCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  if (!pointLabel) return;
  // Half the width turns the 6-point square into a circle of radius 3; clipping keeps the
  // background inside it.
  pointLabel->layer().cornerRadius = pointLabel->frame().width() / 2;
  pointLabel->setClipsToBounds(true);
}

void RelationNewsCell::updateCell(const std::shared_ptr<ContentModel>& item) {
  if (!item || !titLabel) return;
  const std::string title = item->title.value_or("");
  titleLableHeightConstraint = ViewTool::heightNSString(
      title, static_cast<float>(ui::Screen::mainBounds().width() - kTitleWidthCut), titLabel->font());
  titLabel->setText(title);
  setNeedsLayout();
}

void RelationNewsCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  if (titLabel)
    titLabel->setFrame(ui::Rect(kRelationTitleLeft, 10, bounds().width() - kTitleWidthCut, titleLableHeightConstraint));
}

TVAPP_INTERFACE_REGISTRATIONS(RelationNewsCell) {
  ui::Nib::registerBuilder(RelationNewsCell::kInterfaceFile, buildRelationNewsCell);
}

#include "view/common/TabView.h"

#include "platform/render/UiStyle.h"
#include "platform/render/ViewDrawers.h"

namespace {
// The selection line, drawn under the tab's subviews (the hairline label covers its lowest half
// point, as it covers what a view draws of its own).
void drawTab(const TabView& tab, render::DrawContext& context) {
  auto line = tab.drawnLine();
  if (!line) return;
  ui::Rect stroke(line->from.x, line->from.y - line->width / 2, line->to.x - line->from.x, line->width);
  context.canvas.fillRect(stroke, render::toColor(line->color));
}
}  // namespace

TabView::TabView() {
  // Screen pictures draw tabs with their line from the first tab made on.
  static const bool registered = [] {
    render::ViewDrawers::shared().add<TabView>(drawTab);
    return true;
  }();
  (void)registered;
}

std::shared_ptr<TabView> TabView::initWithFrame(const ui::Rect& frame) {
  auto tab = std::make_shared<TabView>();
  tab->setFrame(frame);
  tab->setBackgroundColor(ui::Color::clear());
  tab->lineLable_ = std::make_shared<ui::Label>();
  tab->lineLable_->setFrame(ui::Rect(0, frame.height() - 0.5, frame.width(), 0.5));
  tab->lineLable_->setBackgroundColor(ui::Color::rgb255(230, 230, 230));
  tab->lineLable_->setOpaque(true);
  tab->addSubview(tab->lineLable_);
  return tab;
}

void TabView::setSelected(bool selected) {
  selected_ = selected;
  setNeedsDisplay();
}

std::optional<TabView::Line> TabView::drawnLine() const {
  if (!selected_) return std::nullopt;
  double w = frame().width(), h = frame().height();
  return Line{{0, h - 0.5}, {w, h - 0.5}, 2, indicatorColor_};
}

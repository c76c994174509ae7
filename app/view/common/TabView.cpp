/*
 * Keeps a tab's selection line in step with its state. A change of selection or colour, and each
 * layout pass, goes through placeIndicator, which asks drawnLine for the line's geometry and
 * either hides the indicator view or gives it that frame and colour.
 */
#include "view/common/TabView.h"

std::shared_ptr<TabView> TabView::initWithFrame(const ui::Rect& frame) {
  auto tab = std::make_shared<TabView>();
  tab->setFrame(frame);
  tab->setBackgroundColor(ui::Color::clear());
  tab->lineLable_ = std::make_shared<ui::Label>();
  tab->lineLable_->setFrame(ui::Rect(0, frame.height() - 0.5, frame.width(), 0.5));
  tab->lineLable_->setBackgroundColor(ui::Color::rgb255(230, 230, 230));
  tab->lineLable_->setOpaque(true);
  tab->addSubview(tab->lineLable_);
  tab->indicator_ = std::make_shared<ui::View>();
  tab->insertSubview(tab->indicator_, 0);
  tab->placeIndicator();
  return tab;
}

TabView::TabView() = default;

void TabView::setSelected(bool selected) {
  selected_ = selected;
  placeIndicator();
  setNeedsDisplay();
}

void TabView::setIndicatorColor(const ui::Color& color) {
  indicatorColor_ = color;
  placeIndicator();
}

void TabView::layoutSubviews() { placeIndicator(); }

void TabView::placeIndicator() {
  // A tab made with the constructor alone has no indicator view, so there is nothing to place.
  if (!indicator_) return;
  auto line = drawnLine();
  indicator_->setHidden(!line);
  if (!line) return;
  // The line's points mark its middle, hence the shift by half its width. In a tab 40 high the
  // middle is at 39.5, so the view runs from 38.5 to 40.5.
  indicator_->setFrame(ui::Rect(line->from.x, line->from.y - line->width / 2, line->to.x - line->from.x, line->width));
  indicator_->setBackgroundColor(line->color);
}

std::optional<TabView::Line> TabView::drawnLine() const {
  if (!selected_) return std::nullopt;
  double w = frame().width(), h = frame().height();
  return Line{{0, h - 0.5}, {w, h - 0.5}, 2, indicatorColor_};
}

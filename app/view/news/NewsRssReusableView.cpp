/*
 * Builds a 40-point, full-width section header in code and registers that builder under the view's
 * interface name. The builder fills the public part pointers, and the update method then restyles
 * the header for its section, checking each part because a header made another way has none.
 */
#include "view/news/NewsRssReusableView.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

ui::Nib::Objects buildNewsRssReusableView(ui::Responder*) {
  const double w = ui::Screen::mainBounds().width();
  auto view = std::make_shared<NewsRssReusableView>();
  view->setFrame(ui::Rect(0, 0, w, 40));
  view->titleLabel = std::make_shared<ui::Label>(ui::Rect(15, 0, w - 30, 40));
  // The bottom line starts at 39.5, so its half point ends exactly at the header's height of 40.
  view->topLine = std::make_shared<ui::Label>(ui::Rect(0, 0, w, 0.5));
  view->bottomLine = std::make_shared<ui::Label>(ui::Rect(0, 39.5, w, 0.5));
  for (auto* line : {&view->topLine, &view->bottomLine}) (*line)->setBackgroundColor(ui::Color::rgb255(231, 231, 231));
  view->addSubview(view->titleLabel);
  view->addSubview(view->topLine);
  view->addSubview(view->bottomLine);
  return {view};
}

}  // namespace

void NewsRssReusableView::updateReusableView(const ui::AttributedString& text, bool isHiddenBack) {
  if (titleLabel) titleLabel->setAttributedText(text);
  // Background and lines are set on both paths, so a reused header keeps nothing of its last
  // section.
  setBackgroundColor(isHiddenBack ? ui::Color::clear() : ui::Color::white());
  if (topLine) topLine->setHidden(isHiddenBack);
  if (bottomLine) bottomLine->setHidden(isHiddenBack);
}

TVAPP_INTERFACE_REGISTRATIONS(NewsRssReusableView) {
  ui::Nib::registerBuilder(NewsRssReusableView::kInterfaceFile, buildNewsRssReusableView);
}

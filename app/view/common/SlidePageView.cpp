/*
 * Shows a page position as three labels placed side by side. setNumber() creates them and returns
 * to the first page; setPage() afterwards changes only the first label.
 */
#include "view/common/SlidePageView.h"

#include "view/common/ViewGeometry.h"

std::shared_ptr<SlidePageView> SlidePageView::initWithFrame(const ui::Rect& frame) {
  auto view = std::make_shared<SlidePageView>();
  view->setFrame(frame);
  view->setClipsToBounds(false);
  return view;
}

void SlidePageView::setNumber(int64_t number) {
  // Earlier labels are taken out first, so a repeated call doesn't stack a second set on top.
  for (auto* label : {&current_, &separator_, &total_})
    if (*label) (*label)->removeFromSuperview();
  number_ = number;
  index_ = 0;
  current_ = std::make_shared<ui::Label>();
  current_->setFrame(ui::Rect(0, 0, 20, 35));
  current_->setText("1");
  current_->setTextColor(ui::Color::rgb255(255, 52, 48));
  current_->setTextAlignment(ui::TextAlignment::Right);
  current_->setFont(ui::Font::systemFont(18));
  addSubview(current_);
  separator_ = std::make_shared<ui::Label>();
  // Each label is placed from its left neighbour with a 2 pt overlap: the first ends at 20, so the
  // slash starts at 18 and the total at 26.
  separator_->setFrame(ui::Rect(right(*current_) - 2, top(*current_) + 2, 10, 35));
  separator_->setText("/");
  separator_->setTextColor(ui::Color::white());
  separator_->setTextAlignment(ui::TextAlignment::Center);
  separator_->setFont(ui::Font::boldSystemFont(10));
  addSubview(separator_);
  total_ = std::make_shared<ui::Label>();
  total_->setFrame(ui::Rect(right(*separator_) - 2, top(*separator_) - 0.5, 20, 35));
  total_->setText(std::to_string(number));
  total_->setTextColor(ui::Color::white());
  total_->setTextAlignment(ui::TextAlignment::Left);
  total_->setFont(ui::Font::systemFont(12));
  addSubview(total_);
}

void SlidePageView::setPage(int64_t page) {
  index_ = page;
  // The stored index counts from 0 and the text from 1.
  if (current_) current_->setText(std::to_string(page + 1));
}

/*
 * Builds one history row in code and turns a touch on its delete button into a call to the
 * delegate with the row's number. That number is a copy set by updateCell, so it is right only
 * until the list changes; the owner has to reload the table after each delete.
 */
#include "view/news/SearchHistoryCell.h"

#include "platform/ui/Image.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

// The interface file: a clock mark, the keyword and the delete control at the right.
ui::Nib::Objects buildSearchHistoryCell(ui::Responder*) {
  const double w = ui::Screen::mainBounds().width();
  const double h = SearchHistoryCell::kRowHeight;
  auto cell = std::make_shared<SearchHistoryCell>();
  cell->setFrame(ui::Rect(0, 0, w, h));
  auto& content = cell->contentView();
  content.setFrame(cell->bounds());
  auto mark = std::make_shared<ui::ImageView>(ui::Rect(15, 14, 16, 16));
  mark->setImage(ui::Image::named("search_history"));
  // The text ends at 40 + w - 100 = w - 60, ten points before the delete button.
  cell->titLabel = std::make_shared<ui::Label>(ui::Rect(40, 0, w - 100, h));
  cell->titLabel->setFont(ui::Font::systemFont(15));
  cell->titLabel->setTextColor(ui::Color::rgb255(66, 66, 66));
  cell->deleteBtn = std::make_shared<ui::Button>(ui::Rect(w - 50, 0, 44, h));
  cell->deleteBtn->setImage(ui::Image::named("search_history_delete"), ui::ControlStateNormal);
  // The cell owns the button and is also its target, so it is passed as a plain pointer, not a
  // shared one.
  cell->deleteBtn->addTarget(cell.get(), &SearchHistoryCell::deleteSearchHistory, ui::ControlEventTouchUpInside);
  auto line = std::make_shared<ui::View>(ui::Rect(15, h - 0.5, w - 15, 0.5));
  line->setBackgroundColor(ui::Color::rgb255(231, 231, 231));
  content.addSubview(mark);
  content.addSubview(cell->titLabel);
  content.addSubview(cell->deleteBtn);
  content.addSubview(line);
  return {cell};
}

}  // namespace

void SearchHistoryCell::updateCell(const std::string& keyword, int32_t index) {
  index_ = index;
  if (titLabel) titLabel->setText(keyword);
}

void SearchHistoryCell::deleteSearchHistory(ui::Control*) {
  // Without a delegate the touch does nothing. The row isn't checked here; the receiver compares
  // it with its own list.
  if (auto* listener = delegate()) listener->onDidTouchDelete(index_);
}

TVAPP_INTERFACE_REGISTRATIONS(SearchHistoryCell) {
  ui::Nib::registerBuilder(SearchHistoryCell::kInterfaceFile, buildSearchHistoryCell);
}

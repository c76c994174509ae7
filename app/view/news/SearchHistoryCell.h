#pragma once

#include "view/news/SearchHistoryCellDelegate.h"

#include "platform/ui/Button.h"
#include "platform/ui/DelegateRef.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <memory>
#include <string>

// One keyword of the search history, with a control that deletes it.
class SearchHistoryCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "SearchHistoryCell";
  static constexpr double kRowHeight = 44;

  std::shared_ptr<ui::Label> titLabel;
  std::shared_ptr<ui::Button> deleteBtn;

  // Shows the keyword and remembers the row it stands in.
  void updateCell(const std::string& keyword, int32_t index);
  int32_t index() const { return index_; }
  SearchHistoryCellDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(SearchHistoryCellDelegate* value) { delegate_.set(value); }
  // The delete control's action.
  void deleteSearchHistory(ui::Control* sender);

 private:
  int32_t index_ = 0;
  ui::DelegateRef<SearchHistoryCellDelegate> delegate_;
};

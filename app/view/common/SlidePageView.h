#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>

// The banner's page number: the current page in red over "/" and the total.
class SlidePageView : public ui::View {
 public:
  static std::shared_ptr<SlidePageView> initWithFrame(const ui::Rect& frame);

  void setNumber(int64_t number);
  void setPage(int64_t page);
  int64_t index() const { return index_; }
  int64_t number() const { return number_; }

 private:
  std::shared_ptr<ui::Label> current_, separator_, total_;
  int64_t number_ = 0, index_ = 0;
};

#pragma once

#include "view/common/StandInController.h"
#include "view/news/SearchDelegate.h"

#include "platform/ui/DelegateRef.h"

#include <cstdint>
#include <string>

// The content matching a set of keywords, in a chosen order: the related tab of the item pages.
// Order, keywords and delegate are set before the view loads and fixed from then on.
class SearchRelatonController : public StandInController {
 public:
  static constexpr const char* kInterfaceFile = "SearchRelatonController";

  SearchRelatonController();
  ~SearchRelatonController() override;

  int32_t order() const { return order_; }
  void setOrder(int32_t value);
  const std::string& keywords() const { return keywords_; }
  void setKeywords(const std::string& value);
  SearchDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(SearchDelegate* value) { delegate_.set(value); }

 private:
  int32_t order_ = 0;
  std::string keywords_;
  ui::DelegateRef<SearchDelegate> delegate_;
};

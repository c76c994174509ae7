#pragma once

#include <string>

// Told which keyword the reader chose in the search overlay (a history row or a hot keyword).
class SearchHistoryViewDelegate {
 public:
  virtual ~SearchHistoryViewDelegate() = default;
  virtual void searchKey(const std::string& keyword) = 0;
};

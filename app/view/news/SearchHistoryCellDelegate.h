#pragma once

#include <cstdint>

// Told which history row's delete control was touched.
class SearchHistoryCellDelegate {
 public:
  virtual ~SearchHistoryCellDelegate() = default;
  virtual void onDidTouchDelete(int32_t row) = 0;
};

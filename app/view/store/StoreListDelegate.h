#pragma once

#include <string>

// What a store list tells its owner (the store centre): the tapped item's id with the list's
// exchange flag, and every vertical scroll movement of its table.
class StoreListDelegate {
 public:
  virtual ~StoreListDelegate() = default;
  virtual void onDidTouchCellItem(const std::string& faId, bool isCanExchange) {}
  virtual void didScroll(double contentOffsetY) {}
};

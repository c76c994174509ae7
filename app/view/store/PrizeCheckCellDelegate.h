#pragma once

#include <memory>

class PrizeModel;

// Told by a won-item row that the user wants to claim its prize.
class PrizeCheckCellDelegate {
 public:
  virtual ~PrizeCheckCellDelegate() = default;
  virtual void onDidTouchReceive(const std::shared_ptr<PrizeModel>& prize) {}
};

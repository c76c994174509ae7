#pragma once

#include <memory>
#include <string>

class PrizeModel;

// What a prize list hands its centre: a tapped row's item id, and a won item to claim.
class PrizeListDelegate {
 public:
  virtual ~PrizeListDelegate() = default;
  virtual void onDidTouchCellItem(const std::string& faId) {}
  virtual void onDidTouchReceive(const std::shared_ptr<PrizeModel>& prize) {}
};

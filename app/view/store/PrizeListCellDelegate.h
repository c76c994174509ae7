#pragma once

#include <string>

// Told by an exchange-record row that the user wants a new code for the record.
class PrizeListCellDelegate {
 public:
  virtual ~PrizeListCellDelegate() = default;
  virtual void onDidTouchRefrshCode(const std::string& freId) {}
};

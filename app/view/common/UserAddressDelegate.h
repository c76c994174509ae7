#pragma once

#include <memory>

class AddressModel;

// Told which address the user chose in the address list.
class UserAddressDelegate {
 public:
  virtual ~UserAddressDelegate() = default;
  virtual void onDidTouchCellItem(const std::shared_ptr<AddressModel>& address) {}
};

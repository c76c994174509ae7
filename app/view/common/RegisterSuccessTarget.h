#pragma once

#include <functional>

// What an opener hands the registration screen ("RegController"), opened by interface-file name:
// the completion run once the server has accepted a registration.
class RegisterSuccessTarget {
 public:
  virtual ~RegisterSuccessTarget() = default;
  virtual void setRegisterSuccessBlock(std::function<void()> block) = 0;
};

#pragma once

#include <string>

// The room screen behind the code entry: told the accepted code, or that the entry was cancelled.
class GameInputCodeDelegate {
 public:
  virtual ~GameInputCodeDelegate() = default;
  virtual void onCheckCodeSuccess(const std::string& code) = 0;
  virtual void onCancelCheck() = 0;
};

#pragma once

// Told when the user has confirmed the prize notice page.
class PrizeWarningDelegate {
 public:
  virtual ~PrizeWarningDelegate() = default;
  virtual void onDidHide() {}
};

#pragma once

// The host of a draw's result alert: told which button was tapped, before the alert closes.
class GameResultAlertDelegate {
 public:
  virtual ~GameResultAlertDelegate() = default;
  virtual void onDidTouchSubmit() {}
  virtual void onDidTouchCancel() {}
};

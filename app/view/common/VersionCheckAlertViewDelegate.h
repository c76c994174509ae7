#pragma once

// What the update alert tells its owner. Both callbacks are optional: the defaults do nothing.
class VersionCheckAlertViewDelegate {
 public:
  virtual ~VersionCheckAlertViewDelegate() = default;
  virtual void onDidTouchSubmit() {}
  virtual void onDidTouchCancel() {}
};

#pragma once

// Told which button of a confirm dialog the user chose. A delegate that does not override a
// message does not answer it, and is not sent it.
class AlertModalViewDelegate {
 public:
  virtual ~AlertModalViewDelegate() = default;
  virtual void onDidTouchSubmit() {}
  virtual void onDidTouchCancel() {}
};

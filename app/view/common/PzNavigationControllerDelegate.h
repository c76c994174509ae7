#pragma once

// Told when the user commits a pan-back. A delegate that does not override it is not sent it.
class PzNavigationControllerDelegate {
 public:
  virtual ~PzNavigationControllerDelegate() = default;
  virtual void onDidPanBack() {}
};

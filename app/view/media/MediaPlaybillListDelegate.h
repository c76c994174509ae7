#pragma once

#include <memory>

class BillcontentModel;

// Told by a television day list what a tapped programme asks for. A delegate that does not
// override a message does not answer it, and is not sent it.
class MediaPlaybillListDelegate {
 public:
  virtual ~MediaPlaybillListDelegate() = default;
  // The programme has ended: replay it.
  virtual void onDidTouchPlaybill(const std::shared_ptr<BillcontentModel>& programme) {}
  // The programme is running: go to the live stream.
  virtual void onDidTouchPlayLive(const std::shared_ptr<BillcontentModel>& programme) {}
};

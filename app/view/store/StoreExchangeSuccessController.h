#pragma once

#include "platform/ui/Button.h"
#include "view/common/BaseViewController.h"

#include <memory>

// The page after a good exchange: back to the order form, or on to the user's prizes.
class StoreExchangeSuccessController : public BaseViewController {
 public:
  static constexpr const char* kInterfaceFile = "StoreExchangeSuccessController";

  StoreExchangeSuccessController() : BaseViewController(kInterfaceFile) {}

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void countinue();
  void myPrize();

  std::shared_ptr<ui::Button> continueBtn, myPrizeBtn;
};

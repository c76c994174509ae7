#pragma once

#include "platform/foundation/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"
#include "view/common/BaseViewController.h"
#include "view/common/UserAddressDelegate.h"

#include <cstdint>
#include <memory>
#include <string>

class AddressModel;
class PrizeModel;
class ResponseModel;

// The claim form of one won item "领取奖品": a phone number for a prize collected at a pick-up
// point, or a delivery address (the user's default, or one chosen in the address list); a good
// claim tells every prize list to reload and goes back to the centre.
class PrizeReceiveController : public BaseViewController, public UserAddressDelegate {
 public:
  static constexpr const char* kInterfaceFile = "PrizeReceiveController";
  static constexpr const char* kAction = "award/itemget";

  PrizeReceiveController() : BaseViewController(kInterfaceFile) {}
  ~PrizeReceiveController() override;

  const std::shared_ptr<PrizeModel>& prizeModel() const { return prizeModel_; }
  void setPrizeModel(const std::shared_ptr<PrizeModel>& value) { prizeModel_ = value; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void address();
  void submit();
  void onDidTouchCellItem(const std::shared_ptr<AddressModel>& address) override;

  void setup();
  void setupData();
  void loadDefultAdress();

  // The parameters of the claim as the form stands.
  Json claimParameters() const;

  // 1: pick-up (phone number), 0: delivery (address).
  int32_t storeTransType() const { return storeTransType_; }
  const std::shared_ptr<AddressModel>& addressModel() const { return addressModel_; }

  // Outlets.
  std::shared_ptr<ui::Label> titLabel, addressLabel;
  std::shared_ptr<ui::Button> wayTypeBtn, endTimeBtn, submitBtn, addressBtn;
  std::shared_ptr<ui::TextField> phoneField;
  std::shared_ptr<ui::View> operView, phoneView, addressView;

 private:
  void showAddress(const std::shared_ptr<AddressModel>& address);
  void showClaimReply(const ResponseModel& reply);

  int32_t storeTransType_ = 0;
  std::shared_ptr<AddressModel> addressModel_;
  std::shared_ptr<PrizeModel> prizeModel_;
};

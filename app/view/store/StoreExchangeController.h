#pragma once

#include "platform/foundation/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"
#include "view/common/BaseViewController.h"
#include "view/common/UserAddressDelegate.h"
#include "view/store/StoreSubmitModalView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class AddressModel;
class ResponseModel;
class StoreModel;

// The order form of one store item: quantity, then a phone number (pick-up) or a delivery address,
// a confirmation overlay and the exchange request; a good exchange opens the success page and has
// the user record, balance included, read again.
class StoreExchangeController : public BaseViewController,
                                public UserAddressDelegate,
                                public StoreSubmitModalViewDelegate,
                                public ui::TextFieldDelegate {
 public:
  static constexpr const char* kInterfaceFile = "StoreExchangeController";
  static constexpr const char* kAction = "award/exchange";
  static constexpr int64_t kNumFieldTag = 201;
  // A typed quantity counts once the user has stopped typing this long.
  static constexpr double kCountDelay = 0.3;

  StoreExchangeController() : BaseViewController(kInterfaceFile) {}
  ~StoreExchangeController() override;

  const std::shared_ptr<StoreModel>& store() const { return store_; }
  void setStore(const std::shared_ptr<StoreModel>& value) { store_ = value; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void add();
  void reduce();
  void address();
  void submit();
  bool textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                              const std::string& replacement) override;
  void onDidTouchCellItem(const std::shared_ptr<AddressModel>& address) override;
  void onDidTouchSubmit() override;
  void onDidTouchCancel() override {}

  void setup();
  void setupData();
  void loadDefultAdress();
  void setTotalText(const std::string& total);
  void countNum();
  void updateGold();

  // The total of a quantity at the item's price, in 64 bits as prices past 32 bits are sold; none
  // when the quantity leaves the 32-bit range the request carries or the product leaves 64 bits.
  std::optional<int64_t> totalFor(int64_t quantity) const;
  // Whether the signed-in user's balance covers the total; true when no balance is on record (the
  // server judges then).
  bool canAfford(int64_t total) const;
  // The parameters of the exchange request as the form stands.
  Json exchangeParameters() const;

  int32_t storeTransType() const { return storeTransType_; }
  const std::shared_ptr<AddressModel>& addressModel() const { return addressModel_; }
  int64_t total() const { return total_; }
  int32_t num() const { return num_; }

  // Outlets.
  std::shared_ptr<ui::Label> titLabel, unitLabel, totalLabel, addressLabel;
  std::shared_ptr<ui::Button> wayTypeBtn, endTimeBtn, reduceBut, addBut, addressBtn, submitBtn;
  std::shared_ptr<ui::TextField> phoneField, numField;
  std::shared_ptr<ui::View> operView, phoneView, addressView, formView;
  double addressLableHeightConstraint = 25, openViewHeightConstraint = 50;

  // Frames from the constraints.
  void layoutForm();

 private:
  void showAddress(const std::shared_ptr<AddressModel>& address);
  void showQuantity();
  void showExchangeReply(const ResponseModel& reply);

  int32_t storeTransType_ = 0;
  std::shared_ptr<AddressModel> addressModel_;
  int64_t total_ = 0;
  int32_t num_ = 1;
  std::string actionInfo_;
  std::shared_ptr<StoreModel> store_;
  bool countPending_ = false;
};

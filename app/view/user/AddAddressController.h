#pragma once

#include "platform/foundation/Json.h"
#include "platform/ui/TextInput.h"
#include "view/common/BaseViewController.h"
#include "view/user/RwAreaPickerView.h"

#include <memory>
#include <string>

namespace ui {
class Button;
}

// The form that adds a delivery address: receiver, mobile, post code, the region from the region
// picker and the street address. A saved address is announced with addressChangeNotification.
class AddAddressController : public BaseViewController, public RwAreaPickerDelegate, public ui::TextFieldDelegate {
 public:
  static constexpr const char* kInterfaceFile = "AddAddressController";
  static constexpr const char* kTitle = "添加收货地址";
  // The usage record of a save: its page name and its label alike.
  static constexpr const char* kSaveAction = "保存地址";
  static constexpr const char* kAddressChangeNotification = "addressChangeNotification";

  AddAddressController() : BaseViewController(kInterfaceFile) {}

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void setupNav();
  void touchAreaField(ui::Control* sender);
  void didTouchFinishBtn();
  void textFieldDidBeginEditing(ui::TextField& field) override;
  void pickerDidChaneStatus(RwAreaPickerView& picker, const std::string& province, const std::string& city,
                            const std::string& area, const Json& districtid) override;
  void pickerDidClose(RwAreaPickerView&) override {}

  const std::shared_ptr<RwAreaPickerView>& locatePicker() const { return locatePicker_; }
  const Json& districtid() const { return districtid_; }
  // The id as the request carries it: the text of a digit text, the decimal text of a number.
  std::string districtidText() const;

  std::weak_ptr<ui::TextField> nameField, mobileField, postField, areaField, addressField;
  // Lies over the disabled region field, shows its text and opens the picker.
  std::shared_ptr<ui::Button> areaButton;

 private:
  void saved();
  void showAreaText();

  std::shared_ptr<RwAreaPickerView> locatePicker_;
  Json districtid_;
  std::shared_ptr<ui::Button> finishBtn_;
};

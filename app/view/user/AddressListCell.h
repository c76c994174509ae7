#pragma once

#include "platform/ui/DelegateRef.h"
#include "platform/ui/TableView.h"

#include <memory>

class AddressModel;
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// Told that the user made a cell's address the default one.
class AddressListCellDelegate {
 public:
  virtual ~AddressListCellDelegate() = default;
  virtual void setDefaultAddress(const std::shared_ptr<AddressModel>& address) {}
};

// One row of the address list: receiver and mobile, the street address, the default mark and the
// button that makes the address the default.
class AddressListCell : public ui::TableViewCell {
 public:
  static constexpr const char* kInterfaceFile = "AddressListCell";
  static constexpr const char* kReuseIdentifier = "AddressListCellIdentifier";
  static constexpr const char* kSelectImage = "uc_address_select";
  static constexpr const char* kNormalImage = "uc_address_normal";

  void updateCell(const std::shared_ptr<AddressModel>& model);
  void didTouchDefaultAddressBtn(ui::Button* sender);

  AddressListCellDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(AddressListCellDelegate* value) { delegate_.set(value); }
  const std::shared_ptr<AddressModel>& model() const { return model_; }

  std::shared_ptr<ui::Label> nameLabel, addressLabel;
  std::shared_ptr<ui::Button> defaultAddressBtn;
  std::shared_ptr<ui::ImageView> defaulImgView;

  void awakeFromNib() override;
  // A drag that starts on a row belongs to the list (its scrolling and its swipe-to-delete), not to
  // a pan of a view above it, such as the navigation's pan-back, which would take every drag first.
  bool gestureRecognizerShouldBegin(const ui::GestureRecognizer& recognizer) const override;

 private:
  void showDefault(bool isDefault);

  std::shared_ptr<AddressModel> model_;
  ui::DelegateRef<AddressListCellDelegate> delegate_;
};

/*
 * Builds and drives one row of the address list. The builder lays out the views, awakeFromNib
 * wires the button, and updateCell fills the row from a model that it keeps in model_. A tap on
 * the button is passed to the delegate together with that model; the cell sends no request itself
 * and leaves the model as it is, changing only its own look through showDefault. Without a model
 * the button does nothing.
 */
#include "view/user/AddressListCell.h"

#include "lib/DataCenter/models/user/AddressModel.h"
#include "service/StatisticsService.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kCellHeight = 110;
constexpr const char* kDefaultTitle = "设为默认收货地址";

// The interface file: name and mobile on top, the street address below, the default button with
// its caption at the bottom left and the default mark at the top right.
ui::Nib::Objects buildAddressListCell(ui::Responder*) {
  const double w = ui::Screen::mainBounds().width();
  auto cell = std::make_shared<AddressListCell>();
  cell->setReuseIdentifier(AddressListCell::kReuseIdentifier);
  cell->setFrame(ui::Rect(0, 0, w, kCellHeight));
  auto& content = cell->contentView();
  content.setFrame(cell->bounds());
  // The name stops short of the default mark: on a screen 320 wide it ends at 15 + 240 = 255, and
  // the mark starts at 320 - 51 = 269.
  cell->nameLabel = std::make_shared<ui::Label>(ui::Rect(15, 12, w - 80, 22));
  cell->nameLabel->setFont(ui::Font::systemFont(16));
  cell->nameLabel->setTextColor(ui::Color::rgb255(51, 51, 51));
  cell->addressLabel = std::make_shared<ui::Label>(ui::Rect(15, 38, w - 30, 36));
  cell->addressLabel->setFont(ui::Font::systemFont(14));
  cell->addressLabel->setTextColor(ui::Color::rgb255(102, 102, 102));
  cell->addressLabel->setNumberOfLines(2);
  cell->defaultAddressBtn = std::make_shared<ui::Button>(ui::Rect(10, 76, 180, 30));
  cell->defaultAddressBtn->setTitle(std::string(kDefaultTitle), ui::ControlStateNormal);
  cell->defaultAddressBtn->titleLabel().setFont(ui::Font::systemFont(13));
  cell->defaultAddressBtn->setTitleColor(ui::Color::rgb255(102, 102, 102), ui::ControlStateNormal);
  cell->defaultAddressBtn->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
  cell->defaulImgView = std::make_shared<ui::ImageView>(ui::Rect(w - 51, 14, 36, 18));
  cell->defaulImgView->setImage(ui::Image::named("uc_address_default"));
  auto line = std::make_shared<ui::View>(ui::Rect(0, kCellHeight - 8, w, 8));
  line->setBackgroundColor(ui::Color::rgb255(240, 240, 240));
  content.addSubview(cell->nameLabel);
  content.addSubview(cell->addressLabel);
  content.addSubview(cell->defaultAddressBtn);
  content.addSubview(cell->defaulImgView);
  content.addSubview(line);
  return {cell};
}

}  // namespace

void AddressListCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  if (defaultAddressBtn) {
    // Removing the target first keeps one registration however often the cell is awakened.
    defaultAddressBtn->removeTarget(this, ui::ControlEventTouchUpInside);
    defaultAddressBtn->addTarget(this, &AddressListCell::didTouchDefaultAddressBtn, ui::ControlEventTouchUpInside);
  }
}

bool AddressListCell::gestureRecognizerShouldBegin(const ui::GestureRecognizer& recognizer) const {
  // Only pans compete with the list's scrolling, so every other recognizer may begin.
  if (!dynamic_cast<const ui::PanGestureRecognizer*>(&recognizer)) return true;
  // Pans of this row or of the list that holds it may begin; those of views above the list may not.
  for (const ui::View* v = this; v; v = v->superview()) {
    // This test has to come before the table test: the list's own pan is attached to the table
    // view itself and would be refused if the order were swapped.
    if (v == recognizer.view()) return true;
    if (dynamic_cast<const ui::TableView*>(v)) return false;
  }
  // Reached when no table view holds the cell, so there is no list whose drags need protecting.
  return true;
}

void AddressListCell::updateCell(const std::shared_ptr<AddressModel>& model) {
  // Stored before the null test, so a null model also disarms the button, while the texts already
  // drawn stay.
  model_ = model;
  if (!model) return;
  if (nameLabel) nameLabel->setText(model->name.value_or("") + "  " + model->mobile.value_or(""));
  if (addressLabel) addressLabel->setText(model->address.value_or(""));
  // Lets a script reach one row's button among buttons of the same text ("#defaultAddress-501").
  if (defaultAddressBtn) defaultAddressBtn->setAccessibilityIdentifier("defaultAddress-" + model->id.value_or(""));
  showDefault(model->is_default);
}

void AddressListCell::showDefault(bool isDefault) {
  if (defaulImgView) defaulImgView->setHidden(!isDefault);
  if (defaultAddressBtn)
    defaultAddressBtn->setImage(ui::Image::named(isDefault ? kSelectImage : kNormalImage), ui::ControlStateNormal);
}

void AddressListCell::didTouchDefaultAddressBtn(ui::Button*) {
  // A tap on the address that is already the default ends here, with neither a delegate call nor a
  // statistics record.
  if (!model_ || model_->is_default) return;
  // The mark shows at once; the list redraws every mark from the server's answer.
  showDefault(true);
  if (auto* d = delegate()) d->setDefaultAddress(model_);
  // Recorded for each tap that passes the guard above, whether or not a delegate is set.
  StatisticsService::sharedInstance().actionBtnClick("AddressListCell", kDefaultTitle,
                                                     static_cast<int64_t>(foundation::now()), Json(kDefaultTitle));
}

TVAPP_INTERFACE_REGISTRATIONS(AddressListCell) {
  ui::Nib::registerBuilder(AddressListCell::kInterfaceFile, buildAddressListCell);
}

/*
 * Shows the form for a new delivery address and sends it to the user service. The text fields are
 * held weakly and read back on save, while the region comes from a picker that fills a disabled
 * field with the names and keeps the district id beside it for the request. Saving checks that
 * each field has text, shows a HUD and sends; an accepted reply posts the change notification, and
 * the screen then goes back and records the action. The picker and the keyboard take turns:
 * opening one closes the other.
 */
#include "view/user/AddAddressController.h"

#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "service/StatisticsService.h"
#include "view/common/AlertTool.h"
#include "view/common/ScreenRegistration.h"
#include "view/user/AccountFormViews.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Nib.h"
#include "view/common/PageRefusal.h"

namespace {

ui::Nib::Objects buildAddAddressForm(ui::Responder* owner) {
  auto root = accountform::root();
  const double width = root->bounds().width();
  const double y = accountform::kFormTop, h = accountform::kRowHeight;
  std::shared_ptr<ui::TextField> name, mobile, post, area, street;
  root->addSubview(accountform::row(y, width, "收货人", "收货人姓名", name));
  root->addSubview(accountform::row(y + h, width, "联系电话", "联系人电话", mobile));
  root->addSubview(accountform::row(y + 2 * h, width, "邮政编码", "邮政编码", post));
  auto areaRow = accountform::row(y + 3 * h, width, "所在地区", "选择省、市、区", area);
  root->addSubview(areaRow);
  root->addSubview(accountform::row(y + 4 * h, width, "详细地址", "街道、门牌号", street));
  for (int i = 1; i < 5; ++i) root->addSubview(accountform::line(y + i * h, 20, width));
  // The region field takes no typing: a button over it shows its text and opens the picker.
  auto button = std::make_shared<ui::Button>(area->frame());
  button->setBackgroundColor(ui::Color::white());
  button->titleLabel().setFont(ui::Font::systemFont(15));
  button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
  // Added after the field and with the same frame, so it covers it completely; the white
  // background hides the text beneath.
  areaRow->addSubview(button);
  mobile->setKeyboardType(5);
  post->setKeyboardType(4);
  if (auto* form = dynamic_cast<AddAddressController*>(owner)) {
    form->nameField = name;
    form->mobileField = mobile;
    form->postField = post;
    form->areaField = area;
    form->addressField = street;
    form->areaButton = button;
  }
  return {root};
}

}  // namespace

// The button copies the field's text, so this has to run after each change of it. An empty field
// shows its placeholder in light grey, as a text field would.
void AddAddressController::showAreaText() {
  auto field = areaField.lock();
  if (!areaButton || !field) return;
  const bool empty = field->text().empty();
  areaButton->setTitle(empty ? field->placeholder() : field->text(), ui::ControlStateNormal);
  areaButton->setTitleColor(empty ? ui::Color::rgb255(199, 199, 205) : ui::Color::rgb255(51, 51, 51),
                            ui::ControlStateNormal);
}

void AddAddressController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  addCloseKeyBoardGes();
  // Has to follow the line above, since it only reaches recognisers that the view already has.
  accountform::keepFieldTaps(*view());
  setTitle(kTitle);
  // Points to this object's delegate part but shares ownership with the whole screen, so no second
  // owner is created.
  auto delegateRef = std::shared_ptr<ui::TextFieldDelegate>(shared_from_this(), this);
  for (auto* field : {&nameField, &mobileField, &postField, &areaField, &addressField})
    if (auto f = field->lock()) f->setDelegate(delegateRef);
  if (auto area = areaField.lock()) area->setEnabled(false);
  if (areaButton) areaButton->addTarget(this, &AddAddressController::touchAreaField, ui::ControlEventTouchUpInside);
  showAreaText();
  setupNav();
  if (auto name = nameField.lock()) name->becomeFirstResponder();
}

void AddAddressController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  setNagWhite();
}

void AddAddressController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  resetNag();
}

void AddAddressController::setupNav() {
  finishBtn_ = std::make_shared<ui::Button>(ui::Rect(0, 0, 65, 44));
  finishBtn_->setTitle(std::string("保存"), ui::ControlStateNormal);
  finishBtn_->titleLabel().setFont(ui::Font::systemFont(17));
  finishBtn_->setTitleColor(ui::Color::rgb255(0, 48, 159), ui::ControlStateNormal);
  finishBtn_->sizeToFit();
  finishBtn_->addTarget(this, &AddAddressController::didTouchFinishBtn, ui::ControlEventTouchUpInside);
  navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(finishBtn_));
}

// A new picker is made for each tap and kept in the member, so a field that starts editing can
// cancel it.
void AddAddressController::touchAreaField(ui::Control*) {
  closeKeyBoard();
  locatePicker_ = RwAreaPickerView::initWithStyle(1, this);
  if (locatePicker_ && view())
    locatePicker_->showInView(std::static_pointer_cast<ui::View>(view()->shared_from_this()));
}

void AddAddressController::textFieldDidBeginEditing(ui::TextField&) {
  if (locatePicker_) locatePicker_->cancelPicker();
}

// The names are joined without a separator, and only the id goes into the request; the field's
// text serves the display and the check for an empty region.
void AddAddressController::pickerDidChaneStatus(RwAreaPickerView&, const std::string& province, const std::string& city,
                                                const std::string& area, const Json& districtid) {
  if (auto field = areaField.lock()) field->setText(province + city + area);
  districtid_ = districtid;
  showAreaText();
}

// The text "12" and the number 12 give the same result; any other kind of value gives an empty
// text.
std::string AddAddressController::districtidText() const {
  if (districtid_.is_string()) return districtid_.get<std::string>();
  if (districtid_.is_number_integer()) return std::to_string(districtid_.get<int64_t>());
  if (districtid_.is_number_unsigned()) return std::to_string(districtid_.get<uint64_t>());
  return "";
}

void AddAddressController::didTouchFinishBtn() {
  struct Check {
    std::weak_ptr<ui::TextField>* field;
    const char* error;
  };
  const Check checks[] = {{&nameField, "请输入收货人姓名"},
                          {&mobileField, "请输入联系人电话"},
                          {&postField, "请输入邮政编码"},
                          {&areaField, "请选择所在区域"},
                          {&addressField, "请输入详细地址"}};
  // Stops at the first field that is gone or empty, in the order of the form.
  for (const Check& check : checks) {
    auto field = check.field->lock();
    if (!field || field->text().empty()) {
      showErrorHUD(check.error);
      return;
    }
  }
  showHUD(std::string());
  // The dereferences below rely on the loop above having found each field alive. The screen itself
  // is captured weakly, so a pending request does not keep it alive.
  std::weak_ptr<AddAddressController> weak = sharedAs<AddAddressController>();
  UserService::sharedInstance().addAddress(
      nameField.lock()->text(), districtidText(), addressField.lock()->text(), postField.lock()->text(),
      mobileField.lock()->text(), false,
      [weak](const ResponseModel& reply) {
        if (reply.code() != 0) {
          sayRefusal(reply);
          return;
        }
        AlertTool::showSuccessHUD(reply.message().value_or(""));
        // Posted whether or not the screen still exists, because the service has accepted the
        // address by then; only the way back needs the screen.
        foundation::NotificationCenter::defaultCenter().post(kAddressChangeNotification);
        if (auto self = weak.lock()) self->saved();
      },
      [](const std::string& error) {
        AlertTool::dismissHUD();
        AlertTool::showMessage(error);
      });
}

void AddAddressController::saved() {
  backBtnPre(nullptr);
  // The usage record names the action: the address itself is the reader's, and stays with them.
  StatisticsService::sharedInstance().actionBtnClick(kInterfaceFile, kSaveAction,
                                                     static_cast<int64_t>(foundation::now()), Json(kSaveAction));
}

// The builder is registered under the name the constructor passes to the base class, so both have
// to use the same constant.
TVAPP_INTERFACE_REGISTRATIONS(AddAddressController) {
  ui::Nib::registerBuilder(AddAddressController::kInterfaceFile, buildAddAddressForm);
  registerScreen<AddAddressController>();
}

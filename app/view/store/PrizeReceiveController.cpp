/*
 * Shows a form for claiming one prize, asking for a phone number or a delivery address depending
 * on how the prize is handed over. buildClaimForm creates the controls on the controller, and
 * setupData fills them and sets storeTransType_, which later decides what submit checks and what
 * claimParameters adds. The default address and the address chooser both end in showAddress, which
 * stores the address to be sent. After a successful claim a notification tells the lists to reload
 * and the form goes back. The prize has to be set before the view loads, as setupData runs once
 * from viewDidLoad.
 */
#include "view/store/PrizeReceiveController.h"

#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/FunService.h"
#include "lib/DataCenter/models/store/PrizeModel.h"
#include "lib/DataCenter/models/user/AddressModel.h"
#include "service/StatisticsService.h"
#include "view/common/AlertTool.h"
#include "view/common/ScreenRegistration.h"
#include "view/store/DeliveryAddress.h"
#include "view/store/StoreDisplay.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

const ui::Color kClaimCaptionGrey = ui::Color::rgb255(102, 102, 102);

std::shared_ptr<ui::Label> claimCaption(ui::View& parent, const ui::Rect& frame, const char* text) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setText(text);
  label->setFont(ui::Font::systemFont(15));
  label->setTextColor(kClaimCaptionGrey);
  parent.addSubview(label);
  return label;
}

// The interface file: the prize with its way of receiving and validity; the area that holds the
// phone view or the address view; the claim button.
ui::Nib::Objects buildClaimForm(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width();
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::rgb255(244, 244, 244));
  auto* form = dynamic_cast<PrizeReceiveController*>(owner);
  // The controls are stored on the controller, so an owner of another class gets the bare
  // background and nothing else.
  if (!form) return {root};
  auto box = std::make_shared<ui::View>(ui::Rect(0, 10, w, 90));
  box->setBackgroundColor(ui::Color::white());
  form->titLabel = std::make_shared<ui::Label>(ui::Rect(15, 12, w - 30, 40));
  form->titLabel->setFont(ui::Font::boldSystemFont(16));
  form->titLabel->setNumberOfLines(2);
  box->addSubview(form->titLabel);
  auto smallButton = [&](const ui::Rect& frame) {
    auto button = std::make_shared<ui::Button>(frame);
    button->titleLabel().setFont(ui::Font::systemFont(13));
    button->setTitleColor(ui::Color::rgb255(146, 146, 146), ui::ControlStateNormal);
    button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    // These two buttons serve as captions and take no touches.
    button->setUserInteractionEnabled(false);
    box->addSubview(button);
    return button;
  };
  // The two captions share the width one third to two thirds: on a screen 375 wide the first runs
  // from 15 to 130 and the second from 130 to 360.
  form->wayTypeBtn = smallButton(ui::Rect(15, 60, (w - 30) / 3, 20));
  form->endTimeBtn = smallButton(ui::Rect(15 + (w - 30) / 3, 60, (w - 30) * 2 / 3, 20));

  form->operView = std::make_shared<ui::View>(ui::Rect(0, 110, w, 60));
  form->operView->setBackgroundColor(ui::Color::white());
  // Neither the phone view nor the address view is added to operView here. setupData passes all
  // three to showWay once the prize's way of receiving is known.
  form->phoneView = std::make_shared<ui::View>(ui::Rect(0, 0, w, 60));
  claimCaption(*form->phoneView, ui::Rect(15, 19, 80, 22), "手机号码：");
  form->phoneField = std::make_shared<ui::TextField>(ui::Rect(95, 15, w - 110, 30));
  form->phoneField->setPlaceholder("请输入手机号码");
  form->phoneField->setKeyboardType(5);  // the phone pad
  form->phoneView->addSubview(form->phoneField);
  form->addressView = std::make_shared<ui::View>(ui::Rect(0, 0, w, 60));
  form->addressLabel = std::make_shared<ui::Label>(ui::Rect(18, 0, w - 36, 60));
  form->addressLabel->setText("请选择收货地址");
  form->addressLabel->setNumberOfLines(2);
  form->addressLabel->setFont(ui::Font::systemFont(15));
  form->addressBtn = std::make_shared<ui::Button>(ui::Rect(0, 0, w, 60));
  form->addressBtn->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  // The button is added after the label and covers it, so a tap anywhere on the address opens the
  // chooser.
  form->addressView->addSubview(form->addressLabel);
  form->addressView->addSubview(form->addressBtn);

  form->submitBtn = std::make_shared<ui::Button>(ui::Rect(15, 200, w - 30, 44));
  form->submitBtn->setTitle("确认领取", ui::ControlStateNormal);
  form->submitBtn->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
  form->submitBtn->setBackgroundColor(ui::Color::rgb255(234, 25, 22));

  root->addSubview(box);
  root->addSubview(form->operView);
  root->addSubview(form->submitBtn);
  form->addressBtn->addTarget(form, &PrizeReceiveController::address, ui::ControlEventTouchUpInside);
  form->submitBtn->addTarget(form, &PrizeReceiveController::submit, ui::ControlEventTouchUpInside);
  return {root};
}

}  // namespace

PrizeReceiveController::~PrizeReceiveController() = default;

void PrizeReceiveController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("领取奖品");
  setup();
  setupData();
  addCloseKeyBoardGes();
}

void PrizeReceiveController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  setNagWhite();
}

void PrizeReceiveController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  resetNag();
}

void PrizeReceiveController::setup() {
  if (submitBtn) {
    submitBtn->layer().cornerRadius = 4;
    // A corner radius alone does not cut off subviews that reach into the corners; clipping does.
    submitBtn->setClipsToBounds(true);
  }
}

void PrizeReceiveController::setupData() {
  // Without a prize the form stays as built, and submit later stops before sending anything.
  if (!prizeModel_) {
    foundation::log::error("PrizeReceiveController: opened without a prize");
    return;
  }
  const PrizeModel& prize = *prizeModel_;
  if (titLabel) titLabel->setText(prize.fa_title.value_or(""));
  // 1 stands for pick-up, which needs a phone number, and 0 for delivery, which needs an address.
  // Any other way, a missing one included, counts as delivery.
  storeTransType_ = prize.fa_way.value_or("") == store_display::kPickUpWay ? 1 : 0;
  delivery_address::showWay(storeTransType_ == 1, operView.get(), phoneView, phoneField.get(), addressView);
  if (storeTransType_ == 0) loadDefultAdress();
  if (wayTypeBtn) wayTypeBtn->setTitle(prize.fa_way.value_or(""), ui::ControlStateNormal);
  if (endTimeBtn) endTimeBtn->setTitle("有效期：" + prize.frig_end_info.value_or(""), ui::ControlStateNormal);
}

void PrizeReceiveController::loadDefultAdress() {
  // The form is alive whenever the loader calls back.
  delivery_address::loadDefault(sharedAs<PrizeReceiveController>(),
                                [this](const std::shared_ptr<AddressModel>& address) { showAddress(address); });
}

// A null address is ignored, so an address already shown stays both on the form and in
// addressModel_. Name, mobile number and address are joined by single spaces; a missing part
// leaves its space behind.
void PrizeReceiveController::showAddress(const std::shared_ptr<AddressModel>& address) {
  if (!address) return;
  addressModel_ = address;
  if (addressLabel)
    addressLabel->setText(address->name.value_or("") + " " + address->mobile.value_or("") + " " +
                          address->address.value_or(""));
}

void PrizeReceiveController::address() { delivery_address::choose(*this, this); }

void PrizeReceiveController::onDidTouchCellItem(const std::shared_ptr<AddressModel>& address) { showAddress(address); }

// A missing prize or id is sent as an empty string, so the keys are present in each request. The
// phone text and the address are both handed to addReceiver along with the way, and the address
// pointer is null until one has been shown.
Json PrizeReceiveController::claimParameters() const {
  Json params = {{"itemid", prizeModel_ ? prizeModel_->fa_id.value_or("") : std::string()},
                 {"frig_id", prizeModel_ ? prizeModel_->frig_id.value_or("") : std::string()},
                 {"dosubmit", 1}};
  delivery_address::addReceiver(params, storeTransType_ == 1, phoneField ? phoneField->text() : std::string(),
                                addressModel_.get());
  return params;
}

// Stops at the first thing the user still has to supply, before any HUD or request. The phone
// number is tested just for being empty; its format is not looked at here.
void PrizeReceiveController::submit() {
  if (storeTransType_ == 1 && (!phoneField || phoneField->text().empty())) {
    showErrorHUD("请输入手机号码");
    return;
  }
  if (storeTransType_ == 0 && !addressModel_) {
    showErrorHUD("请选择收货地址");
    return;
  }
  if (!prizeModel_) return;
  showHUD("");
  // The parameters are collected now, so edits made while the request runs do not change the
  // claim. The callbacks hold the form weakly and do nothing if it has been closed.
  std::weak_ptr<PrizeReceiveController> weak = sharedAs<PrizeReceiveController>();
  FunService::sharedInstance().requestWithInfo(
      claimParameters(), kAction, "POST",
      [weak](const ResponseModel& reply) {
        if (auto self = weak.lock()) self->showClaimReply(reply);
      },
      [weak](const std::string& error) {
        auto self = weak.lock();
        if (!self) return;
        self->dismissHUD();
        AlertTool::showMessage(error);
      });
}

void PrizeReceiveController::showClaimReply(const ResponseModel& reply) {
  // The form may be left below; it stays alive until the reply has been handled.
  auto keep = sharedAs<PrizeReceiveController>();
  if (reply.code() == 0) {
    // The message comes before the notification because the lists reload without a HUD of their
    // own, which leaves it readable.
    showSuccessHUD("领取成功");
    foundation::NotificationCenter::defaultCenter().post(notifications::kPrizeReceiveNotification);
    // Leaving may release the navigation stack's hold on the form, yet the statistics call below
    // still has to run; keep covers that gap.
    backBtnPre(nullptr);
  } else {
    dismissHUD();
    store_display::showRefusal(reply);
  }
  // Successful and refused claims are both reported, with the server's message or an empty string
  // if it sent none. A request that got no reply does not come through here.
  StatisticsService::sharedInstance().actionBtnClick(
      "PrizeReceiveController", "奖品领取", static_cast<int64_t>(foundation::now()), reply.message().value_or(""));
}

TVAPP_INTERFACE_REGISTRATIONS(PrizeReceiveController) {
  ui::Nib::registerBuilder(PrizeReceiveController::kInterfaceFile, buildClaimForm);
  registerScreen<PrizeReceiveController>();
}

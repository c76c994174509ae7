/*
 * Shows that an exchange went through and offers two ways on. The builder creates the page, stores
 * both buttons in the controller and connects them to countinue and myPrize; viewDidLoad then
 * rounds and outlines the stored buttons.
 */
#include "view/store/StoreExchangeSuccessController.h"

#include "view/common/ScreenRegistration.h"
#include "view/store/PrizeCenerController.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

// The interface file: a tick, the message and the two buttons under it.
ui::Nib::Objects buildExchangeSuccess(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width();
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::white());
  // Centred by halving what the 60 pt picture leaves free: at a width of 320 it starts at 130.
  auto tick = std::make_shared<ui::ImageView>(ui::Rect((w - 60) / 2, 50, 60, 60));
  tick->setImage(ui::Image::named("store_success"));
  auto message = std::make_shared<ui::Label>(ui::Rect(20, 125, w - 40, 24));
  message->setText("兑换成功，可在我的奖品中查看兑换码");
  message->setFont(ui::Font::systemFont(16));
  message->setTextAlignment(ui::TextAlignment::Center);
  message->setTextColor(ui::Color::rgb255(70, 70, 70));
  // Both buttons take half of the width left after two 20 pt margins and a 20 pt gap. At 320 each
  // is 130 wide, the first from 20 to 150 and the second from 170 to 300.
  auto continueBtn = std::make_shared<ui::Button>(ui::Rect(20, 180, (w - 60) / 2, 40));
  continueBtn->setTitle("继续兑换", ui::ControlStateNormal);
  continueBtn->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
  continueBtn->setBackgroundColor(ui::Color::rgb255(234, 25, 22));
  auto prizeBtn = std::make_shared<ui::Button>(ui::Rect(w / 2 + 10, 180, (w - 60) / 2, 40));
  prizeBtn->setTitle("我的奖品", ui::ControlStateNormal);
  prizeBtn->setTitleColor(ui::Color::rgb255(70, 70, 70), ui::ControlStateNormal);
  // The views are of different types, so the list names ViewRef as their common type.
  for (ui::ViewRef v : std::initializer_list<ui::ViewRef>{tick, message, continueBtn, prizeBtn}) root->addSubview(v);
  // For another owner the page looks the same, but its buttons are connected to nothing.
  if (auto* page = dynamic_cast<StoreExchangeSuccessController*>(owner)) {
    page->continueBtn = continueBtn;
    page->myPrizeBtn = prizeBtn;
    continueBtn->addTarget(page, &StoreExchangeSuccessController::countinue, ui::ControlEventTouchUpInside);
    prizeBtn->addTarget(page, &StoreExchangeSuccessController::myPrize, ui::ControlEventTouchUpInside);
  }
  return {root};
}

}  // namespace

void StoreExchangeSuccessController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("兑换成功");
  // The buttons are missing if the view was built for another owner, hence the checks.
  if (continueBtn) continueBtn->layer().cornerRadius = 4;
  if (myPrizeBtn) {
    myPrizeBtn->layer().cornerRadius = 4;
    myPrizeBtn->layer().borderWidth = 1;
    myPrizeBtn->layer().borderColor = ui::Color::white(240.0 / 255);
  }
}

void StoreExchangeSuccessController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Paired with resetNag in viewWillDisappear, so it is applied again when the user returns from
  // the prizes.
  setNagWhite();
}

void StoreExchangeSuccessController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  resetNag();
}

// Goes back instead of pushing a new form, so the order form below is used again and the stack
// does not grow with each exchange.
void StoreExchangeSuccessController::countinue() { backBtnPre(nullptr); }

// The prizes are pushed on top of this page, so going back from them leads here. Without a
// navigation controller the tap does nothing.
void StoreExchangeSuccessController::myPrize() {
  if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<PrizeCenerController>(), true);
}

// The name has to equal the one the constructor passes to BaseViewController, or the page would
// not find its builder.
TVAPP_INTERFACE_REGISTRATIONS(StoreExchangeSuccessController) {
  ui::Nib::registerBuilder(StoreExchangeSuccessController::kInterfaceFile, buildExchangeSuccess);
  registerScreen<StoreExchangeSuccessController>();
}

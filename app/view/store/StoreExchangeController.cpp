/*
 * Builds the order form for one store item and carries an order from the quantity to the server's
 * reply. setupData fills the form from `store_`, so the item has to be set before the view loads.
 * The buttons and typed text both end in `num_` and `total_`, which change only after totalFor has
 * accepted the quantity. submit checks these and the receiver, then opens the confirmation
 * overlay; the request leaves only when the overlay calls onDidTouchSubmit. showExchangeReply then
 * opens the success page or shows the refusal.
 */
#include "view/store/StoreExchangeController.h"

#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/FunService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "lib/DataCenter/models/store/MymoneyModel.h"
#include "lib/DataCenter/models/store/StoreModel.h"
#include "lib/DataCenter/models/user/AddressModel.h"
#include "service/StatisticsService.h"
#include "view/common/AlertTool.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/ViewTool.h"
#include "view/store/DeliveryAddress.h"
#include "view/store/StoreDisplay.h"
#include "view/store/StoreExchangeSuccessController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <limits>

namespace {

// setTotalText draws the digits of the total in the yellow and the currency after them in the
// grey.
const ui::Color kTotalYellow = ui::Color::rgb255(255, 241, 1);
const ui::Color kTotalGrey = ui::Color::white(190.0 / 255);
const ui::Color kCaptionGrey = ui::Color::rgb255(102, 102, 102);
// Shared by the address label and by the height measured in showAddress; if the two differed, a
// long address would be cut or leave a gap.
constexpr double kAddressFontSize = 15;
// The key under which the delayed count is scheduled and, in submit, cancelled; both calls have to
// use the same one.
constexpr const char* kCountSelector = "countNum";

// The parent holds the label, so callers keep the returned pointer only where the text is set
// later, as for the unit price and the total.
std::shared_ptr<ui::Label> exchangeCaption(ui::View& parent, const ui::Rect& frame, const char* text) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setText(text);
  label->setFont(ui::Font::systemFont(15));
  label->setTextColor(kCaptionGrey);
  parent.addSubview(label);
  return label;
}

// The interface file: the item, unit price, quantity stepper and total; the way of delivery and the
// deadline; the area that holds the phone view or the address view; the order button.
ui::Nib::Objects buildExchangeForm(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width();
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::rgb255(244, 244, 244));
  auto* form = dynamic_cast<StoreExchangeController*>(owner);
  // Only a StoreExchangeController has the outlets filled below; for any other owner the result is
  // a bare grey page.
  if (!form) return {root};
  form->formView = std::make_shared<ui::View>(ui::Rect(0, 10, w, 180));
  form->formView->setBackgroundColor(ui::Color::white());
  ui::View& box = *form->formView;
  form->titLabel = std::make_shared<ui::Label>(ui::Rect(15, 12, w - 30, 22));
  form->titLabel->setFont(ui::Font::boldSystemFont(16));
  box.addSubview(form->titLabel);
  exchangeCaption(box, ui::Rect(15, 44, 60, 22), "单价：");
  form->unitLabel = exchangeCaption(box, ui::Rect(75, 44, w - 90, 22), "");
  exchangeCaption(box, ui::Rect(15, 80, 60, 22), "数量：");
  form->reduceBut = std::make_shared<ui::Button>(ui::Rect(75, 76, 30, 30));
  // The picture for a quantity of 1, where reduce does nothing; add and reduce change it as the
  // quantity moves.
  form->reduceBut->setImage(ui::Image::named("store_jian_o"), ui::ControlStateNormal);
  form->numField = std::make_shared<ui::TextField>(ui::Rect(110, 76, 60, 30));
  // The tag is how textFieldShouldChangeCharactersInRange tells this field from others; without it
  // typed quantities would go unchecked and uncounted.
  form->numField->setTag(StoreExchangeController::kNumFieldTag);
  // Has to agree with the 1 that setup puts in `num_`, as nothing is counted until the user
  // changes the quantity.
  form->numField->setText("1");
  form->numField->setTextAlignment(ui::TextAlignment::Center);
  form->numField->setKeyboardType(4);  // the number pad
  form->addBut = std::make_shared<ui::Button>(ui::Rect(175, 76, 30, 30));
  form->addBut->setImage(ui::Image::named("store_jia"), ui::ControlStateNormal);
  box.addSubview(form->reduceBut);
  box.addSubview(form->numField);
  box.addSubview(form->addBut);
  exchangeCaption(box, ui::Rect(15, 116, 60, 22), "合计：");
  form->totalLabel = exchangeCaption(box, ui::Rect(75, 116, w - 90, 22), "");
  auto smallButton = [&](const ui::Rect& frame) {
    auto button = std::make_shared<ui::Button>(frame);
    button->titleLabel().setFont(ui::Font::systemFont(13));
    button->setTitleColor(ui::Color::rgb255(146, 146, 146), ui::ControlStateNormal);
    // These buttons only display text, so they take no touches.
    button->setUserInteractionEnabled(false);
    box.addSubview(button);
    return button;
  };
  // The two share the width between the margins as one third and two thirds: on a 320 pt screen,
  // 290 pt splits into about 97 and 193.
  form->wayTypeBtn = smallButton(ui::Rect(15, 150, (w - 30) / 3, 20));
  form->endTimeBtn = smallButton(ui::Rect(15 + (w - 30) / 3, 150, (w - 30) * 2 / 3, 20));

  form->operView = std::make_shared<ui::View>(ui::Rect(0, 200, w, form->openViewHeightConstraint));
  form->operView->setBackgroundColor(ui::Color::white());
  // Neither the phone view nor the address view is added to `operView` here; setupData hands all
  // three to showWay once the item's way of delivery is known.
  form->phoneView = std::make_shared<ui::View>(ui::Rect(0, 0, w, 50));
  exchangeCaption(*form->phoneView, ui::Rect(15, 14, 80, 22), "手机号码：");
  form->phoneField = std::make_shared<ui::TextField>(ui::Rect(95, 10, w - 110, 30));
  form->phoneField->setPlaceholder("请输入手机号码");
  form->phoneField->setKeyboardType(5);  // the phone pad
  form->phoneView->addSubview(form->phoneField);
  form->addressView = std::make_shared<ui::View>(ui::Rect(0, 0, w, 50));
  form->addressLabel = std::make_shared<ui::Label>(ui::Rect(18, 0, w - 36, form->addressLableHeightConstraint));
  form->addressLabel->setText("请选择收货地址");
  form->addressLabel->setNumberOfLines(0);
  form->addressLabel->setFont(ui::Font::systemFont(kAddressFontSize));
  // Added after the label and so lying over it, which lets a tap anywhere on the address text
  // reach address(). The flexible mask keeps the button as large as `addressView` when that is
  // resized.
  form->addressBtn = std::make_shared<ui::Button>(ui::Rect(0, 0, w, 50));
  form->addressBtn->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  form->addressView->addSubview(form->addressLabel);
  form->addressView->addSubview(form->addressBtn);

  // The y of 0 is provisional; layoutForm places the button below `operView`.
  form->submitBtn = std::make_shared<ui::Button>(ui::Rect(15, 0, w - 30, 44));
  form->submitBtn->setTitle("提交订单", ui::ControlStateNormal);
  form->submitBtn->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
  form->submitBtn->setBackgroundColor(ui::Color::rgb255(234, 25, 22));
  form->submitBtn->layer().cornerRadius = 4;

  root->addSubview(form->formView);
  root->addSubview(form->operView);
  root->addSubview(form->submitBtn);
  form->addBut->addTarget(form, &StoreExchangeController::add, ui::ControlEventTouchUpInside);
  form->reduceBut->addTarget(form, &StoreExchangeController::reduce, ui::ControlEventTouchUpInside);
  form->addressBtn->addTarget(form, &StoreExchangeController::address, ui::ControlEventTouchUpInside);
  form->submitBtn->addTarget(form, &StoreExchangeController::submit, ui::ControlEventTouchUpInside);
  // Comes last because it reads the frames of `formView` and `operView` and moves the label and
  // the order button, which all have to exist by now.
  form->layoutForm();
  return {root};
}

}  // namespace

StoreExchangeController::~StoreExchangeController() = default;

// Stacks the form from top to bottom, each frame derived from the one above, so `operView` has to
// be placed before the button. With `formView` ending at 190 and an `operView` height of 50,
// `operView` starts at 200 and the button at 280. Call it again after changing either height
// constraint, as the fields alone move nothing.
void StoreExchangeController::layoutForm() {
  const double w = ui::Screen::mainBounds().width();
  if (addressLabel) addressLabel->setFrame(ui::Rect(18, 0, w - 36, addressLableHeightConstraint));
  if (operView && formView) {
    operView->setFrame(ui::Rect(0, formView->frame().maxY() + 10, w, openViewHeightConstraint));
    if (submitBtn) submitBtn->setFrame(ui::Rect(15, operView->frame().maxY() + 30, w - 30, 44));
  }
}

void StoreExchangeController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("兑换奖品");
  // setup puts the quantity back to 1 before setupData shows the price of one unit as the total.
  setup();
  setupData();
  addCloseKeyBoardGes();
}

// Runs on each appearance and not once at load, because viewWillDisappear calls resetNag each time
// another screen covers the form.
void StoreExchangeController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  setNagWhite();
}

void StoreExchangeController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  resetNag();
}

void StoreExchangeController::setup() {
  // Set before the outlet check, so the quantity is valid even without a field.
  num_ = 1;
  if (!numField) return;
  numField->layer().borderWidth = 1;
  numField->layer().borderColor = ui::Color::white(232.0 / 255);
  numField->layer().cornerRadius = 4;
  // Makes the field ask this form before each edit. sharedAs needs the form to be owned by a
  // shared pointer, which is why this is done here and not in the constructor.
  numField->setDelegate(sharedAs<StoreExchangeController>());
}

void StoreExchangeController::setupData() {
  // Without an item nothing below is filled in, and submit never gets as far as the overlay.
  if (!store_) {
    foundation::log::error("StoreExchangeController: opened without an item");
    return;
  }
  const StoreModel& item = *store_;
  if (titLabel) titLabel->setText(item.fa_title_short.value_or(""));
  if (unitLabel) unitLabel->setText(store_display::priceFigure(item));
  // The quantity starts at 1, so the first total is the unit price itself.
  setTotalText(store_display::priceFigure(item));
  // 1 stands for pick-up, which needs a phone number, and 0 for delivery, which needs an address.
  // showWay, submit and exchangeParameters all go by this value, so it has to be set before the
  // lines below.
  storeTransType_ = store_display::isPickUp(item) ? 1 : 0;
  delivery_address::showWay(storeTransType_ == 1, operView.get(), phoneView, phoneField.get(), addressView);
  if (storeTransType_ == 0) loadDefultAdress();
  if (wayTypeBtn) wayTypeBtn->setTitle(item.fa_way.value_or(""), ui::ControlStateNormal);
  if (endTimeBtn) endTimeBtn->setTitle("兑奖截止日期：" + item.fa_end_time.value_or(""), ui::ControlStateNormal);
}

void StoreExchangeController::loadDefultAdress() {
  // The form is alive whenever the loader calls back.
  delivery_address::loadDefault(sharedAs<StoreExchangeController>(),
                                [this](const std::shared_ptr<AddressModel>& address) { showAddress(address); });
}

// Takes both the default address and the one the user picks. A null address changes nothing, so an
// earlier choice stays in place.
void StoreExchangeController::showAddress(const std::shared_ptr<AddressModel>& address) {
  if (!address) return;
  addressModel_ = address;
  const std::string text =
      address->name.value_or("") + "   " + address->mobile.value_or("") + "   " + address->address.value_or("");
  const double w = ui::Screen::mainBounds().width();
  // The width and font have to match those of `addressLabel`, whose frame is also 36 pt narrower
  // than the screen. The 25 pt are room around the text: a measured 40 gives 65, so `operView`
  // runs from 200 to 265 and the order button moves to 295.
  const double height =
      ViewTool::heightNSString(text, static_cast<float>(w - 36), ui::Font::systemFont(kAddressFontSize)) + 25;
  if (addressLabel) addressLabel->setText(text);
  // Both heights are stored before layoutForm, which reads them to grow the area and push the
  // order button down.
  addressLableHeightConstraint = height;
  openViewHeightConstraint = height;
  layoutForm();
}

void StoreExchangeController::setTotalText(const std::string& total) {
  // The label shows the figure the order counts with, so that the confirmation, which shows
  // `total_`, can never show another one.
  total_ = foundation::integerValue(total);
  if (totalLabel)
    totalLabel->setAttributedText(store_display::priceText(std::to_string(total_), 15, kTotalYellow, kTotalGrey));
}

// Each path that changes the quantity asks this first. At a price of 500, a quantity of 3 gives
// 1500, while 2147483648 gives none. Zero and negative quantities are counted here; submit is what
// refuses them.
std::optional<int64_t> StoreExchangeController::totalFor(int64_t quantity) const {
  const int64_t price = store_ ? store_display::price(*store_) : 0;
  int64_t total = 0;
  // The cast to 32 bits in countNum relies on this check.
  if (quantity < std::numeric_limits<int32_t>::min() || quantity > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  // The builtin reports a product beyond 64 bits instead of wrapping, so a huge price cannot turn
  // into a small or negative total.
  if (__builtin_mul_overflow(quantity, price, &total)) return std::nullopt;
  return total;
}

// The balance is read from the user service on each call and not kept in the form, so a refreshed
// record counts at once. A balance equal to the total is enough: 1500 covers 1500.
bool StoreExchangeController::canAfford(int64_t total) const {
  auto account = MymoneyModel::current(UserService::sharedInstance());
  if (!account || !account->fum_gold) return true;
  return total <= store_display::integerValue(account->fum_gold);
}

// Brings the field and the total in line with `num_`. The total can be counted here, as add has
// just tested the quantity and reduce only goes below one already accepted.
void StoreExchangeController::showQuantity() {
  if (numField) numField->setText(std::to_string(num_));
  if (auto total = totalFor(num_)) setTotalText(std::to_string(*total));
}

// The sum is made in 64 bits: at 2147483647 a 32-bit addition would overflow, while here totalFor
// receives 2147483648 and refuses it.
void StoreExchangeController::add() {
  // A quantity whose total the form cannot count is never reached.
  if (!totalFor(static_cast<int64_t>(num_) + 1)) return;
  ++num_;
  showQuantity();
  if (reduceBut) reduceBut->setImage(ui::Image::named("store_jian"), ui::ControlStateNormal);
}

void StoreExchangeController::reduce() {
  // The button stops at 1. A quantity of 0, left by an emptied field, also stays as it is.
  if (num_ <= 1) return;
  --num_;
  showQuantity();
  if (reduceBut)
    reduceBut->setImage(ui::Image::named(num_ == 1 ? "store_jian_o" : "store_jian"), ui::ControlStateNormal);
}

// Works out the text as it would read after the edit and refuses the edit if its total cannot be
// counted. The field takes the new text only after this returns true, so the count itself has to
// wait for countNum.
bool StoreExchangeController::textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                                     const std::string& replacement) {
  if (field.tag() != kNumFieldTag) return true;
  // No digit may follow a leading zero.
  if (field.text() == "0" && !replacement.empty()) return false;
  const std::string& text = field.text();
  // The range counts UTF-16 units, hence the matching substring calls. Replacing one unit at
  // location 1 of "12" with "5" joins "1", "5" and an empty rest into "15".
  const std::string next = foundation::utf16Substring(text, 0, range.location) + replacement +
                           foundation::utf16Substring(text, range.location + range.length);
  if (!totalFor(foundation::integerValue(next))) return false;
  // Tells submit that the field may be ahead of `num_` and `total_`; countNum clears it.
  countPending_ = true;
  // Held weakly so that a pending count does not keep a closed form alive; if the form is gone,
  // the call does nothing.
  std::weak_ptr<StoreExchangeController> weak = sharedAs<StoreExchangeController>();
  foundation::RunLoop::main().performAfter(
      kCountDelay,
      [weak] {
        if (auto self = weak.lock()) self->countNum();
      },
      foundation::RunLoopMode::Default, this, kCountSelector);
  return true;
}

// Reads the whole field when it runs and not the edit that scheduled it, so running more than once
// for the same text gives the same result.
void StoreExchangeController::countNum() {
  countPending_ = false;
  if (!numField) return;
  // An emptied field orders nothing: it counts as 0, which an order refuses.
  const int64_t quantity = numField->text().empty() ? 0 : foundation::integerValue(numField->text());
  auto total = totalFor(quantity);
  // A quantity that cannot be counted leaves the previous `num_` and `total_` together, so the two
  // still belong to each other.
  if (!total) return;
  // The cast loses nothing, as totalFor has returned a total only for a quantity within 32 bits.
  num_ = static_cast<int32_t>(quantity);
  setTotalText(std::to_string(*total));
}

void StoreExchangeController::submit() {
  // What the field shows is what is ordered, also when the user has just typed it.
  if (countPending_) {
    // Counts at once instead of waiting out the delay: with 3 typed over 1 and the button tapped
    // straight away, the order is for 3. The scheduled call is dropped because its work is done
    // here.
    foundation::RunLoop::main().cancelPerforms(this, kCountSelector);
    countNum();
  }
  // Checked after the pending count, which can bring `num_` to 0. The checks stop at the first
  // failure, so the user sees one message at a time.
  if (num_ <= 0) {
    showErrorHUD("请输入数量");
    return;
  }
  // The server would refuse it with the same words; the user learns it before confirming.
  if (!canAfford(total_)) {
    showErrorHUD(std::string(store_display::kCurrency) + "不足");
    return;
  }
  const std::string phone = phoneField ? phoneField->text() : std::string();
  if (storeTransType_ == 1 && phone.empty()) {
    showErrorHUD("请输入手机号码");
    return;
  }
  // The label's prompt text is no address; only `addressModel_` tells whether one has been chosen.
  if (storeTransType_ == 0 && !addressModel_) {
    showErrorHUD("请选择收货地址");
    return;
  }
  if (!store_) return;
  auto overlay = StoreSubmitModalView::loadFromNib();
  const std::string title = store_->fa_title_short.value_or("");
  const std::string content =
      storeTransType_ == 1 ? "手机号：" + phone : "收货地址：" + (addressLabel ? addressLabel->text() : std::string());
  const std::string unit = store_display::priceFigure(*store_);
  const std::string total = std::to_string(total_);
  const std::string num = std::to_string(num_);
  // Nothing has been sent at this point: confirming calls onDidTouchSubmit on this delegate, and
  // cancelling does nothing in this form.
  if (overlay) {
    overlay->setDelegate(this);
    overlay->show(title, content, unit, total, num);
  }
  // The usage record names what was ordered, never where it goes: the telephone number and the
  // delivery address are the reader's own.
  actionInfo_ = title + "_" + unit + "_" + total + "_" + num;
  StatisticsService::sharedInstance().actionBtnClick("StoreExchangeController", "提交订单",
                                                     static_cast<int64_t>(foundation::now()), actionInfo_);
}

// Built when the user confirms, from `num_` and the receiver the form holds then. The flag tells
// addReceiver which way applies; for pick-up the address pointer may be null.
Json StoreExchangeController::exchangeParameters() const {
  Json params = {{"itemid", store_ ? store_->fa_id.value_or("") : std::string()}, {"changenum", num_}};
  delivery_address::addReceiver(params, storeTransType_ == 1, phoneField ? phoneField->text() : std::string(),
                                addressModel_.get());
  return params;
}

void StoreExchangeController::onDidTouchSubmit() {
  // Stays up until a reply or an error arrives; both callbacks dismiss it before they show
  // anything.
  showHUD("");
  // The reply may come after the user has left; both callbacks then find no form and show nothing.
  std::weak_ptr<StoreExchangeController> weak = sharedAs<StoreExchangeController>();
  FunService::sharedInstance().requestWithInfo(
      exchangeParameters(), kAction, "POST",
      [weak](const ResponseModel& reply) {
        if (auto self = weak.lock()) self->showExchangeReply(reply);
      },
      [weak](const std::string& error) {
        auto self = weak.lock();
        if (!self) return;
        self->dismissHUD();
        AlertTool::showMessage(error);
      });
}

void StoreExchangeController::showExchangeReply(const ResponseModel& reply) {
  dismissHUD();
  // Any code but 0 is a refusal: the form stays open with its entries, and neither the balance nor
  // the success record is touched.
  if (reply.code() != 0) {
    store_display::showRefusal(reply);
    return;
  }
  auto success = screenFromInterfaceFile<StoreExchangeSuccessController>();
  if (auto* nav = navigationController(); nav && success) nav->pushViewController(success, true);
  // Done even if the success page could not be pushed, since the exchange has already gone through
  // on the server.
  updateGold();
  StatisticsService::sharedInstance().actionBtnClick("StoreExchangeController", "确认订单",
                                                     static_cast<int64_t>(foundation::now()), actionInfo_);
}

// Both callbacks are empty because the form does not wait for the result: canAfford asks the user
// service again at the next order.
void StoreExchangeController::updateGold() {
  // The user service replaces the user record, balance included; screens read it when they next
  // show it.
  UserService::sharedInstance().profile([](const ResponseModel&) {}, [](const std::string&) {});
}

// The form passes itself twice, as the screen to start from and as the receiver of the choice,
// which comes back through onDidTouchCellItem to showAddress.
void StoreExchangeController::address() { delivery_address::choose(*this, this); }

void StoreExchangeController::onDidTouchCellItem(const std::shared_ptr<AddressModel>& address) { showAddress(address); }

// The builder is registered under the same name the constructor passes to BaseViewController; the
// two have to stay equal for the form to get its view.
TVAPP_INTERFACE_REGISTRATIONS(StoreExchangeController) {
  ui::Nib::registerBuilder(StoreExchangeController::kInterfaceFile, buildExchangeForm);
  registerScreen<StoreExchangeController>();
}

// The order form: the request for both ways of receiving, the checks and their order, the default
// address, the quantity as typed and its limits, the total, and what a good exchange leads to.
#include "PointsFixture.h"

#include "lib/DataCenter/class/userService/UserService.h"
#include "lib/DataCenter/models/store/MymoneyModel.h"
#include "lib/DataCenter/models/store/StoreModel.h"
#include "lib/DataCenter/models/user/AddressModel.h"
#include "platform/ui/ProgressHUD.h"
#include "view/store/StoreExchangeController.h"
#include "view/store/StoreExchangeSuccessController.h"
#include "view/store/StoreSubmitModalView.h"

#include <mutex>

namespace points_test {
namespace {

// Takes the order form from an opened item to a sent order, and stops it at each check on the way.
// A test picks one of the two items below, which decides between a phone number and an address,
// and opens the form with openForm. Submitting then either shows an error or puts an overlay on
// the window, and only confirm(), which presses the overlay's button, sends the order. Addresses
// have to be served before the form opens, because it asks for them then. Quantity, field text and
// total are checked together, since typed digits reach the count with a delay.
const Json kPickUpItem = {{"fa_id", "301"},
                          {"fa_title_short", "保温杯"},
                          {"fa_gold", "20"},
                          {"fa_way", "定点兑换"},
                          {"fa_end_time", "2027-03-31"}};
// fa_way is what separates the two items: this one gives storeTransType 0 and an address, the
// other gives 1 and a phone field.
const Json kDeliveryItem = {{"fa_id", "302"},
                            {"fa_title_short", "电影票两张"},
                            {"fa_gold", "50"},
                            {"fa_way", "快递到家"},
                            {"fa_end_time", "2027-03-31"}};

class StoreExchangeTest : public PointsWorld {
 protected:
  // The item is set before the form is shown, as the form builds its phone or address part from
  // it.
  std::shared_ptr<StoreExchangeController> openForm(const Json& item) {
    auto form = std::make_shared<StoreExchangeController>();
    form->setStore(BaseModel::make<StoreModel>(item));
    showInNavigation(form);
    settleAll();
    return form;
  }
  // Also waits for the address list the delivery form asks for.
  void settleAll() {
    // The loop moves on a little first, so that a spinner has a chance to appear. Without this the
    // wait below could find no spinner before any work had begun, and end too early.
    sb.loop.advance(0.01);
    ASSERT_TRUE(
        sb.loop.runUntil([] { return ui::ProgressHUD::shared().display() != ui::ProgressHUD::Display::Spinner; }, 10));
    settle();
  }
  // The overlay is looked for among the window's direct subviews, not inside the form. Null means
  // that none is up, which the tests use to show that an order was stopped or cancelled.
  std::shared_ptr<StoreSubmitModalView> overlay() const {
    for (const auto& v : sb.window->subviews())
      if (auto o = std::dynamic_pointer_cast<StoreSubmitModalView>(v)) return o;
    return nullptr;
  }
  // Empty unless the HUD is showing an error, so a spinner or a success text cannot pass for the
  // expected message.
  std::string hudError() const {
    const auto& hud = ui::ProgressHUD::shared();
    return hud.display() == ui::ProgressHUD::Display::Error ? hud.status() : std::string();
  }
  // Waits for the first award/exchange request, so it suits one order per test: for a second one
  // the count would already be reached.
  void confirm() {
    auto o = overlay();
    ASSERT_TRUE(o);
    o->didTouchSubmitBtn();
    waitFor("award/exchange", 1);
    settleAll();
  }
  void serveAddresses(Json addresses) {
    // The list is captured by value because the station calls the handler long after
    // serveAddresses has returned.
    station.addAction("user", "address/ls",
                      [addresses](const station::Request&) { return station::Reply::ok(addresses); });
  }
};

TEST_F(StoreExchangeTest, PickUpOrdersThreeAtTheTypedPhoneAndLeadsToTheSuccessPage) {
  signIn();
  auto form = openForm(kPickUpItem);
  EXPECT_EQ(form->storeTransType(), 1);
  EXPECT_EQ(form->phoneField->text(), "13800138000");
  // At 1 the minus button wears its store_jian_o picture. Two taps on plus bring the quantity to
  // 3, and the picture changes with it.
  EXPECT_EQ(form->reduceBut->imageForState(ui::ControlStateNormal)->name(), "store_jian_o");
  ASSERT_TRUE(sb.driver.tap(form->addBut.get()));
  ASSERT_TRUE(sb.driver.tap(form->addBut.get()));
  EXPECT_EQ(form->num(), 3);
  EXPECT_EQ(form->numField->text(), "3");
  EXPECT_EQ(form->reduceBut->imageForState(ui::ControlStateNormal)->name(), "store_jian");
  // 3 × 20: the total in yellow digits, the rest in grey.
  ASSERT_TRUE(form->totalLabel->attributedText());
  const auto& total = *form->totalLabel->attributedText();
  EXPECT_EQ(total.string(), "60 小Pemmo");
  // In "60 小Pemmo" positions 0 and 1 are the digits, and position 2 is the space where the grey
  // part begins.
  EXPECT_EQ(total.colorAtForTesting(0), ui::Color::rgb255(255, 241, 1));
  EXPECT_EQ(total.colorAtForTesting(1), ui::Color::rgb255(255, 241, 1));
  EXPECT_EQ(total.colorAtForTesting(2), ui::Color::white(190.0 / 255));
  EXPECT_EQ(form->total(), 60);

  ASSERT_TRUE(sb.driver.tap("提交订单"));
  auto o = overlay();
  ASSERT_TRUE(o);
  EXPECT_EQ(o->contentLabel->text(), "手机号：13800138000");
  EXPECT_EQ(o->numLabel->text(), "3");
  EXPECT_EQ(o->totalLabel->attributedText()->string(), "60 小Pemmo");
  // The overlay colours the digits of the same total in its own red, so the two labels cannot
  // share one attributed text.
  EXPECT_EQ(o->totalLabel->attributedText()->colorAtForTesting(0), ui::Color::rgb255(214, 0, 4));
  confirm();
  EXPECT_FALSE(overlay());
  const Json sent = requests("award/exchange").back().params;
  EXPECT_EQ(sent["itemid"], "301");
  // The quantity travels as a number, the other fields as strings. Picking up needs no address, so
  // uoid is "0".
  EXPECT_EQ(sent["changenum"], 3);
  EXPECT_EQ(sent["mobile"], "13800138000");
  EXPECT_EQ(sent["uoid"], "0");
  EXPECT_TRUE(dynamic_cast<StoreExchangeSuccessController*>(nav->topViewController()));
  EXPECT_TRUE(sb.driver.isShowing("兑换成功"));

  // The user record is read again, balance included.
  ASSERT_TRUE(sb.loop.runUntil(
      [] {
        auto account = MymoneyModel::current(UserService::sharedInstance());
        return account && account->fum_gold == "1220";
      },
      10));
  auto clicks = events("btn_click");
  // One record for submitting the form and one for confirming in the overlay, in that order.
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0].properties["pagename"], "提交订单");
  EXPECT_EQ(clicks[1].properties["pagename"], "确认订单");
  // The records name what was ordered; the telephone number the goods go to stays out of them.
  for (const auto& click : clicks) EXPECT_EQ(extras(click)["label"], "保温杯_20_60_3");

  // Back to the form, which keeps its values.
  ASSERT_TRUE(sb.driver.tap("继续兑换"));
  // Gives the way back time to finish before the top page is compared with the form opened at the
  // start.
  sb.loop.advance(1);
  EXPECT_EQ(nav->topViewController(), form.get());
  EXPECT_EQ(form->num(), 3);
}

TEST_F(StoreExchangeTest, DeliveryUsesTheLastDefaultAddressOrTheChosenOne) {
  signIn();
  // Both 601 and 603 are marked as default. The form settles on 603, the later one, and passes
  // over 602, which is not marked.
  serveAddresses(Json::array(
      {{{"id", "601"}, {"name", "甲"}, {"mobile", "13900000001"}, {"address", "一路 1 号"}, {"default", 1}},
       {{"id", "602"}, {"name", "乙"}, {"mobile", "13900000002"}, {"address", "二路 2 号"}, {"default", 0}},
       {{"id", "603"}, {"name", "丙"}, {"mobile", "13900000003"}, {"address", "三路 3 号"}, {"default", 1}}}));
  auto form = openForm(kDeliveryItem);
  EXPECT_EQ(form->storeTransType(), 0);
  ASSERT_TRUE(form->addressModel());
  EXPECT_EQ(form->addressModel()->id, "603");
  EXPECT_EQ(form->addressLabel->text(), "丙   13900000003   三路 3 号");
  // The opened part is exactly as tall as the address label, so the two constraints have to change
  // together when an address is set.
  EXPECT_DOUBLE_EQ(form->openViewHeightConstraint, form->addressLableHeightConstraint);
  EXPECT_GT(form->addressLableHeightConstraint, 25);

  ASSERT_TRUE(sb.driver.tap("提交订单"));
  EXPECT_EQ(overlay()->contentLabel->text(), "收货地址：丙   13900000003   三路 3 号");
  confirm();
  const Json sent = requests("award/exchange").back().params;
  EXPECT_EQ(sent["itemid"], "302");
  EXPECT_EQ(sent["changenum"], 1);
  // For a delivery the phone number is the one in the address, and uoid is that address's id.
  EXPECT_EQ(sent["mobile"], "13900000003");
  EXPECT_EQ(sent["uoid"], "603");
  // Nor does the delivery address reach the usage records.
  for (const auto& click : events("btn_click"))
    for (const char* part : {"丙", "13900000003", "三路"})
      EXPECT_EQ(extras(click).dump().find(part), std::string::npos) << part;

  // An address chosen in the list replaces it.
  auto chosen = BaseModel::make<AddressModel>(
      Json{{"id", "602"}, {"name", "乙"}, {"mobile", "13900000002"}, {"address", "二路 2 号"}});
  form->onDidTouchCellItem(chosen);
  // Reading the parameters shows what an order would carry without sending a second one.
  EXPECT_EQ(form->exchangeParameters()["uoid"], "602");
  EXPECT_EQ(form->exchangeParameters()["mobile"], "13900000002");
}

TEST_F(StoreExchangeTest, TheChecksComeInTheirOrder) {
  signIn();
  // The only address is not a default, so the delivery form opens with none chosen and the last
  // case can reach the address check.
  serveAddresses(Json::array({{{"id", "602"}, {"name", "乙"}, {"mobile", "1"}, {"address", "二路"}, {"default", 0}}}));
  struct Case {
    const char* label;
    Json item;
    const char* quantity;  // typed into the quantity field
    const char* phone;
    const char* error;
  };
  // The first case lacks both quantity and phone and is told about the quantity, which shows that
  // this check runs first. The other two have a quantity of 2 and so get as far as the phone or
  // address check.
  for (const auto& c :
       std::initializer_list<Case>{{"pick-up, no quantity, no phone", kPickUpItem, "", "", "请输入数量"},
                                   {"pick-up, no phone", kPickUpItem, "2", "", "请输入手机号码"},
                                   {"delivery, no default address", kDeliveryItem, "2", "", "请选择收货地址"}}) {
    auto form = openForm(c.item);
    // The delivery form has no phone field, so the pointer is null there.
    if (form->phoneField) form->phoneField->setText(c.phone);
    ASSERT_TRUE(sb.driver.tap(form->numField.get()));
    ASSERT_TRUE(form->numField->isEditing()) << c.label;
    // The field opens with "1". It is removed first, or typing 2 would make 12, and the case with
    // nothing typed would still have a quantity.
    form->numField->deleteBackward();
    sb.driver.type(c.quantity);
    ASSERT_TRUE(sb.driver.tap("提交订单")) << c.label;
    EXPECT_EQ(hudError(), c.error) << c.label;
    EXPECT_FALSE(overlay()) << c.label;
  }
  // A refused form must not send anything, in any of the three cases.
  EXPECT_TRUE(requests("award/exchange").empty());
}

TEST_F(StoreExchangeTest, TheQuantityIsWhatTheFieldShows) {
  signIn();
  auto form = openForm(kPickUpItem);
  ASSERT_TRUE(sb.driver.tap(form->numField.get()));
  form->numField->deleteBackward();
  ASSERT_TRUE(sb.driver.type("5"));
  // Submitted at once, before the 0.3 s count: the typed 5 is ordered.
  ASSERT_TRUE(sb.driver.tap("提交订单"));
  ASSERT_TRUE(overlay());
  EXPECT_EQ(overlay()->numLabel->text(), "5");
  // 5 × 20 is 100, so the total was worked out from the typed 5 as well, not from the count of 1
  // the form opened with.
  EXPECT_EQ(overlay()->totalLabel->attributedText()->string(), "100 小Pemmo");
  overlay()->didTouchCancelBtn();
  EXPECT_FALSE(overlay());

  // An emptied field orders nothing: it counts as 0.
  ASSERT_TRUE(sb.driver.tap(form->numField.get()));
  form->numField->deleteBackward();
  EXPECT_EQ(form->numField->text(), "");
  ASSERT_TRUE(sb.driver.tap("提交订单"));
  EXPECT_EQ(hudError(), "请输入数量");
  EXPECT_FALSE(overlay());
  EXPECT_EQ(form->num(), 0);

  // No digit after a leading zero; a typed quantity counts 0.3 s after the keystroke.
  ASSERT_TRUE(sb.driver.tap(form->numField.get()));
  ASSERT_TRUE(sb.driver.type("0"));
  // The result of typing is not asserted here, because the field is meant to refuse the 7.
  sb.driver.type("7");
  EXPECT_EQ(form->numField->text(), "0");
  form->numField->deleteBackward();
  ASSERT_TRUE(sb.driver.type("8"));
  // 0.29 s is just short of the delay, so the count is still the 0 left by the emptied field.
  // Another 0.02 s makes 0.31 s, and 8 is counted: 8 × 20 is 160.
  sb.loop.advance(0.29);
  EXPECT_EQ(form->num(), 0);
  sb.loop.advance(0.02);
  EXPECT_EQ(form->num(), 8);
  EXPECT_EQ(form->totalLabel->attributedText()->string(), "160 小Pemmo");
  form->numField->deleteBackward();
  ASSERT_TRUE(sb.driver.type("1"));
  // The 1 has to be counted before reduce() is called, or the test would be reducing the earlier
  // 8.
  sb.loop.advance(0.31);
  // "-" at 1 or less does nothing.
  form->reduce();
  EXPECT_EQ(form->num(), 1);
}

TEST_F(StoreExchangeTest, AQuantityBeyondTheCountableRangeIsRefused) {
  Json dear = kPickUpItem;
  // Twice this price is 8 × 10^18, which is below the signed 64-bit limit of about 9.22 × 10^18.
  // Three times is 1.2 × 10^19, which is above it.
  dear["fa_gold"] = "4000000000000000000";
  auto form = openForm(dear);
  form->add();
  EXPECT_EQ(form->num(), 2);
  EXPECT_EQ(form->total(), 8000000000000000000);
  form->add();  // 12 000 000 000 000 000 000 does not fit in 64 bits
  // A refused step changes nothing: count, field and total all stay at the values for 2.
  EXPECT_EQ(form->num(), 2);
  EXPECT_EQ(form->numField->text(), "2");
  EXPECT_EQ(form->total(), 8000000000000000000);
  EXPECT_EQ(form->totalLabel->attributedText()->string(), "8000000000000000000 小Pemmo");
  ASSERT_TRUE(sb.driver.tap(form->numField.get()));
  // The 0 would turn 2 into 20, whose total is far out of range, so the field keeps its "2". The
  // second that follows outlasts the 0.3 s delay and shows that no late count arrives either.
  sb.driver.type("0");
  EXPECT_EQ(form->numField->text(), "2");
  sb.loop.advance(1);
  EXPECT_EQ(form->num(), 2);
  EXPECT_EQ(form->totalFor(3), std::nullopt);
  // The quantity itself goes out as a 32-bit number, whatever the price.
  Json cheap = kPickUpItem;
  cheap["fa_gold"] = "1";
  auto other = openForm(cheap);
  // At a price of 1 the total equals the quantity, so only the quantity's own limit is tested.
  // 2147483647 is the largest signed 32-bit number and passes; 2^40 would fit a 64-bit total but
  // is refused.
  EXPECT_EQ(other->totalFor(2147483647), 2147483647);
  EXPECT_EQ(other->totalFor(int64_t{1} << 40), std::nullopt);
}

}  // namespace
}  // namespace points_test

// The claim form: the request in both ways of receiving, the checks and their order, the default
// or chosen address, a good claim reloading every prize list, refusals, and the won-item row's own
// refusal of an expired prize.
#include "PrizesFixture.h"

#include "lib/DataCenter/models/store/PrizeModel.h"
#include "lib/DataCenter/models/user/AddressModel.h"
#include "view/store/PrizeCheckCell.h"
#include "view/store/PrizeReceiveController.h"

#include "lib/DataCenter/NotificationNames.h"
#include "view/common/ScreenFactory.h"

#include "platform/foundation/NotificationCenter.h"

namespace prizes_test {
namespace {

// Follows a prize from the centre through the claim form to the claim request and back. Most tests
// open the centre, get the form through openForm, claim by tapping 确认领取, and then read the request
// sent, the HUD or alert and the reported btn_click. A good claim is announced by a notification
// that the lists observe, which is how they come to reload while the form is leaving. The two
// prizes below stand for the two ways of receiving: fa_way decides whether the form works with a
// phone number or with an address.
const Json kPickUpPrize = {{"frig_id", "7004"},
                           {"fa_id", "321"},
                           {"fa_title", "主持人签名照（Zolla乐奖）"},
                           {"fa_way", "定点兑换"},
                           {"frig_end_info", "2027-01-31"}};
const Json kDeliveryPrize = {{"frig_id", "7003"},
                             {"fa_id", "324"},
                             {"fa_title", "定制徽章（Zolla乐奖）"},
                             {"fa_way", "快递到家"},
                             {"frig_end_info", "2027-02-28"}};

class PrizeClaimTest : public PrizesWorld {
 protected:
  void SetUp() override {
    PrizesWorld::SetUp();
    // Marks the notice as read; otherwise its page would lie over the centre and its lists.
    foundation::UserDefaults::standard().setBool(PrizeWarningView::kReadKey, true);
  }
  // The form pushed over a prize centre, as the centre opens it.
  std::shared_ptr<PrizeReceiveController> openForm(PrizeCenerController& centre, const Json& prize) {
    // Goes to the centre's handler without a row, and so past the row's own expiry check. That
    // lets a test have the server do the refusing.
    centre.onDidTouchReceive(BaseModel::make<PrizeModel>(prize));
    sb.loop.advance(0.5);
    // Null when some other screen is on top, so callers assert the form before they use it.
    auto form = std::dynamic_pointer_cast<PrizeReceiveController>(screenRef(nav->topViewController()));
    settleForm();
    return form;
  }
  // Also waits for the address list a delivery form asks for.
  void settleForm() {
    // A short turn of the loop lets the form send its request first; checked at once, the count
    // could be 0 merely because nothing had gone out yet.
    sb.loop.advance(0.01);
    // A failed ASSERT leaves only this function: openForm carries on and still returns its form.
    ASSERT_TRUE(
        sb.loop.runUntil([] { return UserService::sharedInstance().netService().requestsInFlight() == 0; }, 10));
    settle();
  }
  void claim() {
    // Counted before the tap, so that the wait is for this claim's own request, whatever was sent
    // earlier in the test.
    const size_t before = requests(PrizeReceiveController::kAction).size();
    ASSERT_TRUE(sb.driver.tap("确认领取"));
    waitFor(PrizeReceiveController::kAction, before + 1);
  }
};

TEST_F(PrizeClaimTest, APickUpClaimSendsThePhoneAndReloadsEveryList) {
  signIn();
  auto centre = openCentre();
  // The won items ask for their records only when their tab is tapped. Both lists have to be
  // loaded here to show later that a claim reloads both.
  ASSERT_TRUE(sb.driver.tap("未确定"));
  waitFor(PrizeListController::kItemGetRecordAction, 1);
  auto records = listOf(*centre, 0);
  auto won = listOf(*centre, 1);
  ASSERT_EQ(won->datas().size(), 4u);

  auto form = openForm(*centre, kPickUpPrize);
  ASSERT_TRUE(form);
  EXPECT_TRUE(sb.driver.isShowing("领取奖品"));
  // 1 stands for pick-up; the delivery prize gives 0.
  EXPECT_EQ(form->storeTransType(), 1);
  EXPECT_EQ(form->titLabel->text(), "主持人签名照（Zolla乐奖）");
  EXPECT_EQ(form->phoneField->text(), "13800138000");
  EXPECT_EQ(form->wayTypeBtn->currentTitle(), "定点兑换");
  EXPECT_EQ(form->endTimeBtn->currentTitle(), "有效期：2027-01-31");
  EXPECT_EQ(form->phoneView->superview(), form->operView.get());

  // Replaces the number the form filled in itself, so that the request shows which of the two is
  // sent.
  form->phoneField->setText("13900000009");
  claim();
  // A pick-up has no address, so uoid goes out as "0" and mobile is the typed phone. For a
  // delivery both come from the address.
  EXPECT_EQ(withoutCommonParameters(requests(PrizeReceiveController::kAction).back().params),
            Json({{"itemid", "321"}, {"frig_id", "7004"}, {"dosubmit", 1}, {"mobile", "13900000009"}, {"uoid", "0"}}));
  // The notification went out before the form left: both lists asked for page 1 again.
  waitFor(PrizeListController::kExchangeRecordAction, 2);
  waitFor(PrizeListController::kItemGetRecordAction, 2);
  EXPECT_EQ(requests(PrizeListController::kExchangeRecordAction).back().params["page"], 1);
  EXPECT_EQ(requests(PrizeListController::kItemGetRecordAction).back().params["page"], 1);
  const auto& hud = ui::ProgressHUD::shared();
  EXPECT_EQ(hud.display(), ui::ProgressHUD::Display::Success);
  EXPECT_EQ(hud.status(), "领取成功");
  // Time for the form to leave by itself before the top screen is read.
  sb.loop.advance(0.5);
  EXPECT_EQ(nav->topViewController(), centre.get());
  // The claimed prize has left the won items and heads the exchange records, with a code.
  EXPECT_EQ(won->datas().size(), 3u);
  ASSERT_FALSE(records->datas().empty());
  EXPECT_EQ(records->datas().front()->fa_title, "主持人签名照（Zolla乐奖）");
  EXPECT_EQ(records->datas().front()->fre_return_code.value_or("").size(), 6u);
  auto clicks = events("btn_click");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].properties["ctx"], "PrizeReceiveController");
  EXPECT_EQ(clicks[0].properties["pagename"], "奖品领取");
  EXPECT_EQ(extras(clicks[0])["label"], "领取成功");
}

TEST_F(PrizeClaimTest, ADeliveryClaimSendsTheLastDefaultAddressOrTheChosenOne) {
  signIn();
  // Both 601 and 603 are marked as default, so that the choice between them can be seen: the later
  // one, 603, wins.
  station.addAction("user", "address/ls", [](const station::Request&) {
    return station::Reply::ok(Json::array(
        {{{"id", "601"}, {"name", "甲"}, {"mobile", "13900000001"}, {"address", "一路 1 号"}, {"default", 1}},
         {{"id", "602"}, {"name", "乙"}, {"mobile", "13900000002"}, {"address", "二路 2 号"}, {"default", 0}},
         {{"id", "603"}, {"name", "丙"}, {"mobile", "13900000003"}, {"address", "三路 3 号"}, {"default", 1}}}));
  });
  auto centre = openCentre();
  auto form = openForm(*centre, kDeliveryPrize);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->storeTransType(), 0);
  EXPECT_EQ(form->addressView->superview(), form->operView.get());
  ASSERT_TRUE(form->addressModel());
  EXPECT_EQ(form->addressLabel->text(), "丙 13900000003 三路 3 号");
  // Read from the form without sending anything, which leaves the one claim below for the chosen
  // address.
  EXPECT_EQ(
      form->claimParameters(),
      Json({{"itemid", "324"}, {"frig_id", "7003"}, {"dosubmit", 1}, {"mobile", "13900000003"}, {"uoid", "603"}}));

  // Plays the pick from the address list: 602 takes the place of the default address in the label
  // as well as in the request.
  form->onDidTouchCellItem(BaseModel::make<AddressModel>(
      Json{{"id", "602"}, {"name", "乙"}, {"mobile", "13900000002"}, {"address", "二路 2 号"}}));
  EXPECT_EQ(form->addressLabel->text(), "乙 13900000002 二路 2 号");
  claim();
  const Json sent = requests(PrizeReceiveController::kAction).back().params;
  EXPECT_EQ(sent["uoid"], "602");
  EXPECT_EQ(sent["mobile"], "13900000002");
}

TEST_F(PrizeClaimTest, TheChecksComeFirstAndRefusalsKeepTheForm) {
  signIn();
  // One address, but not a default, so a delivery form opens with none chosen.
  station.addAction("user", "address/ls", [](const station::Request&) {
    return station::Reply::ok(
        Json::array({{{"id", "602"}, {"name", "乙"}, {"mobile", "1"}, {"address", "二路"}, {"default", 0}}}));
  });
  auto centre = openCentre();
  struct Case {
    const char* label;
    Json prize;
    const char* phone;
    const char* error;
  };
  for (const auto& c :
       std::initializer_list<Case>{{"pick-up without a phone", kPickUpPrize, "", "请输入手机号码"},
                                   {"delivery without an address", kDeliveryPrize, "", "请选择收货地址"}}) {
    auto form = openForm(*centre, c.prize);
    ASSERT_TRUE(form) << c.label;
    // Empties the number the form may have filled in. The delivery case has no phone either, yet
    // the missing address is what gets reported.
    form->phoneField->setText(c.phone);
    // Tapped directly, since claim() would wait for a request that must not come.
    ASSERT_TRUE(sb.driver.tap("确认领取")) << c.label;
    EXPECT_EQ(hudError(), c.error) << c.label;
    // Takes the form away without animation, so that the next case opens its own over the same
    // centre.
    nav->popViewController(false);
  }
  EXPECT_TRUE(requests(PrizeReceiveController::kAction).empty());

  // The server's refusal: its text in an alert, the form stays, the report carries the envelope's
  // message.
  Json expired = kPickUpPrize;
  // Only the id changes, to a prize the station holds to be expired. The form has nothing to
  // object to, so the claim does go out.
  expired["frig_id"] = "7001";
  auto form = openForm(*centre, expired);
  claim();
  settle();
  EXPECT_EQ(alertText(), "奖品已过期");
  EXPECT_EQ(nav->topViewController(), form.get());
  auto clicks = events("btn_click");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(extras(clicks[0])["label"], "奖品已过期");
}

TEST_F(PrizeClaimTest, AnExpiredRowRefusesTheClaimItselfAndAValidOneOpensTheForm) {
  signIn();
  auto centre = openCentre();
  ASSERT_TRUE(sb.driver.tap("未确定"));
  waitFor(PrizeListController::kItemGetRecordAction, 1);
  auto won = listOf(*centre, 1);
  ASSERT_EQ(won->datas().size(), 4u);
  auto* expired = dynamic_cast<PrizeCheckCell*>(won->tableView->cellForRowAtIndexPath({0, 3}));
  ASSERT_TRUE(expired);
  EXPECT_EQ(expired->timeBtn->currentTitle(), "已过期");
  // Called directly, because an expired row hides and disables its button and a tap could not
  // reach it.
  expired->receive();
  EXPECT_EQ(hudError(), "已过期不能领取");
  EXPECT_EQ(nav->topViewController(), centre.get());
  auto clicks = events("btn_click");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].properties["ctx"], "PrizeCheckCell");
  EXPECT_EQ(clicks[0].properties["pagename"], "奖品领取");
  EXPECT_EQ(extras(clicks[0])["label"], "已过期不能领取");

  auto* valid = dynamic_cast<PrizeCheckCell*>(won->tableView->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(valid);
  ASSERT_TRUE(sb.driver.tap(valid->receiveBtn.get()));
  sb.loop.advance(0.5);
  auto* form = dynamic_cast<PrizeReceiveController*>(nav->topViewController());
  ASSERT_TRUE(form);
  EXPECT_EQ(form->prizeModel()->frig_id, "7004");
  // Still the one report of the refusal above: opening the form adds none.
  EXPECT_EQ(events("btn_click").size(), 1u);
}

TEST_F(PrizeClaimTest, AListThatIsGoneIsNotCalledByTheNotification) {
  signIn();
  // Other observers may already be there, so the test compares with this count and not with zero.
  const size_t observersBefore =
      foundation::NotificationCenter::defaultCenter().observerCount(notifications::kPrizeReceiveNotification);
  {
    // The inner scope ends the test's own hold on the centre; the window and the navigation are
    // let go inside it, so that nothing here keeps the lists.
    auto centre = openCentre();
    EXPECT_EQ(foundation::NotificationCenter::defaultCenter().observerCount(notifications::kPrizeReceiveNotification),
              observersBefore + 1);
    sb.window->setRootViewController(nullptr);
    nav.reset();
  }
  sb.loop.drain();
  foundation::NotificationCenter::defaultCenter().post(notifications::kPrizeReceiveNotification);
  sb.loop.advance(0.5);
  // Still the one request made on opening: a list that was still called would have asked for page
  // 1 again.
  EXPECT_EQ(requests(PrizeListController::kExchangeRecordAction).size(), 1u);
  EXPECT_EQ(foundation::NotificationCenter::defaultCenter().observerCount(notifications::kPrizeReceiveNotification),
            observersBefore);
}

}  // namespace
}  // namespace prizes_test

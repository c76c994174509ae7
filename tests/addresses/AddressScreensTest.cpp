// The address list and the add form against the station: what the list shows, the default mark,
// deleting, the form's checks and what a save sends, and the list as a picker.
#include "points/PointsFixture.h"

#include "lib/DataCenter/models/user/AddressModel.h"
#include "view/user/AddAddressController.h"
#include "view/user/AddressListCell.h"
#include "view/user/UserAddressController.h"

#include "platform/foundation/Logger.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"

#include <mutex>

namespace address_screens_test {
namespace {

// A test signs in first, sets any station replies of its own, and then opens the list, because the
// list fetches its addresses as it is shown. A reply set after that reaches only later fetches.
class AddressScreensTest : public points_test::PointsWorld {
 protected:
  // Returns once the first fetch has been answered and laid out, so callers can read the rows
  // straight away.
  std::shared_ptr<UserAddressController> openList() {
    auto list = std::make_shared<UserAddressController>();
    showInNavigation(list);
    waitForIdle();
    return list;
  }
  // Turns the loop until no address request is on its way and the HUD spinner is gone.
  void waitForIdle() {
    // Gives work that is already queued a turn first; otherwise the condition below could hold
    // before a request has even started.
    sb.loop.advance(0.01);
    EXPECT_TRUE(sb.loop.runUntil(
        [] {
          return UserService::sharedInstance().netService().requestsInFlight() == 0 &&
                 ui::ProgressHUD::shared().display() != ui::ProgressHUD::Display::Spinner;
        },
        10));
    // The answer's remaining work and the layout have to be done before callers look for rows or
    // tap them.
    sb.loop.drain();
    sb.window->layoutIfNeeded();
  }
  // Matches the action without its query, so "address/ls?x=1" counts as "address/ls". An action
  // without a question mark is compared whole, since substr then takes everything.
  std::vector<station::Request> userRequests(const std::string& action) const {
    std::vector<station::Request> out;
    for (auto& r : station.requestLog())
      if (r.host == "user" && r.action.substr(0, r.action.find('?')) == action) out.push_back(r);
    return out;
  }
  // Leaves out rows for which the table has no cell, so the result can be shorter than the row
  // count. The cells are those of this moment: after a reload, call it again instead of reading an
  // older result.
  std::vector<std::shared_ptr<AddressListCell>> cells(UserAddressController& list) {
    std::vector<std::shared_ptr<AddressListCell>> out;
    auto table = list.tableView.lock();
    if (!table) return out;
    for (int64_t row = 0; row < table->numberOfRowsInSection(0); ++row)
      if (auto* cell = table->cellForRowAtIndexPath({0, row}))
        if (auto shown = std::dynamic_pointer_cast<AddressListCell>(cell->shared_from_this())) out.push_back(shown);
    return out;
  }
  // Counts the rows whose default mark is visible; a settled list with a default address should
  // give 1.
  static int marks(const std::vector<std::shared_ptr<AddressListCell>>& shown) {
    int n = 0;
    for (auto& c : shown) n += c->defaulImgView->isHidden() ? 0 : 1;
    return n;
  }
  // Returns null when the tap did not bring up the form, so callers assert the result before using
  // it. The half second lets the push animation finish.
  std::shared_ptr<AddAddressController> openForm(UserAddressController& list) {
    EXPECT_TRUE(sb.driver.tap("+"));
    sb.advance(0.5);
    auto* top = dynamic_cast<AddAddressController*>(nav->topViewController());
    EXPECT_TRUE(top);
    return top ? std::dynamic_pointer_cast<AddAddressController>(top->shared_from_this()) : nullptr;
  }
  // Empty unless the HUD is showing an error, so a spinner's or a success message's text is not
  // mistaken for one.
  std::string hudError() const {
    const auto& hud = ui::ProgressHUD::shared();
    return hud.display() == ui::ProgressHUD::Display::Error ? hud.status() : std::string();
  }
  // The reply holds its own copy of the addresses and stays the same for each fetch, so changes
  // made through other actions do not show up in it.
  void serveAddresses(Json addresses) {
    station.addAction("user", "address/ls",
                      [addresses](const station::Request&) { return station::Reply::ok(addresses); });
  }
};

// Text and booleans count by their integer value: "1" and true give 1, while the text "true" does
// not, and 2 is not 1 either.
TEST(AddressModelDefault, IsDefaultExactlyWhenTheIntegerValueOfDefaultIsOne) {
  struct Case {
    Json value;  // null: the key is missing
    bool isDefault;
  };
  for (const auto& c : std::initializer_list<Case>{{Json(1), true},
                                                   {Json("1"), true},
                                                   {Json(true), true},
                                                   {Json(0), false},
                                                   {Json(2), false},
                                                   {Json("true"), false},
                                                   {Json(), false}}) {
    // The record carries is_default as true in each case, so the false cases also prove that the
    // model reads "default" and not the key named like its field.
    Json record = {{"id", "1"}, {"is_default", true}};
    if (!c.value.is_null()) record["default"] = c.value;
    EXPECT_EQ(BaseModel::make<AddressModel>(record)->is_default, c.isDefault) << record.dump();
  }
}

TEST_F(AddressScreensTest, TheListShowsTheSampleAddressWithItsMark) {
  signIn();
  auto list = openList();
  EXPECT_EQ(list->titleLabel()->text(), "收货地址");
  auto shown = cells(*list);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->nameLabel->text(), "江瑜  13800138000");
  EXPECT_EQ(shown[0]->addressLabel->text(), "文三路 90 号");
  EXPECT_FALSE(shown[0]->defaulImgView->isHidden());
  EXPECT_EQ(list->eidotBtn()->tag(), UserAddressController::kEditTag);
  // The notice is taken out of the view tree when there are rows, not just hidden, which is why
  // its superview is what gets checked.
  EXPECT_FALSE(list->noticeView->superview());
  EXPECT_DOUBLE_EQ(shown[0]->frame().height(), 110);
}

TEST_F(AddressScreensTest, AnEmptyListShowsTheNoticeOverTheScreen) {
  signIn();
  serveAddresses(Json::array());
  auto list = openList();
  ASSERT_TRUE(list->noticeView->superview());
  // It sits in the controller's own view and not in the table, with the frame of the whole screen.
  EXPECT_EQ(list->noticeView->superview(), list->view());
  EXPECT_EQ(list->noticeView->frame(), ui::Screen::mainBounds());
  // The add button stays in reach over it.
  EXPECT_TRUE(sb.driver.find("+"));
}

// The form's checks and what a save sends. The address is the reader's: the usage record of the
// save names the action alone, and neither the program's log nor the station's holds its
// recipient, telephone number, postcode or street.
TEST_F(AddressScreensTest, TheFormChecksItsFieldsInOrderAndSavesWithTheDistrictChosen) {
  // Set up before the sign-in, so the captured log covers the whole run.
  foundation::log::ScopedCapture programLog;
  // Shared with the sink, which may be called from another thread; the mutex guards the text, and
  // the sink's own reference keeps both alive if an assertion ends the test early.
  auto stationLog = std::make_shared<std::pair<std::mutex, std::string>>();
  station.setLogSink([stationLog](const std::string& line) {
    std::lock_guard lock(stationLog->first);
    stationLog->second += line + "\n";
  });
  signIn();
  auto list = openList();
  auto form = openForm(*list);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->titleLabel()->text(), "添加收货地址");
  // The region cannot be typed by the reader; it comes from the picker, which also supplies the
  // district id.
  EXPECT_FALSE(form->areaField.lock()->isEnabled());
  // Holds a pointer to a member, so one loop can work through different fields of the same form.
  struct Step {
    std::weak_ptr<ui::TextField> AddAddressController::*field;
    const char* text;
    const char* errorBefore;  // the error a save shows while this field is still empty
  };
  // The rows stand in the order of the form's checks. Each save is tried before its own field is
  // filled, so with only the name entered the error asks for the telephone number.
  const Step steps[] = {{&AddAddressController::nameField, "王五", "请输入收货人姓名"},
                        {&AddAddressController::mobileField, "13900001111", "请输入联系人电话"},
                        {&AddAddressController::postField, "310013", "请输入邮政编码"}};
  for (const Step& step : steps) {
    ASSERT_TRUE(sb.driver.tap("保存"));
    EXPECT_EQ(hudError(), step.errorBefore);
    (form.get()->*step.field).lock()->setText(step.text);
  }
  // Only the region missing, even with the street typed.
  form->addressField.lock()->setText("古墩路 1 号");
  ASSERT_TRUE(sb.driver.tap("保存"));
  EXPECT_EQ(hudError(), "请选择所在区域");
  // Emptied again so that, once the region is chosen, the street is the one thing missing and its
  // own error can be seen.
  form->addressField.lock()->setText("");

  // The region from the picker.
  ASSERT_TRUE(sb.driver.tap(form->areaButton.get()));
  sb.advance(RwAreaPickerView::kSlideDuration);
  ASSERT_TRUE(form->locatePicker());
  EXPECT_EQ(form->locatePicker()->locatePicker()->selectedRowInComponent(0), 22);
  // Only the district wheel is turned; the province and the city stay on the rows the picker
  // opened with.
  ASSERT_TRUE(sb.driver.tap("西湖区"));
  ASSERT_TRUE(sb.driver.tap("确定"));
  sb.advance(RwAreaPickerView::kSlideDuration);
  EXPECT_EQ(form->areaField.lock()->text(), "浙江省杭州市西湖区");
  ASSERT_TRUE(sb.driver.tap("保存"));
  EXPECT_EQ(hudError(), "请输入详细地址");
  // None of the refused saves above may have reached the station.
  EXPECT_TRUE(userRequests("address/add").empty());

  form->addressField.lock()->setText("古墩路 1 号");
  ASSERT_TRUE(sb.driver.tap("保存"));
  waitForIdle();
  auto sent = userRequests("address/add");
  ASSERT_EQ(sent.size(), 1u);
  // The id belongs to the district tapped in the picker; the region's text alone would not provide
  // it.
  EXPECT_EQ(sent[0].params["districtid"], "330106");
  EXPECT_EQ(sent[0].params["is_default"], false);
  EXPECT_EQ(sent[0].params["address"], "古墩路 1 号");
  EXPECT_EQ(sent[0].params["name"], "王五");
  // Back on the list, which has fetched again and shows both.
  sb.advance(0.5);
  waitForIdle();
  EXPECT_EQ(nav->topViewController(), list.get());
  // One fetch from opening the list and one from coming back to it after the save.
  EXPECT_EQ(userRequests("address/ls").size(), 2u);
  auto shown = cells(*list);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1]->nameLabel->text(), "王五  13900001111");
  // The new address was sent with is_default false, so the sample address keeps the mark.
  EXPECT_EQ(marks(shown), 1);
  auto saves = events("btn_click");
  ASSERT_FALSE(saves.empty());
  EXPECT_EQ(saves.back().properties["pagename"], AddAddressController::kSaveAction);
  EXPECT_EQ(extras(saves.back())["label"], AddAddressController::kSaveAction);
  std::string records;
  for (const auto& e : services::AnalyticsMirror::shared().events()) records += e.properties.dump() + "\n";
  const std::string programLines = programLog.joined();
  std::string stationLines;
  {
    // The lock is held just for the copy, in a block of its own, so the sink can be replaced below
    // without it.
    std::lock_guard lock(stationLog->first);
    stationLines = stationLog->second;
  }
  station.setLogSink([](const std::string&) {});
  // The log still says what was done.
  EXPECT_NE(programLines.find("添加地址"), std::string::npos);
  // Finding the action here shows that the log was really captured; with an empty one the searches
  // below would pass without proving anything.
  EXPECT_NE(stationLines.find("address/add"), std::string::npos);
  for (const char* part : {"王五", "13900001111", "310013", "古墩路"}) {
    EXPECT_EQ(records.find(part), std::string::npos) << part << " in the usage records:\n" << records;
    EXPECT_EQ(programLines.find(part), std::string::npos) << part << " in the program's log:\n" << programLines;
    EXPECT_EQ(stationLines.find(part), std::string::npos) << part << " in the station's log:\n" << stationLines;
  }
}

TEST_F(AddressScreensTest, ARefusedSaveShowsTheEnvelopesMessage) {
  signIn();
  auto list = openList();
  auto form = openForm(*list);
  ASSERT_TRUE(form);
  form->nameField.lock()->setText("N");
  form->mobileField.lock()->setText("M");
  form->postField.lock()->setText("P");
  // Sets the text without the picker, so the form's own checks pass although no district id was
  // chosen, and the refusal has to come from the station.
  form->areaField.lock()->setText("R");
  form->addressField.lock()->setText("S");
  ASSERT_TRUE(sb.driver.tap("保存"));  // no district chosen: the station does not know the id
  waitForIdle();
  EXPECT_EQ(alertText(), "所在区域不存在");
  // The form stays open, so what was typed is not lost with the refusal.
  EXPECT_EQ(nav->topViewController(), form.get());
}

TEST_F(AddressScreensTest, AnotherRowsDefaultButtonLeavesOneMark) {
  signIn();
  // One default is a number and the other a text, and the fixed reply keeps 601 as the default
  // however often the list is fetched.
  serveAddresses(
      Json::array({{{"id", "601"}, {"name", "甲"}, {"mobile", "1"}, {"address", "一路"}, {"default", 1}},
                   {{"id", "602"}, {"name", "乙"}, {"mobile", "2"}, {"address", "二路"}, {"default", "0"}}}));
  // The server refuses: the list is fetched again and shows its one mark, not two.
  station.addAction("user", "address/setDefault",
                    [](const station::Request&) { return station::Reply::failure(20701, "地址不存在"); });
  auto list = openList();
  auto shown = cells(*list);
  ASSERT_EQ(shown.size(), 2u);
  ASSERT_TRUE(sb.driver.tap(shown[1]->defaultAddressBtn.get()));
  // The tapped row shows its mark without waiting, while the old one is still there. The refusal
  // is put right by the second fetch, not by taking the mark back in the cell.
  EXPECT_EQ(marks(shown), 2);  // at once, before the answer
  waitForIdle();
  EXPECT_EQ(userRequests("address/setDefault").size(), 1u);
  EXPECT_EQ(userRequests("address/setDefault")[0].params["id"], "602");
  EXPECT_EQ(alertText(), "地址不存在");
  EXPECT_EQ(userRequests("address/ls").size(), 2u);
  EXPECT_EQ(marks(cells(*list)), 1);
  // The already-default row's button does nothing.
  ASSERT_TRUE(sb.driver.tapAlertButton("好的"));
  // The cells are read again because the list has reloaded. The request count below stays at 1, so
  // this tap sent nothing.
  ASSERT_TRUE(sb.driver.tap(cells(*list)[0]->defaultAddressBtn.get()));
  waitForIdle();
  EXPECT_EQ(userRequests("address/setDefault").size(), 1u);
}

TEST_F(AddressScreensTest, MakingAnotherAddressTheDefaultMovesTheOneMark) {
  signIn();
  bool added = false;
  // Adds the second address through the service and not the form. Both callbacks end the wait, so
  // a refused save would show up in the row count below.
  UserService::sharedInstance().addAddress(
      "王五", "330106", "古墩路 1 号", "310013", "13900001111", false, [&](const ResponseModel&) { added = true; },
      [&](const std::string&) { added = true; });
  ASSERT_TRUE(sb.loop.runUntil([&] { return added; }, 10));
  auto list = openList();
  ASSERT_EQ(cells(*list).size(), 2u);
  const std::string newId = cells(*list)[1]->model()->id.value_or("");
  // The button is found by the address id in its identifier, so the tap does not depend on where
  // the row stands.
  ASSERT_TRUE(sb.driver.tap(sb.driver.findPath("#defaultAddress-" + newId)));
  waitForIdle();
  auto sent = userRequests("address/setDefault");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params["id"], newId);
  auto shown = cells(*list);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(marks(shown), 1);
  // The mark has moved to the second row while the order of the rows has stayed as it was.
  EXPECT_FALSE(shown[1]->defaulImgView->isHidden());
  auto taps = events("btn_click");
  ASSERT_FALSE(taps.empty());
  EXPECT_EQ(extras(taps.back())["label"], "设为默认收货地址");
}

TEST_F(AddressScreensTest, SwipeAndDeleteSendsTheRowsId) {
  signIn();
  auto list = openList();
  auto shown = cells(*list);
  ASSERT_EQ(shown.size(), 1u);
  // The same button switches between editing and cancelling, and its tag tells which of the two it
  // offers. The deletion below starts from a swipe, outside the editing mode.
  ASSERT_TRUE(sb.driver.tap("编辑"));
  EXPECT_EQ(list->eidotBtn()->tag(), UserAddressController::kCancelTag);
  ASSERT_TRUE(sb.driver.tap("取消"));
  EXPECT_EQ(list->eidotBtn()->tag(), UserAddressController::kEditTag);
  ASSERT_TRUE(sb.driver.swipe(sb.driver.find("江瑜  13800138000"), ui::SwipeLeft));
  ASSERT_EQ(list->tableView.lock()->rowShowingDeleteConfirmationForTesting(), (ui::IndexPath{0, 0}));
  ASSERT_TRUE(sb.driver.tap("删除"));
  waitForIdle();
  auto sent = userRequests("address/delete");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params["id"], "501");
  EXPECT_TRUE(cells(*list).empty());
  // Deleting the last address has to bring up the same notice as a list that was empty from the
  // start.
  EXPECT_TRUE(list->noticeView->superview());
}

class PickingForm : public UserAddressDelegate {
 public:
  // Keeps a shared reference, so the address can still be read after the list has left the screen.
  void onDidTouchCellItem(const std::shared_ptr<AddressModel>& address) override { picked.push_back(address); }
  std::vector<std::shared_ptr<AddressModel>> picked;
};

TEST_F(AddressScreensTest, WithADelegateATappedRowIsHandedOverAndTheListGoesBack) {
  signIn();
  // Gives the list a screen to go back to, since openList would make the list the one shown first.
  auto below = std::make_shared<BaseViewController>("");
  showInNavigation(below);
  PickingForm picker;
  auto list = std::make_shared<UserAddressController>();
  // Set before the push, so the list already has its delegate when it appears and the row is
  // tapped.
  list->setDelegate(&picker);
  nav->pushViewController(list, false);
  waitForIdle();
  ASSERT_TRUE(sb.driver.tap("江瑜  13800138000"));
  sb.advance(0.5);
  ASSERT_EQ(picker.picked.size(), 1u);
  EXPECT_EQ(picker.picked[0]->id, "501");
  EXPECT_EQ(nav->topViewController(), below.get());
}

TEST_F(AddressScreensTest, WithoutADelegateATappedRowDoesNothing) {
  signIn();
  auto list = openList();
  ASSERT_TRUE(sb.driver.tap("文三路 90 号"));
  sb.advance(0.5);
  // The tap has neither left the list nor opened another screen, which is how the list behaves
  // when it is not used as a picker.
  EXPECT_EQ(nav->topViewController(), list.get());
}

}  // namespace
}  // namespace address_screens_test

// Figures the service spoiled, as the store screens show them: stock and balances read as counts
// (never below 0, digits however large), and an order's total is one figure on the form and in its
// confirmation, refused before it is sent when the balance does not cover it.
#include "PointsFixture.h"

#include "view/store/GameRoomController.h"
#include "view/store/StoreDetailController.h"
#include "view/store/StoreExchangeController.h"
#include "view/store/StoreListCell.h"
#include "view/store/StoreListController.h"
#include "view/store/StoreSubmitModalView.h"
#include "view/store/StroeViewController.h"
#include "view/user/UserCenterController.h"

#include "platform/ui/ProgressHUD.h"

#include <functional>

namespace points_test {
namespace {

class StoreFiguresTest : public PointsWorld {
 protected:
  // The signed-in user's account as the service keeps it from now on; the user record is read
  // again, as a screen's refresh would, so that the app holds it too.
  void spoilAccount(const Json& gold) {
    auto auth = UserService::sharedInstance().auth();
    ASSERT_TRUE(auth);
    station.withSignedInUser({{"auth", *auth}}, [&](Json& user) {
      user["mymoney"][0]["fum_gold"] = gold;
      user["mymoney"][0]["fum_gold_total"] = gold;
      return station::Reply::ok(Json::object());
    });
    bool done = false;
    UserService::sharedInstance().profile([&](const ResponseModel&) { done = true; },
                                          [&](const std::string&) { done = true; });
    ASSERT_TRUE(sb.loop.runUntil([&] { return done; }, 10));
  }
  // The station's first sample item (a pick-up item, 20 a piece) with some fields replaced; every
  // list and detail request answers with it.
  void serveItem(const Json& changes) {
    Json item = station.data("store")["items"][0];
    item.erase("tag");
    for (auto it = changes.begin(); it != changes.end(); ++it) item[it.key()] = it.value();
    station.addAction("fun", "award/lists",
                      [item](const station::Request&) { return station::Reply::ok(Json::array({item})); });
    station.addAction("fun", "award/info",
                      [item](const station::Request&) { return station::Reply::ok(Json::array({item})); });
  }
  std::shared_ptr<StoreSubmitModalView> overlay() const {
    for (const auto& v : sb.window->subviews())
      if (auto o = std::dynamic_pointer_cast<StoreSubmitModalView>(v)) return o;
    return nullptr;
  }
  static std::string attributed(const ui::Label& label) {
    return label.attributedText() ? label.attributedText()->string() : label.text();
  }
};

// A stock that cannot be (below 0, past 64 bits) is neither none left nor plenty: it reads as
// unknown.
TEST_F(StoreFiguresTest, AStockThatCannotBeReadsAsUnknown) {
  struct Case {
    const char* name;
    Json stock;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"a stock", "12", "剩余12件"},
      {"none", "0", "剩余0件"},
      {"negative", "-5", "剩余—件"},
      {"negative number", -5, "剩余—件"},
      {"far below 0", -1e20, "剩余—件"},
      {"not a number shows as sent", "售罄", "剩余售罄件"},
      {"plentiful", "5000", "奖品充足"},
      {"the largest that fits", "9223372036854775807", "奖品充足"},
      {"twenty-three digits", "12345678901234567890123", "剩余—件"},
      {"a number past 64 bits", 1e20, "剩余—件"},
  };
  size_t asked = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    serveItem({{"fa_store", c.stock}});
    auto list = std::make_shared<StoreListController>();
    list->setStoreType(0);
    showInNavigation(list);
    waitFor("award/lists", ++asked);
    auto* cell = dynamic_cast<StoreListCell*>(list->tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->numStatusBtn->titleForState(ui::ControlStateNormal), c.shown);
  }
}

TEST_F(StoreFiguresTest, TheBalanceReadsAsACountOnEveryScreen) {
  signIn();
  struct Case {
    const char* name;
    Json gold;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"digits", "1280", "1280"},
      {"a number", 1280, "1280"},
      {"a number past 64 bits", 1e20, "100000000000000000000"},
      {"a whole number written with a fraction", 3.0e16, "30000000000000000"},
      {"negative", -5, "0"},
      {"negative text", "-5", "0"},
  };
  // Each screen that shows the balance, and what it shows of it.
  struct Screen {
    const char* name;
    std::function<std::string()> open;
  };
  const std::vector<Screen> screens = {
      {"user centre",
       [&] {
         auto centre = std::make_shared<UserCenterController>();
         showInNavigation(centre);
         settle();
         return attributed(*centre->fumGoldLabel);
       }},
      {"game room",
       [&] {
         auto room = std::make_shared<GameRoomController>();
         room->setRoomId("12");
         showInNavigation(room);
         settle();
         return attributed(*room->fumGoldLabel);
       }},
      {"store page",
       [&] {
         auto page = std::make_shared<StroeViewController>();
         showInNavigation(page);
         settle();
         return page->numberLabel->text() + " 个";  // the total alone, without a unit
       }},
  };
  for (const auto& c : cases) {
    spoilAccount(c.gold);
    for (const auto& screen : screens)
      EXPECT_EQ(screen.open(), std::string(c.shown) + " 个") << c.name << " on the " << screen.name;
  }
}

// A price reads as a count on the list, the detail and the order form, and the order counts with it.
TEST_F(StoreFiguresTest, APriceReadsAsACountOnEveryScreen) {
  signIn();
  spoilAccount(1e20);
  struct Case {
    const char* name;
    Json price;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"digits", "20", "20"},
      {"leading zeros", "020", "20"},
      {"a number", 20, "20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    station.clearRequestLog();
    serveItem({{"fa_gold", c.price}});
    auto list = std::make_shared<StoreListController>();
    list->setStoreType(0);
    showInNavigation(list);
    waitFor("award/lists", 1);
    auto* cell = dynamic_cast<StoreListCell*>(list->tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(cell && cell->numLabel);
    EXPECT_EQ(attributed(*cell->numLabel), std::string(c.shown) + " 小Pemmo");

    auto detail = std::make_shared<StoreDetailController>();
    detail->setFaId("301");
    showInNavigation(detail);
    waitFor("award/info", 1);
    ASSERT_TRUE(detail->goldLabel);
    EXPECT_EQ(detail->goldLabel->text(), "需要" + std::string(c.shown) + " 小Pemmo");
    ASSERT_TRUE(sb.driver.tap("立即兑换"));
    sb.loop.advance(0.6);
    settle();
    auto* form = dynamic_cast<StoreExchangeController*>(nav->topViewController());
    ASSERT_TRUE(form);
    EXPECT_EQ(attributed(*form->totalLabel), std::string(c.shown) + " 小Pemmo");
    EXPECT_EQ(form->totalLabel->text().find('-'), std::string::npos);
    station.clearRequestLog();
  }
}

// A price no count can be (below 0, past what an order can count with, no number) is a wrong value,
// never a free prize: the list shows the item without one, and the detail offers no exchange of it.
TEST_F(StoreFiguresTest, APriceThatCannotBeIsNoPrice) {
  signIn();
  struct Case {
    const char* name;
    Json price;
    const char* shown;  // null: no price
  };
  const std::vector<Case> cases = {
      {"the largest that fits", "9223372036854775807", "9223372036854775807"},
      {"one past 64 bits", "9223372036854775808", nullptr},
      {"twenty digits", "99999999999999999999", nullptr},
      {"a number of 309 digits", 1e308, nullptr},
      {"negative text", "-5", nullptr},
      {"negative number", -5, nullptr},
      {"no number", "免费", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    station.clearRequestLog();
    serveItem({{"fa_gold", c.price}, {"fa_exchange", "1"}});
    auto list = std::make_shared<StoreListController>();
    list->setStoreType(0);
    showInNavigation(list);
    waitFor("award/lists", 1);
    auto* cell = dynamic_cast<StoreListCell*>(list->tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(cell && cell->numLabel);
    EXPECT_EQ(!cell->numLabel->isHidden(), c.shown != nullptr);
    if (c.shown) {
      EXPECT_EQ(attributed(*cell->numLabel), std::string(c.shown) + " 小Pemmo");
    }
    if (!c.shown) {
      EXPECT_FALSE(sb.driver.findContaining("小Pemmo")) << sb.driver.dump();
    }

    auto detail = std::make_shared<StoreDetailController>();
    detail->setFaId("301");
    showInNavigation(detail);
    waitFor("award/info", 1);
    ASSERT_TRUE(detail->bottomView && detail->goldLabel);
    EXPECT_EQ(!detail->bottomView->isHidden(), c.shown != nullptr);
    EXPECT_EQ(detail->goldLabel->text().find("922337203685477580") != std::string::npos, c.shown != nullptr);
    EXPECT_EQ(sb.driver.isShowing("立即兑换"), c.shown != nullptr);
    station.clearRequestLog();
  }
}

// The order form and its confirmation show one total, in 64 bits; an order the balance does not
// cover is refused on the form, and nothing is sent.
TEST_F(StoreFiguresTest, AnOrderShowsOneTotalAndOneTheUserCannotAffordIsNotSent) {
  signIn();
  struct Case {
    const char* name;
    Json price;
    Json balance;
    int adds;  // taps on "+"
    const char* total;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"past 32 bits, covered", "5000000000", 1e20, 0, "5000000000", false},
      {"past 32 bits twice, covered", "5000000000", 1e20, 1, "10000000000", false},
      {"past 32 bits, not covered", "5000000000", "1280", 0, "5000000000", true},
      {"within 32 bits, not covered", "700", "1280", 1, "1400", true},
      {"exactly covered", "640", "1280", 1, "1280", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    spoilAccount(c.balance);
    serveItem({{"fa_gold", c.price}});
    auto detail = std::make_shared<StoreDetailController>();
    detail->setFaId("301");
    showInNavigation(detail);
    waitFor("award/info", 1);
    ASSERT_TRUE(sb.driver.tap("立即兑换"));
    sb.loop.advance(0.6);
    settle();
    auto* form = dynamic_cast<StoreExchangeController*>(nav->topViewController());
    ASSERT_TRUE(form);
    for (int i = 0; i < c.adds; ++i) ASSERT_TRUE(sb.driver.tap(form->addBut.get()));
    EXPECT_EQ(attributed(*form->totalLabel), std::string(c.total) + " 小Pemmo");

    station.clearRequestLog();
    ui::ProgressHUD::shared().dismiss();
    ASSERT_TRUE(sb.driver.tap("提交订单"));
    if (c.refused) {
      EXPECT_FALSE(overlay());
      EXPECT_EQ(ui::ProgressHUD::shared().display(), ui::ProgressHUD::Display::Error);
      EXPECT_EQ(ui::ProgressHUD::shared().status(), "小Pemmo不足");
    } else {
      auto o = overlay();
      ASSERT_TRUE(o);
      EXPECT_EQ(attributed(*o->totalLabel), std::string(c.total) + " 小Pemmo");
      EXPECT_EQ(o->numLabel->text(), std::to_string(c.adds + 1));
      o->didTouchCancelBtn();
    }
    settle();
    EXPECT_TRUE(requests("award/exchange").empty());
    station.clearRequestLog();
  }
}

}  // namespace
}  // namespace points_test

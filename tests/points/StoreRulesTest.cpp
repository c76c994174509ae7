// What the store screens show of an item, and the balance from the user record.
#include "request/RequestSupport.h"

#include "lib/DataCenter/class/userService/UserInfo.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "lib/DataCenter/models/store/MymoneyModel.h"
#include "lib/DataCenter/models/store/StoreModel.h"
#include "view/store/StoreDisplay.h"

#include <gtest/gtest.h>

namespace points_test {
namespace {

// Checks, without opening a screen, the rules that turn an item's raw server fields into what the
// store screens show, and how the balance is read from the signed-in user's record. Items are
// built from JSON by item(), so that a number, a null or a stray word goes through the model
// before it reaches store_display. The last test works on the shared UserService instead: it
// clears and saves the record for each case, and clears it once more at the end.
std::shared_ptr<StoreModel> item(const Json& fields) { return BaseModel::make<StoreModel>(fields); }

TEST(StoreRulesTest, StockExchangedCountWayAndExchangeability) {
  struct StockCase {
    // Json rather than text, so that a case can also be a number or null.
    Json store;
    const char* text;
    const char* image;
  };
  // 99 and 100 are the two sides of the limit: from 100 on the count gives way to 奖品充足. A word is
  // shown as it came, a negative stock or one too long for 64 bits becomes a dash, and null leaves
  // the place of the number empty.
  for (const auto& c : std::initializer_list<StockCase>{{"99", "剩余99件", "store_shao"},
                                                        {"100", "奖品充足", "store_duo"},
                                                        {"abc", "剩余abc件", "store_shao"},
                                                        {250, "奖品充足", "store_duo"},
                                                        {-5, "剩余—件", "store_shao"},
                                                        {"99999999999999999999999", "剩余—件", "store_shao"},
                                                        {nullptr, "剩余件", "store_shao"}}) {
    auto stock = store_display::stock(*item({{"fa_store", c.store}}));
    EXPECT_EQ(stock.text, c.text) << c.store;
    EXPECT_EQ(stock.image, c.image) << c.store;
  }

  // The count is the number offered minus the stock: 10 - 3 = 7. Text that is no number gives 0,
  // and so must the lowest 64-bit value, from which taking 1 would overflow.
  struct CountCase {
    const char* number;
    const char* store;
    const char* text;
  };
  // A stock above the number offered means nobody has exchanged one yet, never a negative count.
  for (const auto& c : std::initializer_list<CountCase>{{"10", "3", "7人兑换"},
                                                        {"3", "10", "0人兑换"},
                                                        {"x", "", "0人兑换"},
                                                        {"-9223372036854775808", "1", "0人兑换"}})
    EXPECT_EQ(store_display::exchangedText(*item({{"fa_number", c.number}, {"fa_store", c.store}})), c.text)
        << c.number << " - " << c.store;

  struct WayCase {
    Json way;
    bool pickUp;
    const char* image;
  };
  // Pick-up needs the exact text: the same words with a trailing space are treated as post, and so
  // is a null.
  for (const auto& c : std::initializer_list<WayCase>{{"定点兑换", true, "store_location"},
                                                      {"定点兑换 ", false, "store_post"},
                                                      {"快递到家", false, "store_post"},
                                                      {nullptr, false, "store_post"}}) {
    EXPECT_EQ(store_display::isPickUp(*item({{"fa_way", c.way}})), c.pickUp) << c.way;
    EXPECT_EQ(store_display::wayImage(*item({{"fa_way", c.way}})), c.image) << c.way;
  }

  struct ExchangeCase {
    Json fields;
    bool exchangeable;
  };
  // A missing or null fa_hide doesn't stop the exchange, but a missing fa_exchange does. The
  // number 1 counts the same as the text "1".
  for (const auto& c : std::initializer_list<ExchangeCase>{{{{"fa_exchange", "1"}, {"fa_hide", "0"}}, true},
                                                           {{{"fa_exchange", "1"}, {"fa_hide", "1"}}, false},
                                                           {{{"fa_hide", "0"}}, false},
                                                           {{{"fa_exchange", "1"}}, true},
                                                           {{{"fa_exchange", 1}, {"fa_hide", nullptr}}, true}})
    EXPECT_EQ(store_display::isExchangeable(*item(c.fields)), c.exchangeable) << c.fields.dump();
}

TEST(StoreRulesTest, PricesPicturesAndTheTwentyFiveTextFields) {
  // The pictures come as one string joined by ;; and the part before the first joint is taken. The
  // price is given as a number here and still reads 100 in both price texts.
  auto three = item({{"fa_pics", "http://a/1.png;;http://a/2.png;;http://a/3.png"}, {"fa_gold", 100}});
  EXPECT_EQ(store_display::firstPicture(*three), "http://a/1.png");
  // An empty string and a missing key both mean no picture, not a picture with an empty address.
  EXPECT_FALSE(store_display::firstPicture(*item({{"fa_pics", ""}})));
  EXPECT_FALSE(store_display::firstPicture(*item(Json::object())));
  EXPECT_EQ(store_display::listPriceText(*three), "100 小Pemmo");
  EXPECT_EQ(store_display::detailPriceText(*three), "需要100 小Pemmo");

  const ui::Color red = ui::Color::rgb255(226, 18, 0), grey = ui::Color::rgb255(146, 146, 146);
  auto price = store_display::priceText("100", 14, red, grey);
  EXPECT_EQ(price.string(), "100 小Pemmo");
  // The price has three characters, so 0 to 2 are red and everything after them, the space
  // included, is grey; the font is the same throughout.
  for (size_t i = 0; i < price.length(); ++i) {
    EXPECT_EQ(price.colorAtForTesting(i), i < 3 ? red : grey) << i;
    EXPECT_EQ(price.fontAt(i), ui::Font::systemFont(14)) << i;
  }

  // Every server key of the item fills its text field; numbers arrive as their decimal text.
  const char* keys[] = {
      "fa_money",   "fa_order",         "fa_id",         "fa_exchange",  "fa_way_text", "fa_pics",
      "fa_tuijian", "fa_gameget",       "fa_store_text", "fa_title",     "fa_number",   "fa_title_short",
      "fat_id",     "fa_exchange_text", "fa_type",       "fc_id",        "fa_way",      "fa_info",
      "fa_store",   "fa_gold",          "fa_discount",   "fa_pic_small", "fa_end_time", "fa_exchange_end_time",
      "fa_hide"};
  Json all = Json::object();
  // Each key gets its own position as its value, so a field filled from the wrong key shows at
  // once: fa_id, the third key, must read back as "2".
  int n = 0;
  for (const char* key : keys) all[key] = n++;
  // A key the model has no field for must not disturb the others.
  all["unknown"] = "x";
  auto full = item(all);
  // Entry i here and entry i of keys must name the same field. A new field goes into both arrays
  // at the same place, and the 25 in the loop below grows with them.
  const model_mapping::Text StoreModel::*fields[] = {
      &StoreModel::fa_money,     &StoreModel::fa_order,         &StoreModel::fa_id,
      &StoreModel::fa_exchange,  &StoreModel::fa_way_text,      &StoreModel::fa_pics,
      &StoreModel::fa_tuijian,   &StoreModel::fa_gameget,       &StoreModel::fa_store_text,
      &StoreModel::fa_title,     &StoreModel::fa_number,        &StoreModel::fa_title_short,
      &StoreModel::fat_id,       &StoreModel::fa_exchange_text, &StoreModel::fa_type,
      &StoreModel::fc_id,        &StoreModel::fa_way,           &StoreModel::fa_info,
      &StoreModel::fa_store,     &StoreModel::fa_gold,          &StoreModel::fa_discount,
      &StoreModel::fa_pic_small, &StoreModel::fa_end_time,      &StoreModel::fa_exchange_end_time,
      &StoreModel::fa_hide};
  for (int i = 0; i < 25; ++i) EXPECT_EQ((*full).*fields[i], std::to_string(i)) << keys[i];
}

TEST(StoreRulesTest, TheBalanceIsTheFirstAccountOfTheSignedInUser) {
  request_test::setUpRequestState();
  struct Case {
    Json mymoney;
    std::optional<std::string> gold;
  };
  // The balance needs an array with an entry in it, and the first entry wins: 1280, not 5. A bare
  // object gives none even though it holds a fum_gold.
  for (const auto& c : std::initializer_list<Case>{
           {Json::array({{{"fum_gold", "1280"}, {"fum_gold_total", "3560"}}, {{"fum_gold", "5"}}}), "1280"},
           {Json::array(), std::nullopt},
           {Json{{"fum_gold", "7"}}, std::nullopt},
           {"1280", std::nullopt}}) {
    // Cleared before each save, so that a balance left from the case before can't pass for this
    // one's.
    UserService::sharedInstance().removeUserInfo();
    UserService::sharedInstance().saveUserInfo(
        {{"userid", "1001"}, {"auth", "token"}, {"nickname", "江小鱼"}, {"mymoney", c.mymoney}});
    auto account = MymoneyModel::current(UserService::sharedInstance());
    // No account at all and an account without fum_gold both come out as nullopt here.
    EXPECT_EQ(account ? account->fum_gold : std::nullopt, c.gold) << c.mymoney.dump();
  }
  // With no user record there is no account. This also leaves the shared service without a user
  // for the tests that follow.
  UserService::sharedInstance().removeUserInfo();
  EXPECT_FALSE(MymoneyModel::current(UserService::sharedInstance()));
}

}  // namespace
}  // namespace points_test

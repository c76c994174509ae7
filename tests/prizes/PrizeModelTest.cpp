// The prize record: how an element of a prize list fills it, and what it says about expiry and
// collection.
#include "lib/DataCenter/models/store/PrizeModel.h"
#include "view/store/PrizeListCell.h"

#include <gtest/gtest.h>

namespace {

// The last two keys, fa_unknown and fa_title_short, are there to be harmless: building the record
// must still succeed, and fa_title must stay 保温杯 although fa_title_short starts with the same
// letters.
TEST(PrizeModelTest, AnElementFillsEveryFieldByItsKey) {
  const Json element = {{"fre_id", "9001"},
                        {"frig_way_info", "积分兑换"},
                        {"fre_return_code", "318204"},
                        {"fre_ifget", "0"},
                        {"fa_title", "保温杯"},
                        {"frig_ifget_info", "未领取"},
                        {"fa_id", "301"},
                        {"request_time", "2026-12-01 10:20:00"},
                        {"fa_pic_small", "http://host/p.png"},
                        {"frig_time", 1765500000},
                        {"fa_exchange_end_time", "2027-03-31"},
                        {"status", "1"},
                        {"REMOTE_ADDR", "221.12.10.8"},
                        {"frig_end_info", "2027-03-31"},
                        {"frig_end_mark", "0"},
                        {"HTTP_X_FORWARDED_FOR", ""},
                        {"fa_exchange_days", "30"},
                        {"fc_id", "5"},
                        {"frig_id", "7001"},
                        {"fa_way", "定点兑换"},
                        {"frig_way", "game"},
                        {"fu_uid", "1001"},
                        {"fa_unknown", "ignored"},
                        {"fa_title_short", "not a prize field"}};
  auto prize = BaseModel::make<PrizeModel>(element);
  EXPECT_EQ(prize->fre_id, "9001");
  EXPECT_EQ(prize->frig_way_info, "积分兑换");
  EXPECT_EQ(prize->fre_return_code, "318204");
  EXPECT_EQ(prize->fa_title, "保温杯");
  EXPECT_EQ(prize->frig_ifget_info, "未领取");
  EXPECT_EQ(prize->fa_id, "301");
  EXPECT_EQ(prize->fa_pic_small, "http://host/p.png");
  EXPECT_EQ(prize->frig_time, 1765500000);
  EXPECT_EQ(prize->REMOTE_ADDR, "221.12.10.8");
  // An empty text counts as a value and has to arrive as one. A missing key is different: the next
  // test expects such text fields to test false.
  EXPECT_EQ(prize->HTTP_X_FORWARDED_FOR, "");
  EXPECT_EQ(prize->frig_end_info, "2027-03-31");
  EXPECT_EQ(prize->frig_id, "7001");
  EXPECT_EQ(prize->fa_way, "定点兑换");
  EXPECT_EQ(prize->fu_uid, "1001");
}

TEST(PrizeModelTest, TheTimeTakesANumberOrANumericTextAndMissingKeysStayEmpty) {
  struct Case {
    const char* label;
    Json element;
    int64_t time;
  };
  // Both spellings of 1765500000 must give the same integer. The other three rows give 0, so a
  // time of 0 does not tell a missing key from null or from a value of the wrong type; even an
  // array holding a single number is not unpacked.
  for (const auto& c : std::initializer_list<Case>{
           {"number", {{"frig_time", 1765500000}}, 1765500000},
           {"numeric text", {{"frig_time", "1765500000"}}, 1765500000},
           {"missing", Json::object(), 0},
           {"null", {{"frig_time", nullptr}}, 0},
           {"not a number", {{"frig_time", Json::array({1})}}, 0},
       }) {
    auto prize = BaseModel::make<PrizeModel>(c.element);
    EXPECT_EQ(prize->frig_time, c.time) << c.label;
    // The elements here hold at most frig_time, so filling one field, or failing to, must leave
    // these text fields unset.
    EXPECT_FALSE(prize->fre_id) << c.label;
    EXPECT_FALSE(prize->fre_return_code) << c.label;
    EXPECT_FALSE(prize->frig_end_mark) << c.label;
  }
  // A null text value is skipped, not turned into a text.
  EXPECT_FALSE(BaseModel::make<PrizeModel>(Json{{"fa_title", nullptr}})->fa_title);
}

TEST(PrizeModelTest, ExpiryAndCollectionReadTheirMarks) {
  struct Case {
    Json element;
    bool expired;
    bool collected;
  };
  // The marks are texts in most rows. "01" counts as collected, so a plain comparison with "1"
  // would break that row, and the last row passes the number 1 instead of a text. An empty or
  // missing mark means no. The row with both fre_ifget "1" and a code shows that holding a code
  // does not stop a prize from being collected.
  for (const auto& c : std::initializer_list<Case>{
           {{{"frig_end_mark", "1"}}, true, false},
           {{{"frig_end_mark", "0"}}, false, false},
           {{{"frig_end_mark", ""}}, false, false},
           {Json::object(), false, false},
           {{{"fre_ifget", "1"}, {"fre_return_code", "318204"}}, false, true},
           {{{"fre_ifget", "01"}}, false, true},
           {{{"fre_ifget", "0"}}, false, false},
           {{{"fre_ifget", 1}}, false, true},
       }) {
    auto prize = BaseModel::make<PrizeModel>(c.element);
    // Both answers are checked for each row, so setting one mark must not switch on the other. The
    // dumped element names the failing row.
    EXPECT_EQ(prize->isExpired(), c.expired) << c.element.dump();
    EXPECT_EQ(prize->isCollected(), c.collected) << c.element.dump();
  }
}

// A filled code comes out as stars with none of its digits left, while an empty one stays empty,
// so a row without a code does not appear to have one.
TEST(PrizeModelTest, TheRowsConsoleLineNeverCarriesTheCode) {
  EXPECT_EQ(PrizeListCell::maskedCode("318204"), "******");
  EXPECT_EQ(PrizeListCell::maskedCode(""), "");
}

}  // namespace

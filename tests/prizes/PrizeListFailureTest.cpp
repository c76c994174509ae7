// The exchange records that could not be had say why and ask again; a code beyond reason is no code.
#include "PrizesFixture.h"
#include "support/AlertTaps.h"
#include "support/SpoiledReplies.h"

#include "lib/DataCenter/models/store/PrizeModel.h"
#include "view/common/BaseViewController.h"
#include "view/store/PrizeListCell.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"

#include <mutex>
#include <optional>

namespace prizes_test {
namespace {

// Covers exchange records whose reply can't be used: the list must say why and offer a reload, and
// a tap on that must bring the records. Through answer() a test sets the reply the station gives,
// and answer(std::nullopt) goes back to one good record. The first test does this for each bad
// reply in turn, opening a new centre, mending the reply and tapping. The second needs no list and
// checks on a single cell what passes for a code.
class PrizeListFailureTest : public PrizesWorld {
 protected:
  void SetUp() override {
    PrizesWorld::SetUp();
    foundation::UserDefaults::standard().setBool(PrizeWarningView::kReadKey, true);
    // Installed once; the reply is looked up at each request, so answer() takes effect from the
    // next one.
    station.addAction("fun", PrizeListController::kExchangeRecordAction, [this](const station::Request&) {
      // The test may change the reply while the station is answering, so both sides take the lock.
      std::lock_guard lock(mutex);
      if (spoiled) return *spoiled;
      return station::Reply::ok(
          {{"lists", Json::array({{{"fa_title", "保温杯"}, {"fa_id", "301"}, {"fre_return_code", "318204"}}})}});
    });
  }
  void answer(std::optional<station::Reply> reply) {
    std::lock_guard lock(mutex);
    spoiled = std::move(reply);
  }
  std::mutex mutex;
  // Empty means the good reply with its one record.
  std::optional<station::Reply> spoiled;
};

TEST_F(PrizeListFailureTest, AFailedFirstPageSaysWhyAndATapBringsTheRecords) {
  std::vector<testing_support::SpoiledReply> cases = testing_support::failedAndSpoiledReplies();
  // Records that are no list, whatever they are instead, are no page: never an empty list.
  for (const Json& shape : {Json(42), Json::array({{{"fa_title", "保温杯"}}}), Json{{"lists", "保温杯"}},
                            Json{{"lists", 7}}, Json{{"lists", {{"fa_title", "保温杯"}}}}})
    cases.push_back({"data " + shape.dump(), station::Reply::ok(shape), ResponseModel::kUnreadableText});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer(c.reply);
    // Requests add up over all cases: opening the centre makes number before + 1, and the tap on
    // the reload makes before + 2.
    const size_t before = requests(PrizeListController::kExchangeRecordAction).size();
    auto centre = openCentre(before);
    auto list = listOf(*centre, 0);
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->datas().empty());
    const std::string sentence = list->loadFailureText();
    EXPECT_FALSE(sentence.empty()) << sb.driver.dump();
    // A case without a set wording only needs some sentence to be there.
    if (!c.reads.empty()) {
      EXPECT_EQ(sentence, c.reads);
    }
    EXPECT_TRUE(sb.driver.isShowing(sentence)) << sentence;
    auto* reload = dynamic_cast<ui::Label*>(sb.driver.find(BaseViewController::kReloadText));
    ASSERT_TRUE(reload) << sb.driver.dump();
    EXPECT_NE(ui::ProgressHUD::shared().display(), ui::ProgressHUD::Display::Spinner);

    // Has to come before the tap, whose request would otherwise meet the bad reply again.
    answer(std::nullopt);
    // The label's place in window coordinates. Tapping that point, not the label object, shows
    // that it can be touched where it is drawn.
    const ui::Rect drawnAt = reload->convertRectToView(reload->bounds(), nullptr);
    ASSERT_TRUE(sb.driver.tapAt({drawnAt.midX(), drawnAt.midY()}));
    waitFor(PrizeListController::kExchangeRecordAction, before + 2);
    EXPECT_EQ(list->datas().size(), 1u);
    EXPECT_EQ(list->loadFailureText(), "");
    // The label is gone after the reload, so the reload pointer must not be used from here on.
    EXPECT_EQ(sb.driver.find(BaseViewController::kReloadText), nullptr);
    EXPECT_TRUE(sb.driver.isShowing("保温杯"));
    // Alerts and the old centre go before the next case opens its own.
    testing_support::closeAlerts();
    nav->popToRootViewController(false);
    sb.loop.drain();
  }
}

// A code is a few letters or digits from a text message: a sign, a fraction or a number past any
// code's length (a spoilt number) is no code, and the row shows the record's status instead.
TEST_F(PrizeListFailureTest, ACodeBeyondReasonIsNoCode) {
  // One cell serves all cases, so a code shown for one must be hidden again for the next.
  auto cell = ui::Nib::loadFirst<PrizeListCell>(PrizeListCell::kInterfaceFile);
  ASSERT_TRUE(cell);
  struct Case {
    Json code;
    const char* shown;  // null: no code line
  };
  // Twelve digits still pass as a code and nineteen don't.
  for (const auto& c : std::initializer_list<Case>{{"318204", "短信验证码:318204"},
                                                   {"A7K2", "短信验证码:A7K2"},
                                                   {"123456789012", "短信验证码:123456789012"},
                                                   {"9223372036854775808", nullptr},
                                                   {"9223372036854775807", nullptr},
                                                   {"-5", nullptr},
                                                   {-5, nullptr},
                                                   {1e308, nullptr},
                                                   {"3.5", nullptr},
                                                   {"12 34", nullptr}}) {
    SCOPED_TRACE(c.code.dump());
    // fre_ifget stays "0", not collected, so the code alone decides which line shows.
    cell->updateCell(BaseModel::make<PrizeModel>(
        Json{{"fa_title", "保温杯"}, {"fre_return_code", c.code}, {"fre_ifget", "0"}, {"frig_ifget_info", "未领取"}}));
    EXPECT_EQ(!cell->codeBtn->isHidden(), c.shown != nullptr);
    EXPECT_EQ(!cell->refreshBtn->isHidden(), c.shown != nullptr);
    if (c.shown) {
      EXPECT_EQ(cell->codeBtn->currentTitle(), c.shown);
    } else {
      EXPECT_EQ(cell->receiveBtn->currentTitle(), "未领取");
      EXPECT_FALSE(cell->receiveBtn->isHidden());
    }
  }
}

}  // namespace
}  // namespace prizes_test

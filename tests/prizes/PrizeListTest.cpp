// The prize centre and its lists: the notice page until it is confirmed, the reminder banner, the
// empty picture, the paging, the rows of both kinds, the code renewal, row taps, and that no SMS
// code reaches the log.
#include "PrizesFixture.h"

#include "lib/DataCenter/DataCenter.h"
#include "lib/DataCenter/models/store/PrizeModel.h"
#include "station/PrizeBook.h"
#include "view/common/NoticeView.h"
#include "view/store/PrizeCheckCell.h"
#include "view/store/PrizeListCell.h"
#include "view/store/StoreDetailController.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <atomic>
#include <filesystem>

namespace prizes_test {
namespace {

// Covers the prize centre, its two lists and their rows, from the notice page on a first visit to
// what ends up in the log. Screen tests open the centre and take list 0, the exchange records, or
// tap the second tab and take list 1, the won items; row tests load one cell from its interface
// file and feed it records. The list tests set PrizeWarningView::kReadKey first, since the unread
// notice covers the lists and holds back their banner. Requests are counted from the start of a
// test, so waitFor names the total so far.
class PrizeListTest : public PrizesWorld {};

// The row as the list makes it (rows below the fold included).
std::shared_ptr<PrizeListCell> exchangeRow(PrizeListController& list, int64_t row) {
  // The table's own lookup answers only for rows on screen, so the data source is asked instead. A
  // cell of another kind comes back as null.
  return std::dynamic_pointer_cast<PrizeListCell>(list.tableViewCellForRowAtIndexPath(*list.tableView, {0, row}));
}

TEST_F(PrizeListTest, TheNoticePageShowsUntilConfirmedAndTheConfirmationLastsAcrossARestart) {
  // Openers that make screens by name find the centre too.
  EXPECT_TRUE(std::dynamic_pointer_cast<PrizeCenerController>(
      ui::Nib::instantiateController(PrizeCenerController::kInterfaceFile)));
  signIn();
  auto centre = openCentre();
  EXPECT_TRUE(sb.driver.isShowing("我的奖品"));
  EXPECT_TRUE(sb.driver.isShowing("已确定"));
  EXPECT_TRUE(sb.driver.isShowing("未确定"));
  auto notice = warningView();
  ASSERT_TRUE(notice);
  EXPECT_NE(notice->webView->html().find("我的奖品须知"), std::string::npos);
  EXPECT_EQ(notice->webView->baseUrl(), "");
  // The page takes the whole screen, not just the centre's part of it.
  EXPECT_EQ(notice->frame(), ui::Screen::mainBounds());
  auto list = listOf(*centre, 0);
  ASSERT_TRUE(list);
  ASSERT_FALSE(list->datas().empty());
  // There are rows, but the banner waits until the notice is confirmed.
  EXPECT_FALSE(bannerShowing(*list));

  // Left unconfirmed, the page comes again with the next visit.
  notice->hide(false);
  // The argument is the number of record requests already made, one by the first centre, so that
  // openCentre waits for the new one.
  auto again = openCentre(1);
  ASSERT_EQ(warningViewCount(), 1u);
  auto againList = listOf(*again, 0);
  ASSERT_TRUE(sb.driver.tap("我知道了"));
  EXPECT_EQ(warningViewCount(), 0u);
  EXPECT_TRUE(PrizeWarningView::isRead());
  // Confirming it over a list with rows shows that list's banner at once.
  EXPECT_TRUE(bannerShowing(*againList));
  EXPECT_EQ(againList->noticeView()->noticeLabel->text(), PrizeListController::kReceiveNotice);

  // Stored at once: a restart reads it back, and the centre no longer shows the page.
  foundation::UserDefaults::reloadStandard();
  EXPECT_TRUE(PrizeWarningView::isRead());
  openCentre(2);
  EXPECT_EQ(warningViewCount(), 0u);
}

TEST_F(PrizeListTest, TheBannerShowsOncePerListForFourSecondsAfterConfirmation) {
  foundation::UserDefaults::standard().setBool(PrizeWarningView::kReadKey, true);
  signIn();
  auto centre = openCentre();
  auto list = listOf(*centre, 0);
  ASSERT_TRUE(list);
  EXPECT_EQ(warningViewCount(), 0u);
  ASSERT_TRUE(bannerShowing(*list));
  EXPECT_EQ(list->noticeView()->noticeLabel->text(), "温馨提示：请尽快领取奖品，奖品过期将不能领取");
  EXPECT_DOUBLE_EQ(list->noticeView()->frame().y(), 10);
  // Set once the banner has been shown; the reload below brings rows again but no second banner.
  EXPECT_TRUE(list->isShowReceive());
  // 3.9 seconds is just short of the four, and 3.9 + 0.2 = 4.1 just past them, so both sides are
  // checked without hanging on the exact moment.
  sb.loop.advance(3.9);
  EXPECT_TRUE(bannerShowing(*list));
  sb.loop.advance(0.2);
  EXPECT_FALSE(bannerShowing(*list));
  list->loadData();
  waitFor(PrizeListController::kExchangeRecordAction, 2);
  EXPECT_FALSE(bannerShowing(*list));

  // The won items show the other text, once for their own list.
  ASSERT_TRUE(sb.driver.tap("未确定"));
  waitFor(PrizeListController::kItemGetRecordAction, 1);
  auto won = listOf(*centre, 1);
  ASSERT_TRUE(won);
  EXPECT_EQ(won->prizeType(), 2);
  ASSERT_TRUE(bannerShowing(*won));
  EXPECT_EQ(won->noticeView()->noticeLabel->text(), "温馨提示：请尽快兑换奖品，奖品过期将不能兑换");
  // Each list has a flag of its own for its banner, so the one shown over the exchange records
  // does not use up this one.
  EXPECT_TRUE(won->isShowChange());
}

TEST_F(PrizeListTest, AnEmptyFirstPageShowsThePictureUntilRowsArriveAndABadListKeepsTheRows) {
  foundation::UserDefaults::standard().setBool(PrizeWarningView::kReadKey, true);
  // Set by the test and read in the station's handler: 0 gives an empty page, 1 two rows, and any
  // other value a lists that is no array.
  std::atomic<int> mode{0};
  station.addAction("fun", PrizeListController::kExchangeRecordAction, [&mode](const station::Request&) {
    switch (mode.load()) {
      case 0: return station::Reply::ok({{"lists", Json::array()}});
      case 1:
        return station::Reply::ok(
            {{"lists", Json::array({{{"fa_title", "甲"}, {"fa_id", "301"}}, {{"fa_title", "乙"}, {"fa_id", "302"}}})}});
      default: return station::Reply::ok({{"lists", "none"}});
    }
  });
  auto centre = openCentre();
  auto list = listOf(*centre, 0);
  ASSERT_TRUE(list->notImageView());
  EXPECT_EQ(list->notImageView()->superview(), list->tableView.get());
  ASSERT_TRUE(list->notImageView()->image());
  EXPECT_EQ(list->notImageView()->image()->name(), "uc_notjp");
  const double w = ui::Screen::mainBounds().width();
  // Centred across the screen: at a width of 320, x would be (320 - 137.5) / 2 = 91.25.
  EXPECT_EQ(list->notImageView()->frame(), ui::Rect((w - 137.5) / 2, 60, 137.5, 19.5));
  EXPECT_FALSE(bannerShowing(*list));

  mode = 1;
  list->loadData();
  waitFor(PrizeListController::kExchangeRecordAction, 2);
  // The picture is taken out of the table, while the list keeps the view itself for later.
  EXPECT_FALSE(list->notImageView()->superview());
  EXPECT_EQ(list->datas().size(), 2u);
  EXPECT_EQ(list->tableView->numberOfRowsInSection(0), 2);
  // The empty page did not use up the banner: it comes with the first rows.
  EXPECT_TRUE(bannerShowing(*list));

  // A lists that is no array counts as a failed load, not as an empty page, so the rows stay and
  // the picture does not come back.
  mode = 2;
  list->loadData();
  waitFor(PrizeListController::kExchangeRecordAction, 3);
  EXPECT_EQ(list->datas().size(), 2u);
  EXPECT_EQ(list->tableView->numberOfRowsInSection(0), 2);
  EXPECT_FALSE(list->notImageView()->superview());
}

TEST_F(PrizeListTest, ARefusedLoadShowsTheServersTextAndAFailedOneKeepsTheRows) {
  foundation::UserDefaults::standard().setBool(PrizeWarningView::kReadKey, true);
  signIn();
  auto centre = openCentre();
  auto list = listOf(*centre, 0);
  ASSERT_EQ(list->datas().size(), 15u);
  station.addAction("fun", PrizeListController::kExchangeRecordAction, [](const station::Request&) {
    // Two different texts, to show which one reaches the user: the alert must take data.message
    // and not the envelope's.
    station::Reply refused = station::Reply::failure(1, "envelope");
    refused.body["data"] = {{"message", "请稍后再试"}};
    return refused;
  });
  list->loadMore();
  waitFor(PrizeListController::kExchangeRecordAction, 2);
  EXPECT_EQ(alertText(), "请稍后再试");
  EXPECT_EQ(list->datas().size(), 15u);
  // The page has not moved on, so the next pull-up would ask for page 2 again.
  EXPECT_EQ(list->currentPage(), 1);

  // Points the service away from the station, so the load fails on the way. The station can't
  // count such a request, which is why settle() stands where waitFor would.
  FunService::sharedInstance().setHostName("http://127.0.0.1:1/");
  list->loadData();
  settle();
  EXPECT_EQ(list->datas().size(), 15u);
  EXPECT_EQ(list->tableView->numberOfRowsInSection(0), 15);
  // A failed load must end its spinner as well.
  EXPECT_NE(ui::ProgressHUD::shared().display(), ui::ProgressHUD::Display::Spinner);
}

TEST_F(PrizeListTest, TwoPullUpsAskPagesTwoAndThreeAndAPullDownStartsAgain) {
  foundation::UserDefaults::standard().setBool(PrizeWarningView::kReadKey, true);
  servePages(PrizeListController::kExchangeRecordAction, 15);
  auto centre = openCentre();
  auto list = listOf(*centre, 0);
  const Json first = requests(PrizeListController::kExchangeRecordAction).back().params;
  // Text made of digits would fail here: the server must get JSON numbers.
  for (const char* key : {"pagesize", "channel", "dosubmit", "page"}) EXPECT_TRUE(first[key].is_number()) << key;
  EXPECT_EQ(first["pagesize"], 15);
  EXPECT_EQ(first["channel"], 1);
  EXPECT_EQ(first["dosubmit"], 1);
  EXPECT_EQ(first["page"], 1);
  list->loadMore();
  waitFor(PrizeListController::kExchangeRecordAction, 2);
  list->loadMore();
  waitFor(PrizeListController::kExchangeRecordAction, 3);
  auto sent = requests(PrizeListController::kExchangeRecordAction);
  EXPECT_EQ(sent[1].params["page"], 2);
  EXPECT_EQ(sent[2].params["page"], 3);
  EXPECT_EQ(list->currentPage(), 3);
  ASSERT_EQ(list->datas().size(), 45u);
  // Rows 0 to 14 are page 1 and 15 to 29 page 2, so index 30 is the first row of page 3.
  EXPECT_EQ(list->datas()[30]->fa_title, "第3页奖品");
  list->loadData();
  waitFor(PrizeListController::kExchangeRecordAction, 4);
  EXPECT_EQ(requests(PrizeListController::kExchangeRecordAction).back().params["page"], 1);
  EXPECT_EQ(list->currentPage(), 1);
  EXPECT_EQ(list->datas().size(), 15u);
  // The pull-down has set the count back, so this asks for page 2 and not for page 4.
  list->loadMore();
  waitFor(PrizeListController::kExchangeRecordAction, 5);
  EXPECT_EQ(requests(PrizeListController::kExchangeRecordAction).back().params["page"], 2);
}

TEST_F(PrizeListTest, ExchangeRowsShowTheCodeOrTheStatus) {
  // One cell takes all the records in turn, as a reused row would, so each case must also undo
  // what the one before it showed.
  auto cell = ui::Nib::loadFirst<PrizeListCell>(PrizeListCell::kInterfaceFile);
  ASSERT_TRUE(cell);
  struct Case {
    const char* label;
    Json record;
    const char* code;    // the code line's text; null: no code line
    const char* status;  // the status button's text; null: hidden
  };
  // The code shows while the prize has not been collected. Once fre_ifget is "1" the status takes
  // its place, even though the record still carries the code.
  for (const auto& c : std::initializer_list<Case>{
           {"waiting, with a code",
            {{"fa_title", "保温杯"}, {"fre_return_code", "318204"}, {"fre_ifget", "0"}, {"frig_ifget_info", "未领取"}},
            "短信验证码:318204",
            nullptr},
           {"collected",
            {{"fa_title", "保温杯"}, {"fre_return_code", "318204"}, {"fre_ifget", "1"}, {"frig_ifget_info", "已领取"}},
            nullptr,
            "已领取"},
           {"no code, with a status", {{"fa_title", "台历"}, {"frig_ifget_info", "已发货"}}, nullptr, "已发货"},
           {"no code, no status", {{"fa_title", "台历"}}, nullptr, nullptr},
       }) {
    cell->updateCell(BaseModel::make<PrizeModel>(c.record));
    EXPECT_EQ(!cell->codeBtn->isHidden(), c.code != nullptr) << c.label;
    EXPECT_EQ(!cell->refreshBtn->isHidden(), c.code != nullptr) << c.label;
    EXPECT_EQ(cell->refreshBtn->isEnabled(), c.code != nullptr) << c.label;
    // Hiding the button alone would leave its gap in the row, so the height of the line goes from
    // 20 to 0 with it.
    EXPECT_DOUBLE_EQ(cell->codeBtnHeightConstraint, c.code ? 20 : 0) << c.label;
    if (c.code) {
      EXPECT_EQ(cell->codeBtn->currentTitle(), c.code) << c.label;
    }
    EXPECT_EQ(!cell->receiveBtn->isHidden(), c.status != nullptr) << c.label;
    if (c.status) {
      EXPECT_EQ(cell->receiveBtn->currentTitle(), c.status) << c.label;
    }
  }

  // A reused row loses the last record's source line; a long title is held to two lines.
  cell->updateCell(BaseModel::make<PrizeModel>(Json{{"fa_title", "保温杯"}, {"frig_way_info", "积分兑换"}}));
  EXPECT_EQ(cell->sourceLabel->text(), "来自:积分兑换");
  EXPECT_DOUBLE_EQ(cell->sourceLableHeightConstraint, 20);
  EXPECT_LE(cell->contentLableHeightConstraint, 40);
  // This record has no frig_way_info, so the source text and its height of 20 must both go. Its
  // title runs to 52 characters, and the height stops at 42 instead of growing with it.
  cell->updateCell(BaseModel::make<PrizeModel>(Json{{"fa_title", std::string(40, 'W') + "保温杯保温杯保温杯保温杯"}}));
  EXPECT_EQ(cell->sourceLabel->text(), "");
  EXPECT_DOUBLE_EQ(cell->sourceLableHeightConstraint, 0);
  EXPECT_DOUBLE_EQ(cell->contentLableHeightConstraint, 42);
}

TEST_F(PrizeListTest, WonItemRowsShowTheValidityOrTheExpiry) {
  auto cell = ui::Nib::loadFirst<PrizeCheckCell>(PrizeCheckCell::kInterfaceFile);
  ASSERT_TRUE(cell);
  // Without a frig_end_mark the prize still counts as valid: the date is shown and it can be
  // claimed.
  cell->updateCell(BaseModel::make<PrizeModel>(
      Json{{"fa_title", "主持人签名照"}, {"frig_way_info", "摇一摇"}, {"frig_end_info", "2027-01-31"}}));
  EXPECT_EQ(cell->contentLabel->text(), "主持人签名照");
  EXPECT_EQ(cell->sourceLabel->text(), "来自：摇一摇");
  EXPECT_DOUBLE_EQ(cell->sourceLabelHeightConstraint, 20);
  EXPECT_EQ(cell->timeBtn->currentTitle(), "有效期:2027-01-31");
  EXPECT_FALSE(cell->receiveBtn->isHidden());
  EXPECT_TRUE(cell->receiveBtn->isEnabled());

  // With frig_end_mark at "1" the date gives way to 已过期, and the button is both hidden and
  // disabled.
  cell->updateCell(
      BaseModel::make<PrizeModel>(Json{{"fa_title", "门票"}, {"frig_end_info", "2026-11-30"}, {"frig_end_mark", "1"}}));
  EXPECT_EQ(cell->sourceLabel->text(), "");
  EXPECT_DOUBLE_EQ(cell->sourceLabelHeightConstraint, 0);
  EXPECT_EQ(cell->timeBtn->currentTitle(), "已过期");
  EXPECT_TRUE(cell->receiveBtn->isHidden());
  EXPECT_FALSE(cell->receiveBtn->isEnabled());
}

TEST_F(PrizeListTest, RenewingACodeReloadsPageOneWithTheNewCodeAndExpiredRecordsAreRefusedHere) {
  foundation::UserDefaults::standard().setBool(PrizeWarningView::kReadKey, true);
  signIn();
  auto centre = openCentre();
  auto list = listOf(*centre, 0);
  ASSERT_EQ(list->datas().size(), 15u);
  // Used only up to the tap. The reload may give this cell to another row, so the row is fetched
  // afresh through exchangeRow afterwards.
  auto* first = dynamic_cast<PrizeListCell*>(list->tableView->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->codeBtn->currentTitle(), "短信验证码:318204");
  ASSERT_TRUE(sb.driver.tap(first->refreshBtn.get()));
  waitFor(PrizeListController::kRenewCodeAction, 1);
  // The tap leads to two requests: the renewal, then page 1 again, which is how the new code gets
  // into the row.
  waitFor(PrizeListController::kExchangeRecordAction, 2);
  EXPECT_EQ(withoutCommonParameters(requests(PrizeListController::kRenewCodeAction).back().params),
            Json({{"fre_id", "9017"}}));
  EXPECT_EQ(requests(PrizeListController::kExchangeRecordAction).back().params["page"], 1);
  // Taken from the station's own book for user 1001, so the row is compared with the code really
  // stored and not merely with the old one.
  const auto code = station.prizeBook().codeOf("1001", "9017");
  ASSERT_TRUE(code);
  EXPECT_NE(*code, "318204");
  EXPECT_EQ(exchangeRow(*list, 0)->codeBtn->currentTitle(), "短信验证码:" + *code);

  // The expired record (the seventh) is refused without asking the server.
  auto expired = exchangeRow(*list, 6);
  ASSERT_TRUE(expired);
  ASSERT_TRUE(expired->prizeModel()->isExpired());
  expired->refresh();
  EXPECT_EQ(hudError(), "已过期不能刷新");
  EXPECT_EQ(requests(PrizeListController::kRenewCodeAction).size(), 1u);
  auto clicks = events("btn_click");
  // The renewal that worked and the one refused by the row are both reported, so index 1 is the
  // refused one.
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[1].properties["ctx"], "PrizeListCell");
  EXPECT_EQ(clicks[1].properties["pagename"], "奖品刷新");
  EXPECT_EQ(extras(clicks[1])["label"], "奖品刷新");

  // A refusal shows the server's text in the error HUD; the station refuses an expired record too.
  list->onDidTouchRefrshCode("9011");
  waitFor(PrizeListController::kRenewCodeAction, 2);
  EXPECT_EQ(hudError(), "奖品已过期，不能刷新");
  list->onDidTouchRefrshCode("no-such-record");
  waitFor(PrizeListController::kRenewCodeAction, 3);
  EXPECT_EQ(hudError(), "奖品不存在");
  // Still the two from the opening and the good renewal: a refused one does not reload the
  // records.
  EXPECT_EQ(requests(PrizeListController::kExchangeRecordAction).size(), 2u);
}

TEST_F(PrizeListTest, ARowTapOpensTheItemAndIsReported) {
  foundation::UserDefaults::standard().setBool(PrizeWarningView::kReadKey, true);
  signIn();
  auto centre = openCentre();
  auto list = listOf(*centre, 0);
  // Row 1 is the second record. The screen opened must carry the item's id, 303, and the report
  // the title of the same record.
  list->tableViewDidSelectRowAtIndexPath(*list->tableView, {0, 1});
  sb.loop.drain();
  auto* detail = dynamic_cast<StoreDetailController*>(nav->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->faId(), "303");
  auto taps = events("nav_click");
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps[0].properties["ctx"], "PrizeListController");
  EXPECT_EQ(taps[0].properties["pagename"], "我的奖品_定制雨伞（本台定制款）");
}

TEST_F(PrizeListTest, TheLogFileHoldsNoSmsCode) {
  // Added before the centre opens, since the file can hold only what is logged from here on.
  foundation::log::addRollingFile(DataCenter::logFolder());
  foundation::UserDefaults::standard().setBool(PrizeWarningView::kReadKey, true);
  signIn();
  auto centre = openCentre();
  auto list = listOf(*centre, 0);
  ASSERT_FALSE(list->datas().empty());
  // Has a row filled as well, so that anything logged on the way to the screen is searched too.
  ASSERT_TRUE(exchangeRow(*list, 0));
  // Lines still waiting to be written would be missing from the files, and the search could pass
  // without having seen them.
  foundation::log::flush();
  std::string logged;
  // A rolling log may be spread over several files, so all files in the folder are joined before
  // the search.
  for (const auto& entry : std::filesystem::directory_iterator(DataCenter::logFolder())) {
    std::string text;
    ASSERT_TRUE(foundation::paths::readFile(entry.path().string(), text));
    logged += text;
  }
  // Shows that the records were logged at all, with the code masked; without this an empty log
  // would pass the search below.
  EXPECT_NE(logged.find("fre_return_code = ******"), std::string::npos);
  for (const auto& prize : list->datas()) {
    const std::string code = prize->fre_return_code.value_or("");
    // Records without a code are left out, because find("") matches at position 0 and would fail
    // the check for nothing.
    if (!code.empty()) {
      EXPECT_EQ(logged.find(code), std::string::npos) << code;
    }
  }
}

}  // namespace
}  // namespace prizes_test

// The store item page: what it shows, the bottom bar, sharing, the retry state and the way on to
// the order form.
#include "PointsFixture.h"

#include "lib/DataCenter/models/store/StoreModel.h"
#include "view/common/AutoZoomImageView.h"
#include "view/common/BaseViewController.h"
#include "view/common/ShareModalView.h"
#include "view/store/StoreDetailController.h"
#include "view/store/StoreExchangeController.h"

#include "platform/device/Device.h"
#include "platform/render/ViewRenderer.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace points_test {
namespace {

// Opens the item page against the test station and checks what it then shows. openDetail gives the
// page its id, puts it in a navigation stack and waits until the station has counted the request
// for the item, after which the tests read the page's views, heights and model directly. The wait
// goes by the number of requests made so far, so a test that opens a second page must say how many
// came before. The device screen and the service's host name are shared by the whole process, so
// the tests that change them set them back.
class StoreDetailTest : public PointsWorld {
 protected:
  // The id is set before the page is shown, because showing it sends the request that carries the
  // id. requestsBefore is the number of award/info requests already counted in the test: with 1,
  // the wait is for the second.
  std::shared_ptr<StoreDetailController> openDetail(const std::string& faId, size_t requestsBefore = 0) {
    auto detail = std::make_shared<StoreDetailController>();
    detail->setFaId(faId);
    showInNavigation(detail);
    waitFor("award/info", requestsBefore + 1);
    return detail;
  }
  // The table has three rows, so this sum is the height the table needs without anything added.
  int64_t rowsHeight(StoreDetailController& d) { return d.cellHeight(0) + d.cellHeight(1) + d.cellHeight(2); }
};

TEST_F(StoreDetailTest, AnExchangeableItemShowsTheBarAndFortyPointsMore) {
  struct Case {
    const char* faId;
    bool exchangeable;
  };
  size_t seen = 0;
  // seen goes in as 0, 1 and 2, so the three pages wait for the first, second and third request in
  // turn.
  for (const auto& c : std::initializer_list<Case>{{"301", true}, {"308", false}, {"310", false}}) {
    auto detail = openDetail(c.faId, seen++);
    // The newest request belongs to the page just opened, as the earlier passes left theirs in the
    // same list.
    const Json params = requests("award/info").back().params;
    EXPECT_EQ(params["fa_id"], c.faId);
    EXPECT_EQ(params["channel"], 0);
    EXPECT_EQ(params["dosubmit"], 1);
    ASSERT_TRUE(detail->storeModel()) << c.faId;
    EXPECT_EQ(detail->isCanExchange(), c.exchangeable) << c.faId;
    EXPECT_EQ(detail->bottomView->isHidden(), !c.exchangeable) << c.faId;
    EXPECT_EQ(detail->bottomView->isUserInteractionEnabled(), c.exchangeable) << c.faId;
    // The constraint is the three row heights, plus 40 when the item can be exchanged: rows adding
    // up to 300 would give 340 for item 301 and 300 for the other two.
    EXPECT_DOUBLE_EQ(detail->tableViewHeightConstraint,
                     static_cast<double>(rowsHeight(*detail)) + (c.exchangeable ? 40 : 0))
        << c.faId;
    EXPECT_FALSE(detail->loadingBGView());
    EXPECT_EQ(detail->tableView->numberOfRowsInSection(0), 3);
  }
}

TEST_F(StoreDetailTest, ThePageShowsTheItem) {
  auto detail = openDetail("301");
  const StoreModel& item = *detail->storeModel();
  EXPECT_EQ(detail->goldLabel->text(), "需要20 小Pemmo");
  EXPECT_EQ(detail->titLabel->text(), item.fa_title.value_or(""));
  EXPECT_EQ(detail->exchangeInfoBtn->titleForState(ui::ControlStateNormal), "30人兑换");
  EXPECT_EQ(detail->exchangeTimeBtn->titleForState(ui::ControlStateNormal), "兑奖截止日期：2027-03-31");
  ASSERT_TRUE(detail->topImgView());
  // The picture's relative path is put straight after the mob host's address, which brings its own
  // closing slash.
  EXPECT_EQ(detail->topImgView()->url(), station.hostUrl("mob") + "pictures/news_cover.png");
  for (const char* row : {"领取方式", "兑换说明", "商家信息"}) EXPECT_TRUE(sb.driver.isShowing(row)) << row;
  // An empty row text still takes the height of an empty text view and the row's chrome.
  EXPECT_GE(detail->cellHeight(5), 71);
  EXPECT_GE(detail->cellHeight(0), 71);

  // A stock above the number offered counts nobody as having exchanged one.
  auto other = openDetail("306", 1);
  EXPECT_EQ(other->exchangeInfoBtn->titleForState(ui::ControlStateNormal), "0人兑换");
}

// Each information row is as tall as its text drawn at the row's width: on screens of several
// widths, each row scrolled into sight shows its whole text, none of it cut.
TEST_F(StoreDetailTest, EachRowShowsItsWholeText) {
  // Kept so that the end of the test can put the shared screen back for the tests that run after
  // it.
  const device::ScreenInfo before = device::Device::current().screen();
  for (const double width : {320.0, 375.0, 414.0}) {
    SCOPED_TRACE(width);
    device::ScreenInfo screen = before;
    screen.width = width;
    // A 16:9 screen in whole points: 320 gives 569, 375 gives 667 and 414 gives 736.
    screen.height = std::round(width * 16 / 9);
    device::Device::current().setScreenForTesting(screen);
    // The window takes the new bounds before the page opens, so the rows are measured and laid out
    // at this width.
    sb.window->setFrame(ui::Screen::mainBounds());
    // Each pass opens another page, so the count is read afresh rather than kept by hand.
    auto detail = openDetail("301", requests("award/info").size());
    sb.window->layoutIfNeeded();
    ASSERT_TRUE(detail->storeModel());
    const StoreModel& item = *detail->storeModel();
    const std::string texts[] = {item.fa_way_text.value_or(""), item.fa_exchange_text.value_or(""),
                                 item.fa_store_text.value_or("")};
    for (int64_t row = 0; row < 3; ++row) {
      const std::string& text = texts[row];
      // An empty text would be found at the start of any string, and the search below would then
      // tell nothing about this row.
      ASSERT_FALSE(text.empty());
      auto* cell = detail->tableView->cellForRowAtIndexPath(ui::IndexPath{0, row});
      ASSERT_TRUE(cell) << row;
      // The row in sight, as a person scrolls to it.
      const ui::Rect at = cell->convertRectToView(cell->bounds(), detail->scrollView.get());
      // The furthest the page can scroll. Content shorter than the view would make it negative,
      // and std::clamp needs an upper bound that is not below the lower one, hence the floor of 0.
      const double most =
          std::max(0.0, detail->scrollView->contentSize().height - detail->scrollView->bounds().height());
      // Leaves 20 points above the row where there is room: a row at y 10 would ask for -10 and
      // gets 0.
      detail->scrollView->setContentOffset({0, std::clamp(at.y() - 20, 0.0, most)});
      sb.loop.drain();
      sb.window->layoutIfNeeded();
      const render::Canvas picture = render::ViewRenderer().renderWindow(*sb.window);
      // Only a cut text holding the start of this row's text counts, so other shortened labels on
      // the page do not matter. The 12 counts bytes, which is four Chinese characters in UTF-8.
      for (const auto& cut : picture.cutTexts())
        EXPECT_EQ(cut.text.find(text.substr(0, 12)), std::string::npos)
            << "\"" << cut.text << "\" shows \"" << cut.shown << "\" in " << cut.owner << " " << ui::toString(cut.box);
    }
  }
  device::Device::current().setScreenForTesting(before);
  sb.window->setFrame(ui::Screen::mainBounds());
}

TEST_F(StoreDetailTest, SharingUsesTheStoreWebHostAndKeepsOneSheet) {
  auto detail = openDetail("301");
  detail->share();
  auto sheet = detail->shareModalView();
  ASSERT_TRUE(sheet);
  const std::string url = "http://127.0.0.1:18080/fun/share/award/info/301";
  EXPECT_EQ(sheet->url, url);
  EXPECT_EQ(sheet->title, "保温杯（本台定制款）");
  EXPECT_EQ(sheet->content, "【维尔莫拉新闻】【保温杯（本台定制款）】" + url);
  // Taking the sheet off the screen does not end its life: the page still holds it, and the second
  // share() brings back the same object instead of building another.
  sheet->removeFromSuperview();
  detail->share();
  EXPECT_EQ(detail->shareModalView(), sheet);
  // An id can only ever be one path segment of the address.
  EXPECT_EQ(StoreDetailController::shareUrl("1/../x?y"), "http://127.0.0.1:18080/fun/share/award/info/1%2F..%2Fx%3Fy");
}

// An empty id does not stop the request, and openDetail relies on that, since it waits for one.
// The refusal leaves the page without a model and with its loading background still up.
TEST_F(StoreDetailTest, AMissingIdIsAskedForAndTheRefusalShows) {
  auto detail = openDetail("");
  EXPECT_EQ(requests("award/info").back().params["fa_id"], "");
  EXPECT_EQ(alertText(), "奖品不存在");
  EXPECT_TRUE(detail->loadingBGView());
  EXPECT_FALSE(detail->storeModel());
}

TEST_F(StoreDetailTest, ATransportFailureOffersARetry) {
  // Port 1 on this machine stands in for a host that does not answer. openDetail cannot be used
  // here, as it would wait for a request that never reaches the station.
  FunService::sharedInstance().setHostName("http://127.0.0.1:1/");
  auto detail = std::make_shared<StoreDetailController>();
  detail->setFaId("301");
  showInNavigation(detail);
  settle();
  ASSERT_TRUE(detail->loadingBGView());
  EXPECT_TRUE(sb.driver.isShowing(BaseViewController::kReloadText));
  // The host must be right again before the tap, because the retry sends its request to whatever
  // host is set at that moment.
  FunService::sharedInstance().setHostName(station.hostUrl("fun"));
  ASSERT_TRUE(sb.driver.tapTag(BaseViewController::kReloadButtonTag));
  // The failed attempt was not counted by the station, so the retry is its first request.
  waitFor("award/info", 1);
  EXPECT_TRUE(detail->storeModel());
  EXPECT_FALSE(detail->loadingBGView());
}

TEST_F(StoreDetailTest, TheExchangeButtonOpensTheFormWithTheItem) {
  auto detail = openDetail("301");
  ASSERT_TRUE(sb.driver.tap("立即兑换"));
  sb.loop.drain();
  // The cast gives null when the top page is of another type, so the assertion below also proves
  // that the form was opened.
  auto* form = dynamic_cast<StoreExchangeController*>(nav->topViewController());
  ASSERT_TRUE(form);
  // The form gets the very model the page loaded, not a copy with equal values.
  EXPECT_EQ(form->store(), detail->storeModel());
  auto clicks = events("btn_click");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].properties["pagename"], "立即兑换");
  EXPECT_EQ(extras(clicks[0])["label"], "Zolla掌柜_保温杯");
}

}  // namespace
}  // namespace points_test

// The store centre and the store page: the banner request, the tabs, the banner sliding away and
// back, banner taps, and the store page's list and total.
#include "PointsFixture.h"
#include "support/AlertTaps.h"
#include "support/SpoiledReplies.h"

#include "lib/DataCenter/CategoryModel.h"
#include "lib/DataCenter/models/store/StoreModel.h"
#include "view/common/SlideView.h"
#include "view/store/PrizeCenerController.h"
#include "view/store/StoreCenterController.h"
#include "view/store/StoreDetailController.h"
#include "view/store/StoreListController.h"
#include "view/store/StroeViewController.h"

#include "platform/foundation/Text.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <mutex>
#include <optional>

namespace points_test {
namespace {

class StoreCentreTest : public PointsWorld {
 protected:
  std::shared_ptr<StoreCenterController> openCentre() {
    auto centre = std::make_shared<StoreCenterController>();
    showInNavigation(centre);
    waitFor(kBannerAction, 1);
    waitFor("award/lists", 1);
    return centre;
  }
  // The banner's action answers the spoiled reply while one is set, the sample's otherwise.
  void letTheBannerBeSpoiled() {
    auto sample = station.existingAction("mob", kBannerAction);
    ASSERT_TRUE(sample);
    station.addAction("mob", kBannerAction, [this, sample](const station::Request& request) {
      {
        std::lock_guard lock(mutex);
        if (spoiled) return *spoiled;
      }
      return sample(request);
    });
  }
  void spoilTheBanner(std::optional<station::Reply> reply) {
    std::lock_guard lock(mutex);
    spoiled = std::move(reply);
  }
  // A finger on "点击屏幕重新加载" where it is drawn.
  void tapTheRetry() {
    auto* reload = sb.driver.find(BaseViewController::kReloadText);
    ASSERT_TRUE(reload) << sb.driver.dump();
    const ui::Rect drawnAt = reload->convertRectToView(reload->bounds(), nullptr);
    ASSERT_TRUE(sb.driver.tapAt({drawnAt.midX(), drawnAt.midY()}));
  }
  // The sentence a spoiled banner is said with: the case's own, or for a status the status it met.
  static void expectSaid(const testing_support::SpoiledReply& c, const std::string& sentence) {
    if (!c.reads.empty()) {
      EXPECT_EQ(sentence, c.reads);
    } else {
      EXPECT_NE(sentence.find(c.name.substr(7)), std::string::npos) << sentence;
    }
  }
  std::mutex mutex;
  std::optional<station::Reply> spoiled;
};

TEST_F(StoreCentreTest, TheCentreAsksForTheBannerAndShowsBothTabs) {
  auto centre = openCentre();
  const Json banner = requests(kBannerAction).front().params;
  EXPECT_EQ(banner["catid"], "146");
  EXPECT_EQ(banner["_ck_c_num"], 5);
  EXPECT_EQ(banner["_nk"], "catid,catname,full_path");
  EXPECT_EQ(requests("award/lists").front().params["tag"], "gold");
  EXPECT_EQ(requests("award/lists").front().params["page"], 1);
  EXPECT_TRUE(sb.driver.isShowing("微商"));
  EXPECT_TRUE(sb.driver.isShowing("积分奖品"));
  EXPECT_TRUE(sb.driver.isShowing("Zolla乐奖"));
  ASSERT_TRUE(centre->categoryModel());
  ASSERT_TRUE(centre->categoryModel()->lists);
  EXPECT_EQ(centre->categoryModel()->lists->size(), 4u);
  EXPECT_FALSE(centre->loadingBGView());
  const double w = ui::Screen::mainBounds().width();
  EXPECT_DOUBLE_EQ(centre->tabsView()->frame().y(), w / 2);
  EXPECT_DOUBLE_EQ(centre->tabs()[0]->frame().width(), w / 2);

  // The second tab's list is the Zolla prizes, and a tap there opens the detail like the first.
  auto zolla = std::dynamic_pointer_cast<StoreListController>(centre->viewControllerAtIndex(1));
  ASSERT_TRUE(zolla);
  EXPECT_EQ(zolla->storeType(), 1);
  EXPECT_FALSE(zolla->isCanExchange());
  centre->onDidTouchCellItem("321", false);
  sb.loop.drain();
  auto* detail = dynamic_cast<StoreDetailController*>(nav->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->faId(), "321");
}

TEST_F(StoreCentreTest, ScrollingUpRaisesTheBannerOnceAndPullingDownLowersIt) {
  auto centre = openCentre();
  const double w = ui::Screen::mainBounds().width();
  const ui::Rect start = centre->view()->frame();
  ASSERT_DOUBLE_EQ(start.y(), 64);
  centre->didScroll(1);
  sb.loop.advance(0.2);
  EXPECT_DOUBLE_EQ(centre->view()->frame().y(), 64 - w / 2);
  EXPECT_DOUBLE_EQ(centre->view()->frame().height(), start.height() + w / 2);
  centre->didScroll(40);
  EXPECT_DOUBLE_EQ(centre->view()->frame().y(), 64 - w / 2);
  centre->didScroll(0);
  EXPECT_DOUBLE_EQ(centre->view()->frame().y(), 64 - w / 2);
  centre->didScroll(-5);
  sb.loop.advance(0.2);
  EXPECT_DOUBLE_EQ(centre->view()->frame().y(), 64);
  EXPECT_DOUBLE_EQ(centre->view()->frame().height(), start.height());
  centre->didScroll(-5);
  EXPECT_DOUBLE_EQ(centre->view()->frame().height(), start.height());

  // The list's own scrolling drives it.
  auto gold = std::dynamic_pointer_cast<StoreListController>(centre->viewControllerAtIndex(0));
  ASSERT_TRUE(gold);
  gold->tableView->setContentOffset({0, 10});
  sb.loop.advance(0.2);
  EXPECT_DOUBLE_EQ(centre->view()->frame().y(), 64 - w / 2);
}

TEST_F(StoreCentreTest, ABannerTapOpensThePromotionAndReportsItsIndex) {
  auto centre = openCentre();
  centre->slideViewTapSelectIndex(*centre->slideView(), 0);
  sb.loop.drain();
  auto* detail = dynamic_cast<StoreDetailController*>(nav->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->faId(), "301");
  auto taps = events("slide_click");
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps[0].properties["ctx"], "StoreCenterController");
  EXPECT_EQ(taps[0].properties["pagename"], "微商/推荐/保温杯");
  EXPECT_EQ(extras(taps[0])["listnumber"], "0");
  EXPECT_EQ(extras(taps[0])["local"], "微商/推荐/保温杯");
  EXPECT_EQ(taps[0].properties["datetime"], std::to_string(centre->pageIntoTime()));
  nav->popViewController(false);
  centre->slideViewTapSelectIndex(*centre->slideView(), 2);
  EXPECT_EQ(extras(events("slide_click").back())["listnumber"], "2");
}

TEST_F(StoreCentreTest, ARefusedBannerIsShownAndAFailureOffersARetry) {
  MobService::sharedInstance().setHostName("http://127.0.0.1:1/");
  auto centre = std::make_shared<StoreCenterController>();
  showInNavigation(centre);
  waitFor("award/lists", 1);
  settle();
  // The lists did not wait for the banner.
  EXPECT_EQ(centre->tabCount(), 2u);
  ASSERT_TRUE(centre->loadingBGView());
  EXPECT_TRUE(sb.driver.isShowing(BaseViewController::kReloadText));
  MobService::sharedInstance().setHostName(station.hostUrl("mob"));
  ASSERT_TRUE(sb.driver.tapTag(BaseViewController::kReloadButtonTag));
  waitFor(kBannerAction, 1);
  EXPECT_FALSE(centre->loadingBGView());

  station.addAction("mob", kBannerAction, [](const station::Request&) {
    station::Reply r = station::Reply::failure(1, "栏目不存在");
    r.body["data"] = {{"message", "栏目已下线"}};
    return r;
  });
  auto again = std::make_shared<StoreCenterController>();
  showInNavigation(again);
  waitFor(kBannerAction, 2);
  EXPECT_EQ(alertText(), "栏目已下线");
  EXPECT_TRUE(again->loadingBGView());
}

// A banner the centre cannot have turns its cover into the failure it is: the request layer's one
// sentence and a retry that asks for the banner again, never a spinner left turning over the lists.
TEST_F(StoreCentreTest, ABannerThatCannotBeHadSaysWhichFailureAndAsksAgain) {
  ASSERT_NO_FATAL_FAILURE(letTheBannerBeSpoiled());
  std::vector<testing_support::SpoiledReply> cases = testing_support::failedAndSpoiledReplies();
  cases.push_back(
      {"children that are no list", station::Reply::ok({{"children", "none"}}), ResponseModel::kUnreadableText});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    spoilTheBanner(c.reply);
    const size_t before = requests(kBannerAction).size();
    auto centre = std::make_shared<StoreCenterController>();
    showInNavigation(centre);
    waitFor(kBannerAction, before + 1);
    waitFor("award/lists", 1);
    settle();
    testing_support::closeAlerts();
    settle();
    ASSERT_TRUE(centre->isShowingLoadFailure()) << sb.driver.dump();
    const std::string sentence = centre->loadFailureText();
    expectSaid(c, sentence);
    EXPECT_TRUE(sb.driver.isShowing(sentence)) << sb.driver.dump();
    auto* spinner = centre->loadingBGView()->viewWithTag(BaseViewController::kLoadingSpinnerTag);
    EXPECT_TRUE(!spinner || spinner->isHidden());

    spoilTheBanner(std::nullopt);
    ASSERT_NO_FATAL_FAILURE(tapTheRetry());
    waitFor(kBannerAction, before + 2);
    settle();
    EXPECT_FALSE(centre->loadingBGView()) << sb.driver.dump();
    EXPECT_TRUE(centre->categoryModel());
    nav->popViewController(false);
    settle();
  }
}

TEST_F(StoreCentreTest, TheStorePageShowsTheTotalTheListAndThePrizesButton) {
  signIn();
  auto page = std::make_shared<StroeViewController>();
  showInNavigation(page);
  waitFor(kBannerAction, 1);
  waitFor("award/lists", 1);
  EXPECT_EQ(page->numberLabel->text(), "3560");
  // The caption before the total has room for its whole text, and the total starts after it.
  auto* caption = page->captionLabel.get();
  ASSERT_TRUE(caption);
  EXPECT_EQ(caption->text(), "累计获得小Pemmo：");
  EXPECT_TRUE(sb.driver.isShowing("累计获得小Pemmo："));
  EXPECT_LE(ui::TextMeasurer::lineWidth(caption->text(), caption->font()), caption->frame().width());
  EXPECT_GE(page->numberLabel->frame().x(), caption->frame().maxX());
  EXPECT_TRUE(sb.driver.isShowing("微商"));
  EXPECT_EQ(page->datas().size(), 15u);
  EXPECT_EQ(requests("award/lists").back().params["tag"], "gold");
  EXPECT_EQ(page->tabelView->tableHeaderViewForTesting(), page->slideView());
  page->loadMore();
  waitFor("award/lists", 2);
  EXPECT_EQ(page->datas().size(), 20u);
  EXPECT_EQ(page->currentPage(), 2);

  ASSERT_TRUE(sb.driver.tap(page->datas()[0]->fa_title.value_or("")));
  sb.loop.drain();
  auto* detail = dynamic_cast<StoreDetailController*>(nav->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->faId(), "301");
  EXPECT_EQ(events("nav_click").back().properties["pagename"], "微商_保温杯");
  nav->popViewController(false);
  page->btnMyPrize();
  EXPECT_TRUE(dynamic_cast<PrizeCenerController*>(nav->topViewController()));
}

// Signed out there is no total: the bar holds the prizes button alone, not a caption that ends in
// nothing.
TEST_F(StoreCentreTest, SignedOutTheStorePageShowsNoCaptionWithoutATotal) {
  auto page = std::make_shared<StroeViewController>();
  showInNavigation(page);
  waitFor("award/lists", 1);
  EXPECT_FALSE(sb.driver.isShowing("累计获得小Pemmo："));
  EXPECT_EQ(page->numberLabel->text(), "");
  EXPECT_TRUE(sb.driver.isShowing("我的奖品"));
}

// A banner the store page cannot have is said over the page with its retry, as the centre says
// it; the list is asked for all the same, and no empty box stands where the banner would be.
TEST_F(StoreCentreTest, TheStorePageSaysABannerItCannotHaveAndItsRetryBringsBannerAndList) {
  ASSERT_NO_FATAL_FAILURE(letTheBannerBeSpoiled());
  std::vector<testing_support::SpoiledReply> cases = testing_support::failedAndSpoiledReplies();
  station::Reply empty;
  empty.raw = "";
  cases.push_back({"an empty body", empty, ResponseModel::kUnreadableText});
  cases.push_back({"no promotions", station::Reply::ok({{"children", Json::array()}}), ResponseModel::kUnreadableText});
  station::Reply refused = station::Reply::failure(1, "栏目不存在");
  refused.body["data"] = {{"message", "栏目已下线"}};
  cases.push_back({"refused", refused, "栏目已下线"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    spoilTheBanner(c.reply);
    const size_t banners = requests(kBannerAction).size();
    const size_t lists = requests("award/lists").size();
    auto page = std::make_shared<StroeViewController>();
    showInNavigation(page);
    waitFor(kBannerAction, banners + 1);
    waitFor("award/lists", lists + 1);
    settle();
    ASSERT_TRUE(page->isShowingLoadFailure()) << sb.driver.dump();
    const std::string sentence = page->loadFailureText();
    expectSaid(c, sentence);
    EXPECT_TRUE(sb.driver.isShowing(sentence)) << sb.driver.dump();
    EXPECT_EQ(alertText(), "");
    // The failure starts where the table does: no box of a banner above it.
    EXPECT_EQ(page->tabelView->tableHeaderViewForTesting(), nullptr);
    EXPECT_EQ(page->loadingBGView()->frame().y(), page->tabelView->frame().y());

    spoilTheBanner(std::nullopt);
    ASSERT_NO_FATAL_FAILURE(tapTheRetry());
    waitFor(kBannerAction, banners + 2);
    waitFor("award/lists", lists + 2);
    settle();
    EXPECT_FALSE(page->loadingBGView()) << sb.driver.dump();
    EXPECT_TRUE(page->categoryModel());
    EXPECT_EQ(page->tabelView->tableHeaderViewForTesting(), page->slideView());
    EXPECT_EQ(page->datas().size(), 15u);
    ASSERT_FALSE(page->datas().empty());
    EXPECT_TRUE(sb.driver.isShowing(page->datas()[0]->fa_title.value_or(""))) << sb.driver.dump();
    nav->popViewController(false);
    settle();
  }
}

}  // namespace
}  // namespace points_test

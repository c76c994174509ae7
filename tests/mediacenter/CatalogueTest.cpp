// The on-demand side: the banner and category requests, blocks of series two to a row, folding
// above 100 series and the relayout of the blocks.
#include "MediaCentreFixture.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/models/media/ChannelModel.h"
#include "lib/DataCenter/models/media/TVProgramModel.h"
#include "view/common/SlideView.h"
#include "view/media/MediaCenterController.h"
#include "view/media/MediaVideotapeTableCell.h"
#include "view/media/MediaVideotapeTableView.h"
#include "view/media/MediaVideotapeView.h"
#include "view/news/SpecialMiniController.h"

#include "platform/ui/Nib.h"

namespace media_centre_test {
namespace {

// Ids count from 7000 and names from 1, so the second series is "7001" but reads "第2期". Each one
// carries two broadcast times, which lets a test tell whether the first or the last is shown.
Json seriesList(int count, const std::string& prefix = "百姓故事 第") {
  Json out = Json::array();
  for (int i = 0; i < count; ++i)
    out.push_back({{"catid", std::to_string(7000 + i)},
                   {"catname", prefix + std::to_string(i + 1) + "期"},
                   {"itv_other", Json::array({{{"type", "live_time_str"}, {"icon", "周一;;08:00"}},
                                              {{"type", "live_time_str"}, {"icon", "周一至周五;;19:30"}}})}});
  return out;
}

std::shared_ptr<ChannelModel> channel(int count) {
  return BaseModel::make<ChannelModel>(Json{{"catid", "42"}, {"catname", "百姓生活"}, {"children", seriesList(count)}});
}

// Adds a scripted catalogue to the media centre world. A test calls setCatalogue first and
// openOnDemand after it, because the page asks for the categories as soon as its side is chosen.
class CatalogueTest : public MediaCentreWorld {
 protected:
  void SetUp() override {
    MediaCentreWorld::SetUp();
    setLive(1, 1);
  }
  // A catalogue of `sizes.size()` categories with that many series each.
  void setCatalogue(const std::vector<int>& sizes) {
    // Categories get the ids 41, 42 and so on, and sit two levels down: the reply's children hold
    // one root, "40", whose children are the blocks.
    Json categories = Json::array();
    for (size_t i = 0; i < sizes.size(); ++i)
      categories.push_back({{"catid", std::to_string(41 + i)},
                            {"catname", "栏目" + std::to_string(i + 1)},
                            {"children", seriesList(sizes[i])}});
    // The reply handler runs long after this method has returned, so it keeps its own copy of the
    // categories.
    station.addAction("mob", kCategoryAction, [categories](const station::Request&) {
      return station::Reply::ok({{"children", Json::array({{{"catid", "40"}, {"children", categories}}})}});
    });
  }
  // The centre opens on the live side, so its request is awaited before the tap, and the category
  // request after it. On return the request counts stand at one each, which later waits build on.
  std::shared_ptr<MediaCenterController> openOnDemand() {
    auto centre = std::make_shared<MediaCenterController>();
    centre->setVod_catlist_catid("40");
    centre->setVod_banner_catid("60");
    centre->setVodMoreCatid("61");
    nav = showInNavigation(centre);
    waitForRequests(kLiveAction, 1);
    EXPECT_TRUE(sb.driver.tap("点播"));
    waitForRequests(kCategoryAction, 1);
    return centre;
  }
};

// Two series share a row, so 3 series need 2 rows. Up to 100 series all rows show; with 101 the
// block starts folded at 50 rows instead of 51, and the footer grows from 5 to 45 points to hold
// the fold button.
TEST_F(CatalogueTest, BlockGeometryFollowsTheNumberOfSeries) {
  struct Case {
    int series;
    int64_t rows;
    double footer;
    const char* foldTitle;  // "" for no fold button
  };
  for (const Case& c : std::initializer_list<Case>{{3, 2, 5, ""}, {100, 50, 5, ""}, {101, 50, 45, "展开"}}) {
    auto block = ui::Nib::loadFirst<MediaVideotapeTableView>(MediaVideotapeTableView::kInterfaceFile);
    ASSERT_TRUE(block);
    block->load(channel(c.series));
    const double top = block->tableView->frame().y();
    EXPECT_EQ(block->tableView->numberOfRowsInSection(0), c.rows) << c.series;
    // For 101 series this is top + 50 × 74 + 45, that is top + 3745.
    EXPECT_DOUBLE_EQ(block->getHeight(), top + static_cast<double>(c.rows) * 74 + c.footer) << c.series;
    EXPECT_EQ(block->channelName->text(), "百姓生活");
    if (*c.foldTitle) {
      ASSERT_TRUE(block->foldButton()) << c.series;
      EXPECT_EQ(block->foldButton()->currentTitle(), c.foldTitle);
    }
  }
}

TEST_F(CatalogueTest, RowsShowTwoSeriesWithTheirLastBroadcastTime) {
  auto block = ui::Nib::loadFirst<MediaVideotapeTableView>(MediaVideotapeTableView::kInterfaceFile);
  block->load(channel(3));
  // Cells come from the table's layout, so the block needs a window and a layout pass before they
  // can be fetched.
  sb.window->addSubview(block);
  sb.window->layoutIfNeeded();
  auto* full = dynamic_cast<MediaVideotapeTableCell*>(block->tableView->cellForRowAtIndexPath({0, 0}));
  auto* half = dynamic_cast<MediaVideotapeTableCell*>(block->tableView->cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(full && half);
  EXPECT_EQ(full->secondItemNameLabel->text(), "百姓故事 第2期");
  // The last of the two times is shown, with the ";;" between days and hour turned into a space.
  EXPECT_EQ(full->firstItemTimeLabel->text(), "周一至周五 19:30");
  EXPECT_EQ(half->firstItemNameLabel->text(), "百姓故事 第3期");
  // With an odd number of series the last row is half empty. Its second half is hidden and its
  // button disabled too, so that a tap there can't open a series that does not exist.
  EXPECT_TRUE(half->secondItemView->isHidden());
  EXPECT_FALSE(half->secondItemBtn->isEnabled());
  // No broadcast times at all must give an empty text.
  auto bare = BaseModel::make<TVProgramModel>(Json{{"catid", "1"}, {"catname", "无时间"}});
  EXPECT_EQ(MediaVideotapeTableCell::time(*bare), "");
}

// Ten small blocks and one of 101 series put the fold button in the last block, so that folding
// has to change the height of the page as well as that of the block.
TEST_F(CatalogueTest, TheOnDemandSideLoadsBannerAndBlocksAndFoldsTheEleventhBlock) {
  std::vector<int> sizes(10, 4);
  sizes.push_back(101);
  setCatalogue(sizes);
  auto centre = openOnDemand();
  auto* page = centre->videotapeView().get();
  ASSERT_TRUE(page);

  auto banner = requests(kListsAction);
  ASSERT_EQ(banner.size(), 1u);
  EXPECT_EQ(banner[0].params["catid"], "60");
  EXPECT_EQ(banner[0].params["_lk"], MediaVideotapeView::kBannerKeys);
  EXPECT_EQ(banner[0].params["pagesize"], 5);
  EXPECT_EQ(requests(kCategoryAction)[0].params["catid"], "40");
  EXPECT_EQ(page->slides().size(), 5u);
  ASSERT_TRUE(page->slideView());
  EXPECT_FALSE(page->addRecommendBtn->isHidden());
  EXPECT_EQ(page->channels().size(), 11u);

  // The tags are "10" followed by the block's index: 100 for the first, 109 for the tenth and
  // 1010, not 110, for the eleventh.
  auto* eleventh = dynamic_cast<MediaVideotapeTableView*>(page->bottomView->viewWithTag(1010));
  auto* first = page->bottomView->viewWithTag(100);
  ASSERT_TRUE(eleventh && first);
  // Blocks are stacked without a gap, each starting where the one before ends.
  EXPECT_EQ(page->bottomView->viewWithTag(109)->frame().maxY(), eleventh->frame().y());
  const double before = page->bottomView->frame().height();
  ASSERT_TRUE(eleventh->foldButton());
  eleventh->foldButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(eleventh->tableView->numberOfRowsInSection(0), 51);
  EXPECT_EQ(eleventh->foldButton()->currentTitle(), "折叠");
  // Unfolding 101 series adds exactly one row, the 51st, so both the block and the page grow by 74
  // points and the footer keeps its height.
  EXPECT_DOUBLE_EQ(page->bottomView->frame().height(), before + 74);
  EXPECT_DOUBLE_EQ(eleventh->frame().height(), eleventh->getHeight());
  // Folding again must bring back the first height exactly; any drift would add up with every tap.
  eleventh->foldButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(eleventh->tableView->numberOfRowsInSection(0), 50);
  EXPECT_DOUBLE_EQ(page->bottomView->frame().height(), before);

  // nav_click for each side; choosing the side on show again reports nothing.
  auto clicks = events("nav_click");
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0].properties["pagename"], "直播");
  EXPECT_EQ(clicks[1].properties["pagename"], "点播");
  ASSERT_TRUE(sb.driver.tap("点播"));
  EXPECT_EQ(events("nav_click").size(), 2u);
}

// A large catalogue builds the cells of the rows in sight, not of every series at once; dragging
// down the page brings the rows of the blocks that come into sight.
TEST_F(CatalogueTest, ALargeCatalogueBuildsOnlyTheRowsInSight) {
  // 60 series make 30 rows a block, and 50 blocks make the 1,500 rows.
  setCatalogue(std::vector<int>(50, 60));
  auto centre = openOnDemand();
  auto* page = centre->videotapeView().get();
  ASSERT_TRUE(page && page->scrollView);
  ASSERT_EQ(page->channels().size(), 50u);
  // Walks the whole view tree and counts the cells that exist, visible or not, since building them
  // is the cost in question. The walk is a std::function so that it can call itself.
  auto cells = [&] {
    size_t count = 0;
    std::function<void(const ui::View&)> walk = [&](const ui::View& v) {
      if (dynamic_cast<const MediaVideotapeTableCell*>(&v)) ++count;
      for (const auto& child : v.subviews()) walk(*child);
    };
    walk(*page->bottomView);
    return count;
  };
  // 1,500 rows in all; a screen holds about nine.
  EXPECT_LT(cells(), 120u);
  auto* last = dynamic_cast<MediaVideotapeTableView*>(page->bottomView->subviews().back().get());
  ASSERT_TRUE(last);
  EXPECT_FALSE(last->rowsShown());
  // Every block keeps its full height, so the page is as long as before.
  EXPECT_DOUBLE_EQ(page->bottomView->frame().height(), 50 * last->getHeight());

  // Stops at the first drag that brings the last block into sight. The limit of 100 ends the loop
  // if that never happens; the rows alone take 1,500 × 74 = 111,000 points, while 100 drags ask
  // for 500,000.
  for (int i = 0; i < 100 && !last->rowsShown(); ++i) ASSERT_TRUE(sb.driver.drag(page->scrollView.get(), 0, -5000));
  EXPECT_TRUE(last->rowsShown());
  EXPECT_EQ(last->tableView->numberOfRowsInSection(0), 30);
  EXPECT_FALSE(last->tableView->visibleCells().empty());
}

// Checks both ways from the catalogue to a topic page, then a failed reload.
TEST_F(CatalogueTest, SeriesAndTheMoreButtonOpenTopicPagesAndARefusalKeepsTheBlocks) {
  setCatalogue({2});
  auto centre = openOnDemand();
  ASSERT_TRUE(sb.driver.tap("百姓故事 第2期"));
  sb.advance(1);
  auto* topic = dynamic_cast<SpecialMiniController*>(nav->topViewController());
  ASSERT_TRUE(topic);
  // The second series has index 1, so its id is 7000 + 1.
  EXPECT_EQ(topic->catId(), "7001");
  nav->popViewController(false);
  sb.advance(1);
  centre->videotapeView()->touchAddRecommend();
  sb.advance(1);
  topic = dynamic_cast<SpecialMiniController*>(nav->topViewController());
  ASSERT_TRUE(topic);
  // This is the id openOnDemand gave to setVodMoreCatid, not one from the catalogue.
  EXPECT_EQ(topic->catId(), "61");
  nav->popViewController(false);
  sb.advance(1);

  // An unknown catalogue: the station's message, and the blocks stay.
  centre->videotapeView()->setCatId("999");
  // Takes the place of the handler from setCatalogue, so it has to be in position before load()
  // sends the request.
  station.addAction("mob", kCategoryAction, [](const station::Request&) {
    auto r = station::Reply::failure(1, "栏目不存在");
    r.body["data"] = {{"message", "栏目不存在"}};
    return r;
  });
  centre->videotapeView()->load();
  // Waits for two because openOnDemand already caused the first; waiting for one would return
  // before the refusal arrives.
  waitForRequests(kCategoryAction, 2);
  ASSERT_TRUE(sb.driver.alert());
  EXPECT_EQ(sb.driver.alert()->message(), "栏目不存在");
  // Tag 100 is the first block. It is still there, so a refused load must not clear the old blocks
  // before a good reply has come.
  EXPECT_TRUE(centre->videotapeView()->bottomView->viewWithTag(100));
}

}  // namespace
}  // namespace media_centre_test

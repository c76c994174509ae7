// The media centre's live side: both sections fold to six rows, unfold on a tap, and fold anew
// with every reply; the rows show the programme on air.
#include "MediaCentreFixture.h"

#include "lib/DataCenter/models/media/LiveModel.h"
#include "view/media/MediaCenterController.h"
#include "view/media/MediaLiveListTvCell.h"
#include "view/media/MediaLiveView.h"
#include "view/media/MediaPlaybillController.h"
#include "view/media/MediaTVVideoController.h"

#include "platform/ui/Label.h"
#include "support/AlertTaps.h"

namespace media_centre_test {
namespace {

class LiveListTest : public MediaCentreWorld {
 protected:
  std::shared_ptr<MediaCenterController> openCentre() {
    auto centre = std::make_shared<MediaCenterController>();
    centre->setLive_catid("30");
    nav = showInNavigation(centre);
    waitForRequests(kLiveAction, 1);
    return centre;
  }
  int64_t rows(const MediaCenterController& c, int64_t section) const {
    return c.liveView()->tableView->numberOfRowsInSection(section);
  }
};

TEST_F(LiveListTest, SectionsFoldToSixUnfoldOnATapAndAShorterReplyFoldsAnew) {
  setLive(7, 7);
  auto centre = openCentre();
  ASSERT_TRUE(centre->liveView());
  EXPECT_EQ(requests(kLiveAction).back().params["catid"], "30");
  EXPECT_FALSE(centre->liveView()->tableView->isHidden());
  EXPECT_EQ(rows(*centre, 0), 6);
  EXPECT_EQ(rows(*centre, 1), 6);
  EXPECT_TRUE(sb.driver.isShowing("电视直播"));
  EXPECT_TRUE(sb.driver.isShowing(MediaLiveView::kUnfoldText));

  // The television footer's button (the shell taps its text in the program test).
  centre->liveView()->touchTvSection();
  sb.window->layoutIfNeeded();
  EXPECT_EQ(rows(*centre, 0), 7);
  EXPECT_EQ(rows(*centre, 1), 6);
  EXPECT_TRUE(sb.driver.isShowing(MediaLiveView::kFoldText));
  centre->liveView()->touchTvSection();
  sb.window->layoutIfNeeded();
  EXPECT_EQ(rows(*centre, 0), 6);

  // Radio unfolded, then a reply with fewer stations replaces them and folds both sections.
  centre->liveView()->touchFmSection();
  EXPECT_EQ(rows(*centre, 1), 7);
  setLive(6, 3);
  centre->liveView()->load();
  waitForRequests(kLiveAction, 2);
  EXPECT_EQ(rows(*centre, 0), 6);
  EXPECT_EQ(rows(*centre, 1), 3);
  EXPECT_EQ(centre->liveView()->fmLives().size(), 3u);
  // Sections of at most six have a 0.1 pt footer and nothing to unfold.
  EXPECT_DOUBLE_EQ(centre->liveView()->tableView->rectForFooterInSectionForTesting(0).height(), 0.1);
  EXPECT_FALSE(sb.driver.isShowing(MediaLiveView::kUnfoldText));
}

TEST_F(LiveListTest, ARefusalKeepsTheListAndAFailureOfTheFirstLoadLeavesItHidden) {
  setLive(7, 2);
  auto centre = openCentre();
  ASSERT_EQ(rows(*centre, 0), 6);
  {
    std::lock_guard lock(mutex);
    liveReply = station::Reply::failure(1, "栏目不存在");
    liveReply.body["data"] = {{"message", "直播暂停"}};
  }
  centre->liveView()->load();
  waitForRequests(kLiveAction, 2);
  ASSERT_TRUE(sb.driver.alert());
  EXPECT_EQ(sb.driver.alert()->message(), "直播暂停");
  EXPECT_EQ(rows(*centre, 0), 6);
  EXPECT_EQ(centre->liveView()->tvLives().size(), 7u);

  // A station that cannot be reached: the first load of a new centre fails and the list stays hidden.
  testing_support::closeAlerts();
  station.stop();
  auto second = std::make_shared<MediaCenterController>();
  showInNavigation(second);
  ASSERT_TRUE(sb.loop.runUntil([&] { return sb.driver.alert() != nullptr; }, 10));
  EXPECT_TRUE(second->liveView()->tableView->isHidden());
  EXPECT_FALSE(second->liveView()->iShowHUD());
}

TEST_F(LiveListTest, RowsShowTheProgrammeOnAirAndOpenTheirPages) {
  setLive(2, 1);
  auto centre = openCentre();
  auto* table = centre->liveView()->tableView.get();
  auto* onAir = dynamic_cast<MediaLiveListTvCell*>(table->cellForRowAtIndexPath({0, 0}));
  auto* nothing = dynamic_cast<MediaLiveListTvCell*>(table->cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(onAir && nothing);
  // The second programme ends now and still counts as on air.
  EXPECT_EQ(onAir->liveingLabel->text(), "正在播放：午间新闻");
  EXPECT_FALSE(onAir->replayView->isHidden());
  EXPECT_EQ(nothing->liveingLabel->text(), "暂无节目单");
  EXPECT_TRUE(nothing->replayView->isHidden());

  ASSERT_TRUE(sb.driver.tap("回看"));
  sb.advance(1);
  auto* schedule = dynamic_cast<MediaPlaybillController*>(nav->topViewController());
  ASSERT_TRUE(schedule);
  EXPECT_EQ(schedule->liveModel()->title, "电视频道1");
  nav->popViewController(false);
  sb.advance(1);

  ASSERT_TRUE(sb.driver.tap("电视频道2"));
  sb.advance(1);
  auto* page = dynamic_cast<MediaTVVideoController*>(nav->topViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->liveModel()->title, "电视频道2");
}

}  // namespace
}  // namespace media_centre_test

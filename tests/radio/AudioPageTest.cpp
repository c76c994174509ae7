// The on-demand audio page: its item request, tabs, playback with the resume seek, the progress
// bar, related items, address refreshes and the hand-over to the strip.
#include "RadioWorld.h"

#include "lib/DataCenter/ContentModel.h"
#include "view/comments/CommentController.h"
#include "view/common/ScreenFactory.h"
#include "view/media/DiscSpin.h"
#include "view/media/MediaContentAudioController.h"
#include "view/media/MediaContentInfoController.h"
#include "view/media/MediaProgressView.h"
#include "view/news/SearchRelatonController.h"

namespace radio_test {

namespace {

// Plays on-demand items on the audio page with canned replies and virtual time, and reads the
// outcome from the shared player, the page and the request log. The fixture answers the item
// request and the address refresh; open pushes a page and settles, and a test then advances the
// clock to let the player run. The player outlives the page, so its delegate, address and play
// state are shared between pages and with the strip that takes over when a page is left. Tests
// call the page's callbacks directly to stand in for player errors and taps on related items.
Json audioItem(const std::string& catid, const std::string& id, const std::string& url) {
  return {{"id", id},
          {"catid", catid},
          {"title", "春茶" + id},
          {"contenttype", "4"},
          {"audiourl", url},
          {"thumb", "http://radio.test/t.png"},
          {"keywords_str", "春茶,茶农"},
          {"full_path", "首页_新闻_要闻"},
          {"switch_type", ""}};
}

}  // namespace

class AudioPageTest : public RadioWorld {
 protected:
  void SetUp() override {
    RadioWorld::SetUp();
    // Only id 3407 exists; any other is refused. The category is echoed from the request, so ids
    // built from the item also prove what was sent.
    station.addAction("mob", kShowAction, [](const station::Request& r) {
      if (r.params.value("id", "") != "3407") return station::Reply::failure(1, "内容不存在");
      return station::Reply::ok(audioItem(r.params.value("catid", ""), "3407", kSongUrl));
    });
    // Each refresh gives the same new address whatever was sent, so tests check the sent address
    // in the request log.
    station.addAction("mob", kRefreshAction, [](const station::Request&) {
      return station::Reply::ok({{"url", kFreshSongUrl}});
    });
  }
  std::shared_ptr<MediaContentAudioController> open(int64_t resumeAt = 0, const std::string& id = "3407") {
    auto page = screenFromInterfaceFile<MediaContentAudioController>();
    // The ids and the resume position are set before the page is pushed, since the item is asked
    // for with them by the time settle returns.
    page->setCatid("12");
    page->setContentid(id);
    page->setPlayCurrentTime(resumeAt);
    push(page);
    // The item is asked for without holding the page; its reply is in before the test looks.
    settle();
    return page;
  }
  // The seeks the player was asked for, as positions after each half-second tick.
  std::vector<double> positionsOver(double seconds) {
    std::vector<double> out;
    // Samples after each half second of virtual time: 3 seconds give six positions, at 0.5 to 3.0.
    for (double t = 0; t < seconds; t += 0.5) {
      sb.advance(0.5);
      out.push_back(audio().currentPlayTime());
    }
    return out;
  }
};

TEST_F(AudioPageTest, TheItemIsAskedForAndPlaysWithItsThreeTabs) {
  auto page = open();
  auto sent = requests(kShowAction);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(ownParams(sent[0]), (Json{{"_ck", "*"}, {"catid", "12"}, {"id", "3407"}}));
  ASSERT_TRUE(page->contentEntity());
  EXPECT_EQ(audio().URL(), kSongUrl);
  EXPECT_EQ(audio().delegate(), page.get());
  sb.advance(1);
  EXPECT_TRUE(audio().isPlaying());

  EXPECT_TRUE(sb.driver.isShowing("详情"));
  EXPECT_TRUE(sb.driver.isShowing("相关"));
  EXPECT_TRUE(sb.driver.isShowing("评论"));
  // The comments tab is made when it is first shown.
  ASSERT_TRUE(page->viewControllerAtIndex(2));
  ASSERT_TRUE(page->comment());
  // The comment id is put together from the category and the item id, content_ + 12 + -3407 + -1.
  EXPECT_EQ(page->comment()->commentid(), "content_12-3407-1");
  ASSERT_TRUE(page->info());
  EXPECT_EQ(page->info()->contentModel(), page->contentEntity());
  auto related = std::dynamic_pointer_cast<SearchRelatonController>(page->viewControllerAtIndex(1));
  ASSERT_TRUE(related);
  EXPECT_EQ(related->order(), 3);
  EXPECT_EQ(related->keywords(), "春茶,茶农");
  // As the delegate, the page itself hears of taps on related items and decides whether to replace
  // what plays.
  EXPECT_EQ(related->delegate(), page.get());

  // The bar shows at the first time update, with the length.
  ASSERT_TRUE(page->progressView());
  EXPECT_FALSE(page->progressView()->isHidden());
  EXPECT_DOUBLE_EQ(page->progressView()->allTime(), 300);
  // The label shows the same length as the bar, 300 seconds as 5:00.
  EXPECT_EQ(page->totalTimeLabel->text(), "5:00");
  EXPECT_EQ(events("content_view").size(), 1u);
}

// firstPosition is where playback should begin for a given resumeAt.
struct ResumeCase {
  int64_t resumeAt;
  double firstPosition;
};

// Takes the station replies and open from AudioPageTest and adds only the parameter, so both cases
// run the same body.
class AudioPageResumeTest : public AudioPageTest, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(AudioPageResumeTest, AResumePositionIsSoughtOnceAtTheFirstTimeUpdate) {
  const ResumeCase c = GetParam();
  open(c.resumeAt);
  auto positions = positionsOver(3);
  ASSERT_FALSE(positions.empty());
  EXPECT_GE(positions.back(), c.firstPosition);
  // Three seconds have passed, so a resume at 125 should stand near 128; the bound of 129 leaves a
  // second to spare.
  EXPECT_LT(positions.back(), c.firstPosition + 4);
  // Later updates do not go back to the resume point.
  sb.advance(10);
  // After ten more seconds the position has to be at least 135. Another seek to the resume point
  // would have pulled it back towards 125.
  EXPECT_GE(audio().currentPlayTime(), c.firstPosition + 10);
}

INSTANTIATE_TEST_SUITE_P(SavedPlaceOrStart, AudioPageResumeTest,
                         ::testing::Values(ResumeCase{125, 125}, ResumeCase{0, 0}),
                         [](const ::testing::TestParamInfo<ResumeCase>& info) {
                           // Makes the names At125 and At0; GoogleTest accepts only letters,
                           // digits and underscores here, and the names must differ.
                           return "At" + std::to_string(info.param.resumeAt);
                         });

TEST_F(AudioPageTest, ARefusedItemShowsItsMessageAndPlaysNothing) {
  // The station refuses this id, so the page never gets an item and no player is made.
  auto page = open(0, "404");
  EXPECT_FALSE(page->contentEntity());
  EXPECT_FALSE(audio().avPlayer());
  ASSERT_NE(sb.driver.alert(), nullptr);
  // Nothing to refresh without an item.
  network(2);
  settle();
  EXPECT_TRUE(requests(kRefreshAction).empty());
}

TEST_F(AudioPageTest, RelatedItemsReplaceTheAudioOpenElsewhereOrDoNothing) {
  auto page = open();
  // The comments tab is made on first showing, so it is brought up now to have a comment id that
  // the later replacement must change.
  ASSERT_TRUE(page->viewControllerAtIndex(2));
  sb.advance(1);
  // Kept for comparison: the same player afterwards means playback was not restarted, a different
  // one means it was.
  auto player = audio().avPlayer();
  // The item itself.
  page->onDidTouchSearchContent(BaseModel::make<ContentModel>(audioItem("12", "3407", kSongUrl)));
  EXPECT_EQ(audio().avPlayer(), player);
  EXPECT_EQ(nav->viewControllers().size(), 2u);

  // Another audio item replaces details, comments and what plays.
  page->onDidTouchSearchContent(BaseModel::make<ContentModel>(audioItem("40", "7001", kFreshSongUrl)));
  sb.advance(1);
  EXPECT_EQ(page->contentEntity()->id, "7001");
  EXPECT_EQ(page->comment()->commentid(), "content_40-7001-1");
  EXPECT_EQ(audio().URL(), kFreshSongUrl);
  EXPECT_NE(audio().avPlayer(), player);
  // The count stays at the one event from opening; replacing the item inside the page adds none.
  EXPECT_EQ(events("content_view").size(), 1u);

  // An item without audio opens through the dispatcher.
  Json article = audioItem("12", "3408", "");
  article["contenttype"] = "2";
  page->onDidTouchSearchContent(BaseModel::make<ContentModel>(article));
  sb.loop.drain();
  EXPECT_EQ(nav->viewControllers().size(), 3u);
  // Opening the article leaves this page and its audio item as they were.
  EXPECT_EQ(page->contentEntity()->id, "7001");
}

TEST_F(AudioPageTest, AnErrorOrTheNetworksReturnRefreshesTheAddressAndPlaysAgain) {
  auto page = open();
  sb.advance(1);
  page->onAudioPlayError(nullptr);
  settle();
  sb.advance(1);
  auto sent = requests(kRefreshAction);
  ASSERT_EQ(sent.size(), 1u);
  // The address that failed is sent, and the answer replaces it both in the player and in the
  // item.
  EXPECT_EQ(ownParams(sent[0]), (Json{{"videourl", kSongUrl}}));
  EXPECT_EQ(audio().URL(), kFreshSongUrl);
  EXPECT_EQ(page->contentEntity()->audiourl, kFreshSongUrl);
  EXPECT_EQ(audio().delegate(), page.get());
  EXPECT_TRUE(audio().isPlaying());

  network(0);
  EXPECT_EQ(page->playOrPauseBtn->imageForState(ui::ControlStateNormal)->name(), "audio_pause_white");
  // Losing the network sends nothing; only its return asks for a new address.
  EXPECT_EQ(requests(kRefreshAction).size(), 1u);
  network(1);
  settle();
  EXPECT_EQ(requests(kRefreshAction).size(), 2u);
  // The second refresh sends the address from the first one, which shows that the item's stored
  // address is the one used.
  EXPECT_EQ(ownParams(requests(kRefreshAction)[1]), (Json{{"videourl", kFreshSongUrl}}));
}

TEST_F(AudioPageTest, ADeadAddressIsRefreshedThreeTimesInARowAndAgainWhenTheNetworkReturns) {
  // Replaces the fixture's reply, so each refresh leads to another address that does not play.
  station.addAction("mob", kRefreshAction, [](const station::Request&) {
    return station::Reply::ok({{"url", "http://radio.test/dead.m4a"}});
  });
  auto page = open();
  sb.advance(1);
  page->onAudioPlayError(nullptr);
  // Ten rounds are far more than the three refreshes expected, so the count shows a limit and not
  // a lack of time.
  for (int i = 0; i < 10; ++i) {
    settle();
    sb.advance(1);
  }
  EXPECT_EQ(requests(kRefreshAction).size(), 3u);
  network(2);
  for (int i = 0; i < 10; ++i) {
    settle();
    sb.advance(1);
  }
  // The return adds four to the earlier three, which fits one refresh for the return itself and a
  // new run of three for the failures after it.
  EXPECT_EQ(requests(kRefreshAction).size(), 7u);
}

TEST_F(AudioPageTest, PauseFreezesTheDiscAndLeavingPausedLeavesNoStrip) {
  auto page = open();
  sb.advance(1);
  page->playOrdPause();
  sb.advance(1);
  EXPECT_FALSE(audio().isPlaying());
  EXPECT_TRUE(page->isPause());
  EXPECT_TRUE(disc_spin::isPaused(page->audioDiscView->layer()));
  EXPECT_TRUE(disc_spin::isPaused(page->thumbImageView()->layer()));
  nav->popViewController(false);
  sb.loop.drain();
  // Playback was paused when the page was left, so there is nothing for the strip to take over.
  EXPECT_FALSE(strip());

  auto playing = open();
  sb.advance(1);
  nav->popViewController(false);
  sb.loop.drain();
  ASSERT_TRUE(strip());
  EXPECT_EQ(stripText(), "正在播放：春茶3407");
  EXPECT_FALSE(strip()->isLive());
  EXPECT_EQ(strip()->contentId(), "3407");
  EXPECT_EQ(strip()->catId(), "12");
  // The local variable still holds the page, so the delegate is empty because leaving cleared it,
  // not because the page is gone; the sound goes on without it.
  EXPECT_EQ(audio().delegate(), nullptr);
  EXPECT_TRUE(audio().isPlaying());
}

}  // namespace radio_test

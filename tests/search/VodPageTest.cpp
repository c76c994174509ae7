// The on-demand video page against the sample station: its tabs by the item, episodes, the
// related items that play in place or open elsewhere, the mobile-data prompt, the background audio
// it silences and the resume bookmark of a signed-in viewer.
#include "video/VideoWorld.h"

#include "lib/DataCenter/class/userService/UserService.h"
#include "lib/DataCenter/models/media/SeriesModel.h"
#include "view/comments/CommentController.h"
#include "view/common/PzNavigationController.h"
#include "view/media/MediaContentInfoController.h"
#include "view/media/MediaContentVideoController.h"
#include "view/news/SearchRelatonController.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace vod_page_test {
namespace {

using video_test::VideoWorld;

constexpr const char* kShow = MediaContentVideoController::kShowAction;
constexpr const char* kBookmark = MediaContentVideoController::kBookmarkAction;

class VodPageTest : public VideoWorld {
 protected:
  void SetUp() override {
    VideoWorld::SetUp();
    const std::string mob = station.hostUrl("mob");
    for (const char* film : {"vod=9003", "vod=9004", "vod=9005", "ep=1", "ep=2", "ep=3"})
      describeFile(mob + "media/pattern.mp4?" + film, 60);
  }
  void TearDown() override {
    UserService::sharedInstance().removeUserInfo();
    VideoWorld::TearDown();
  }
  // The page of an item, pushed over a first page, its item fetched.
  std::shared_ptr<MediaContentVideoController> open(const std::string& catid, const std::string& id,
                                                    int64_t nowTime = 0) {
    page = std::make_shared<MediaContentVideoController>();
    page->setCatid(catid);
    page->setContentid(id);
    page->setNowTime(nowTime);
    root = std::make_shared<BaseViewController>();
    nav = std::make_shared<PzNavigationController>(root);
    sb.window->setRootViewController(nav);
    sb.loop.drain();
    const size_t before = requests(kShow).size();
    nav->pushViewController(page, false);
    waitForRequests(kShow, before + 1);
    settle();
    return page;
  }
  std::string film(const std::string& which) const { return station.hostUrl("mob") + "media/pattern.mp4?" + which; }
  std::vector<std::string> tabTexts() const {
    std::vector<std::string> out;
    for (const auto& tab : page->tabs())
      for (const auto& child : tab->subviews())
        if (auto* label = dynamic_cast<ui::Label*>(child.get()); label && !label->text().empty())
          out.push_back(label->text());
    return out;
  }

  std::shared_ptr<MediaContentVideoController> page;
  std::shared_ptr<BaseViewController> root;
};

TEST_F(VodPageTest, TabTitlesFollowTheEpisodes) {
  EXPECT_EQ(MediaContentVideoController::tabTitles(true), (std::vector<std::string>{"剧集", "详情", "评论"}));
  EXPECT_EQ(MediaContentVideoController::tabTitles(false), (std::vector<std::string>{"详情", "相关", "评论"}));

  open("40", "9003");
  EXPECT_EQ(tabTexts(), (std::vector<std::string>{"详情", "相关", "评论"}));
  ASSERT_NE(page->infoTab(), nullptr);
  EXPECT_EQ(page->infoTab()->titLabel()->text(), "公交都市");
  EXPECT_TRUE(nav->isNavigationBarHidden());
  ASSERT_NE(page->videoView(), nullptr);
  EXPECT_EQ(page->videoView()->getCurrentPlayUrl(), film("vod=9003"));
  // The content view, type 1, with the item's ids and the page's category.
  auto views = events("content_view");
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].properties["ctx"], "MediaContentVideoController");
  auto ext = foundation::parseJson(views[0].properties["extendinfo"].get<std::string>());
  ASSERT_TRUE(ext);
  EXPECT_EQ((*ext)["content_id"], "9003");
  EXPECT_EQ((*ext)["cat_id"], "40");
  EXPECT_EQ((*ext)["type"], 1);

  // A series: episodes first; choosing one plays it and marks it.
  open("40", "9001");
  EXPECT_EQ(tabTexts(), (std::vector<std::string>{"剧集", "详情", "评论"}));
  ASSERT_NE(page->episodeTab(), nullptr);
  EXPECT_EQ(page->episodeTab()->episodes().size(), 12u);
  EXPECT_EQ(page->videoView()->getCurrentPlayUrl(), film("ep=1"));
  page->onManualTouchEpisode(2);
  sb.loop.drain();
  EXPECT_EQ(page->videoView()->getCurrentPlayUrl(), film("ep=3"));
  EXPECT_EQ(page->episodeTab()->selectIndex(), 2);
  // An index outside the series plays nothing else.
  page->onManualTouchEpisode(40);
  EXPECT_EQ(page->videoView()->getCurrentPlayUrl(), film("ep=3"));
}

TEST_F(VodPageTest, RelatedItemsPlayInPlaceOrOpenThroughTheDispatcher) {
  open("40", "9003");
  ASSERT_TRUE(sb.driver.tap("相关"));
  settle();
  auto* related = page->relatedTab();
  ASSERT_NE(related, nullptr);
  EXPECT_EQ(related->order(), 3);
  EXPECT_EQ(related->param()["q"], "公交");
  EXPECT_EQ(related->param()["s_order"], "id");
  ASSERT_FALSE(related->datas().empty());
  ASSERT_TRUE(sb.driver.tap("评论"));
  settle();
  ASSERT_NE(page->commentTab(), nullptr);
  EXPECT_EQ(page->commentTab()->commentid(), "content_40-9003-1");

  // The item on show: nothing.
  auto same = BaseModel::make<ContentModel>(Json{{"catid", "40"}, {"id", "9003"}, {"videourl", film("vod=9004")}});
  page->onDidTouchSearchContent(same);
  EXPECT_EQ(page->videoView()->getCurrentPlayUrl(), film("vod=9003"));
  EXPECT_EQ(page->contentEntity()->title.value_or(""), "公交都市");

  // An item with a video plays in place, and the tabs follow it; the page's own ids stay.
  std::shared_ptr<ContentModel> withVideo;
  for (const auto& item : related->datas())
    if (item->id.value_or("") == "9005") withVideo = item;
  ASSERT_TRUE(withVideo);
  page->onDidTouchSearchContent(withVideo);
  sb.loop.drain();
  EXPECT_EQ(page->videoView()->getCurrentPlayUrl(), film("vod=9005"));
  EXPECT_EQ(page->contentEntity(), withVideo);
  EXPECT_EQ(page->infoTab()->titLabel()->text(), "夜班公交");
  EXPECT_EQ(page->commentTab()->commentid(), "content_40-9005-1");
  EXPECT_EQ(page->contentid(), "9003");
  EXPECT_EQ(nav->topViewController(), page.get());

  // Any other item stops the video and opens through the dispatcher.
  auto article = BaseModel::make<ContentModel>(Json{{"catid", "12"}, {"id", "5001"}, {"contenttype", 2}});
  auto player = page->videoView()->sharedAs<VideoView>();
  page->onDidTouchSearchContent(article);
  settle();
  EXPECT_EQ(player->getCurrentPlayUrl(), "");
  ASSERT_NE(nav->topViewController(), page.get());
  EXPECT_EQ(nav->topViewController()->nibName(), "NewsContentController");
}

TEST_F(VodPageTest, ARelatedRowTappedPlaysInPlace) {
  open("40", "9003");
  ASSERT_TRUE(sb.driver.tap("相关"));
  settle();
  auto* related = page->relatedTab();
  ASSERT_NE(related, nullptr);
  int64_t row = -1;
  for (size_t i = 0; i < related->datas().size(); ++i)
    if (related->datas()[i]->id.value_or("") == "9004") row = static_cast<int64_t>(i);
  ASSERT_GE(row, 0);
  auto* cell = related->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
  ASSERT_NE(cell, nullptr);
  ASSERT_TRUE(sb.driver.tap(cell));
  sb.loop.drain();
  EXPECT_EQ(page->videoView()->getCurrentPlayUrl(), film("vod=9004"));
  EXPECT_TRUE(page->contentEntity()->isRelation);
  EXPECT_EQ(nav->topViewController(), page.get());
}

TEST_F(VodPageTest, OverMobileDataThePageAsksAndCancelLeaves) {
  foundation::UserDefaults::standard().setInteger("NetStatusKey", 1);
  open("40", "9003");
  ASSERT_NE(ui::AlertView::frontAlert(), nullptr);
  EXPECT_TRUE(sb.driver.isShowing("是否在非wifi环境下观看视频？"));
  EXPECT_EQ(page->videoView()->getCurrentPlayUrl(), "");
  // The view is recorded before the viewer decides.
  EXPECT_EQ(events("content_view").size(), 1u);
  ASSERT_TRUE(sb.driver.tapAlertButton("继续播放"));
  sb.loop.drain();
  EXPECT_EQ(page->videoView()->getCurrentPlayUrl(), film("vod=9003"));

  open("40", "9003");
  ASSERT_TRUE(sb.driver.tapAlertButton("取消播放"));
  sb.advance(1);
  settle();
  EXPECT_EQ(nav->topViewController(), root.get());
  EXPECT_EQ(page->videoView(), nullptr);
}

TEST_F(VodPageTest, BackgroundAudioStopsWhenThePageComesOnScreen) {
  describeFile("http://127.0.0.1:1/media/talk.m4a", 300);
  AudioService::sharedInstance().setURL("http://127.0.0.1:1/media/talk.m4a");
  AudioService::sharedInstance().playOrPause();
  AudioService::sharedInstance().showAudioTopGlobalView("40", "1", "广播", false, "首页");
  sb.loop.drain();
  ASSERT_NE(AudioService::sharedInstance().avPlayer(), nullptr);
  open("40", "9003");
  EXPECT_EQ(AudioService::sharedInstance().avPlayer(), nullptr);
  EXPECT_EQ(AudioService::sharedInstance().topView(), nullptr);
}

TEST_F(VodPageTest, TheBookmarkKeepsTheSignedInViewersPositionOnly) {
  // Signed out: nothing is stored.
  open("40", "9003");
  sb.advance(4);
  page->back();
  sb.advance(1);
  settle();
  EXPECT_EQ(nav->topViewController(), root.get());
  EXPECT_TRUE(requests(kBookmark).empty());

  // Signed in: the back button stores the whole seconds reached.
  signInAtStation();
  open("40", "9003");
  sb.advance(7.6);
  const double reached = page->videoView()->getCurrentPlaybackTime();
  ASSERT_GE(reached, 5.0);
  page->back();
  sb.advance(1);
  waitForRequests(kBookmark, 1);
  auto sent = requests(kBookmark);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params["catid"], "40");
  EXPECT_EQ(sent[0].params["id"], "9003");
  EXPECT_EQ(sent[0].params["nowtime"], static_cast<int64_t>(reached));
  EXPECT_FALSE(sent[0].params.value("auth", std::string()).empty());

  // A page covered by another stores the bookmark too, and plays again when uncovered.
  open("40", "9005");
  sb.advance(3);
  nav->pushViewController(std::make_shared<BaseViewController>(), false);
  sb.advance(1);
  waitForRequests(kBookmark, 2);
  EXPECT_EQ(requests(kBookmark)[1].params["id"], "9005");
  EXPECT_EQ(page->videoView(), nullptr);
  const size_t shown = requests(kShow).size();
  nav->popViewController(false);
  sb.advance(1);
  waitForRequests(kShow, shown + 1);
  settle();
  ASSERT_NE(page->videoView(), nullptr);
  EXPECT_EQ(page->videoView()->getCurrentPlayUrl(), film("vod=9005"));
}

TEST_F(VodPageTest, AHandedOverResumePositionReachesThePlayer) {
  open("40", "9003", 30);
  ASSERT_NE(page->contentEntity(), nullptr);
  EXPECT_EQ(page->contentEntity()->nowtime, 30);
}

// A film whose address cannot be opened keeps the retry schedule, and from the first failed attempt
// the player says so under its spinner; leaving the page stops the spinner and the retries.
TEST_F(VodPageTest, AFilmThatCannotBeOpenedSaysSoWhileItRetriesAndStopsWhenLeft) {
  const std::string fresh = film("vod=9003&fresh=1");
  refreshReply = [fresh](const station::Request&) { return station::Reply::ok({{"url", fresh}}); };
  struct Case {
    const char* name;
    void (*spoil)(const std::string&);
  };
  for (auto c : {Case{"an address the player refuses", describeUnplayable},
                 Case{"a stream that fails to open", describeFailing}}) {
    SCOPED_TRACE(c.name);
    c.spoil(film("vod=9003"));
    c.spoil(fresh);
    station.clearRequestLog();
    open("40", "9003");
    auto* player = page->videoView();
    ASSERT_NE(player, nullptr);
    // The failure comes back from the player's own turn of the loop.
    ASSERT_TRUE(sb.loop.runUntil([&] { return player->isRecoveryScheduled(); }, 10));
    sb.loop.runUntil([] { return false; }, 0.2);
    EXPECT_TRUE(player->isLoadingShown());
    EXPECT_TRUE(sb.driver.isShowing(VideoView::kLoadFailedText));
    EXPECT_EQ(player->loadingText(), VideoView::kLoadFailedText);

    // The retry comes on its schedule; the fresh address fails too and the word stays.
    sb.advance(player->recoveryTime() + VideoView::kRefreshDelay - now() + 0.01);
    waitForRequests(VideoView::kRefreshVideoAction, 1);
    ASSERT_TRUE(sb.loop.runUntil([&] { return player->isRecoveryScheduled(); }, 10));
    sb.loop.runUntil([] { return false; }, 0.2);
    EXPECT_TRUE(sb.driver.isShowing(VideoView::kLoadFailedText));

    // The user leaves by the page's back button: no spinner, no word, no more retries.
    std::weak_ptr<VideoView> gone = std::static_pointer_cast<VideoView>(player->shared_from_this());
    ASSERT_TRUE(sb.driver.tapAt(ui::Point{22, 42}));  // the white back arrow over the player
    sb.advance(1);
    EXPECT_EQ(nav->topViewController(), root.get());
    EXPECT_FALSE(sb.driver.isShowing(VideoView::kLoadFailedText));
    if (auto left = gone.lock()) {
      EXPECT_FALSE(left->isLoadingShown());
      EXPECT_FALSE(left->loadImageView().layer().animationForKeyForTesting("rotationAnimation"));
    }
    sb.advance(120);
    EXPECT_EQ(requests(VideoView::kRefreshVideoAction).size(), 1u);
  }
}

TEST_F(VodPageTest, AFailedFetchLeavesTheEmptyPage) {
  open("40", "404404");
  EXPECT_TRUE(sb.driver.isShowing("内容不存在"));
  EXPECT_EQ(page->contentEntity(), nullptr);
  EXPECT_EQ(tabTexts(), (std::vector<std::string>{"详情", "相关", "评论"}));
  // The reason stands in the player's area with a way to ask again, not in an alert over black.
  EXPECT_EQ(ui::AlertView::frontAlert(), nullptr);
  EXPECT_TRUE(sb.driver.isShowing("点击屏幕重新加载"));
  EXPECT_TRUE(page->videoView()->isShowingFailure());
  // A tap there asks again; the back arrow over the player is not covered.
  const size_t asked = requests(kShow).size();
  ASSERT_TRUE(sb.driver.tap("点击屏幕重新加载"));
  ASSERT_TRUE(sb.loop.runUntil([&] { return requests(kShow).size() > asked; }, 10));
  sb.loop.runUntil([&] { return MobService::sharedInstance().requestsInFlight() == 0u; }, 10);
  sb.loop.drain();
  EXPECT_TRUE(sb.driver.isShowing("内容不存在"));
  ASSERT_TRUE(sb.driver.tapAt(ui::Point{22, 42}));
  sb.advance(1);
  EXPECT_NE(nav->topViewController(), page.get());
  // A record that is no dictionary.
  station.addAction("mob", kShow, [](const station::Request&) { return station::Reply::ok(Json::array({1, 2})); });
  open("40", "9003");
  EXPECT_EQ(page->contentEntity(), nullptr);
  EXPECT_EQ(page->videoView()->getCurrentPlayUrl(), "");
}

}  // namespace
}  // namespace vod_page_test

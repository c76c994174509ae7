// The full-screen player over the clock back end: the hand-over per kind, the bars that hide and
// toggle, the episode that is already playing, exactly one hand-back, volume, share and favourite.
#include "VideoWorld.h"

#include "view/media/VideoFullScreenView.h"

#include "lib/DataCenter/FavouriteService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "view/common/ShareService.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"

namespace full_screen_test {
namespace {

using video_test::VideoWorld;

struct HandBacks : VideoFullScreenDelegate {
  struct Back {
    std::string url;
    double position;
    int index;
    std::shared_ptr<media::Player> player;
  };
  std::vector<Back> backs;
  std::vector<int> series;
  void onDidQuitFullScreen(const std::string& url, double position, int index,
                           const std::shared_ptr<media::Player>& player) override {
    backs.push_back({url, position, index, player});
  }
  void onDidPlaySeriesOnFullScreen(int index) override { series.push_back(index); }
};

class FullScreenTest : public VideoWorld {
 protected:
  void TearDown() override {
    UserService::sharedInstance().removeUserInfo();
    VideoWorld::TearDown();
  }

  static Json episodes(int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
      const std::string url = "http://127.0.0.1:1/media/ep" + std::to_string(i) + ".mp4";
      describeFile(url, 100);
      list.push_back({{"title", "第" + std::to_string(i + 1) + "集"}, {"url", url}});
    }
    return list;
  }

  // An overlay opened by hand, as the inline player opens it, on a playing player.
  std::shared_ptr<VideoFullScreenView> open(HandBacks& backs, const std::shared_ptr<media::Player>& player) {
    auto full = ui::Nib::loadFirst<VideoFullScreenView>(VideoFullScreenView::kInterfaceFile);
    full->setIsFromVideoView(true);
    full->setDelegate(&backs);
    full->show(false);
    full->initWithMovieController(player);
    return full;
  }
};

// Live and replay hide share and favourite; on-demand shows them. A replay opened at 83.9 s shows
// 83 s and then follows the player; the top bar names what plays and the overlay lies on the
// window turned a quarter turn, with the same player in a second layer.
TEST_F(FullScreenTest, HandOverPerKind) {
  video_test::PinnedTimeZone zone("Asia/Shanghai");
  const int64_t start = 1705321800, end = 1705323600;
  describeLive(video_test::kLiveUrl);
  describeFile(VideoView::putTogetherReplayURL(video_test::kReplayBase, start, end), 1800);
  describeFile(video_test::kMovieUrl, 100);
  struct Case {
    const char* name;
    std::function<void(VideoView&)> play;
    bool buttons;
    bool lines;
    const char* title;
  };
  std::vector<Case> cases = {
      {"live", [](VideoView& v) { v.playLive(live(video_test::kLiveUrl)); }, false, false, "新闻综合频道"},
      {"replay", [&](VideoView& v) { v.playReplay(replay(video_test::kReplayBase, start, end)); }, false, true,
       "新闻综合频道"},
      {"content",
       [](VideoView& v) {
         v.playContent(content({{"videourl", video_test::kMovieUrl}}));
       },
       true, true, "纪录片"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = makeView();
    c.play(*view);
    sb.advance(1);
    if (std::string(c.name) == "replay") view->setCurrentPlayBackTime(83.9);
    auto player = view->player();
    ASSERT_TRUE(player);
    view->buttonFullScreen();
    auto* full = view->fullScreenView();
    ASSERT_TRUE(full);
    EXPECT_EQ(full->player(), player);
    EXPECT_NE(full->transform().b, 0);  // turned a quarter turn
    EXPECT_EQ(full->superview(), sb.window.get());
    EXPECT_TRUE(ui::Application::sharedApplication().isStatusBarHidden());
    auto* top = full->videoPlayFullScreenTopView();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->titleLabel().text(), c.title);
    EXPECT_EQ(!top->topShareButton().isHidden(), c.buttons);
    EXPECT_EQ(top->topFavButton().isEnabled(), c.buttons);
    EXPECT_EQ(!top->spLine1().isHidden(), c.lines);
    EXPECT_TRUE(top->topAirplayButton().isHidden());
    ASSERT_TRUE(full->videoPlayControlView());
    EXPECT_EQ(full->videoPlayControlView()->isLive(), std::string(c.name) == "live");
    if (std::string(c.name) == "replay") {
      EXPECT_EQ(full->currentPlayBackTime(), 83);
      EXPECT_EQ(full->startTime(), start);
      EXPECT_EQ(full->endTime(), end);
      sb.advance(1.05);
      EXPECT_GT(full->currentPlayBackTime(), 83.5);  // then it follows the player
    }
    EXPECT_TRUE(full->hasTick());
    full->back();
    EXPECT_EQ(view->fullScreenView(), nullptr);
    EXPECT_FALSE(ui::Application::sharedApplication().isStatusBarHidden());
    EXPECT_EQ(view->player(), player);
    EXPECT_NE(player->rate(), 0);  // still playing inline
    view->cansuo();
    view->removeFromSuperview();
  }
}

TEST_F(FullScreenTest, TheBarsHideAfterOnePointFiveSecondsAndATapTogglesThem) {
  describeFile(video_test::kMovieUrl, 100);
  auto view = makeView();
  view->playContent(content({{"videourl", video_test::kMovieUrl}}));
  sb.advance(1);
  view->buttonFullScreen();
  auto* full = view->fullScreenView();
  ASSERT_TRUE(full);
  sb.advance(1.49);
  EXPECT_EQ(full->topView().alpha(), 1);
  EXPECT_EQ(full->videoPlayCollectionView().alpha(), 1);
  sb.advance(0.01 + 0.3);
  EXPECT_EQ(full->topView().alpha(), 0);
  EXPECT_EQ(full->videoPlayCollectionView().alpha(), 0);
  full->share();
  sb.advance(0.3);
  EXPECT_FALSE(full->operView().isHidden());
  EXPECT_EQ(full->topView().alpha(), 1);
  full->tapGes();  // hides the bars and the panel
  sb.advance(0.3);
  EXPECT_EQ(full->topView().alpha(), 0);
  EXPECT_TRUE(full->operView().isHidden());
  ASSERT_TRUE(sb.driver.tap(&full->videoPlayStatusShowView()));
  sb.advance(0.3);
  EXPECT_EQ(full->topView().alpha(), 1);
  EXPECT_EQ(full->videoPlayCollectionView().alpha(), 1);
  sb.advance(5);
  EXPECT_EQ(full->topView().alpha(), 1);  // no further automatic hiding
  full->back();
  view->cansuo();
}

// The episode whose address is playing goes on without reloading; another one is loaded anew.
TEST_F(FullScreenTest, AnEpisodeAlreadyPlayingIsNotReloaded) {
  auto item = content({{"series_list", episodes(3)}});
  for (int index : {1, 2}) {
    SCOPED_TRACE(index);
    auto player = media::Player::playerWithURL("http://127.0.0.1:1/media/ep1.mp4");
    player->play();
    sb.advance(1);
    auto before = player->currentItem();
    HandBacks backs;
    auto full = open(backs, player);
    full->playSeriesOnFullScreen(item, index);
    EXPECT_EQ(backs.series, std::vector<int>{index});
    EXPECT_EQ(player->currentItem() == before, index == 1);
    EXPECT_EQ(player->currentItem()->asset()->url(), "http://127.0.0.1:1/media/ep" + std::to_string(index) + ".mp4");
    EXPECT_NE(player->rate(), 0);
    sb.advance(1.5 + 0.3);
    EXPECT_EQ(full->topView().alpha(), 0);  // hidden once, also after a reload
    full->back();
    ASSERT_EQ(backs.backs.size(), 1u);
    EXPECT_EQ(backs.backs[0].index, index);
  }
}

// One hand-back after a close and the release; a release without a close hands back once too;
// the index handed back is the episode playing when the inline player moved on meanwhile.
TEST_F(FullScreenTest, ExactlyOneHandBack) {
  auto item = content({{"series_list", episodes(3)}});
  auto player = media::Player::playerWithURL("http://127.0.0.1:1/media/ep0.mp4");
  player->play();
  sb.advance(1);
  HandBacks backs;
  auto full = open(backs, player);
  full->playSeriesOnFullScreen(item, 0);
  sb.advance(2);
  // The inline player moves on to the next episode by itself.
  player->replaceCurrentItemWithPlayerItem(media::PlayerItem::playerItemWithURL("http://127.0.0.1:1/media/ep1.mp4"));
  sb.advance(0.5);
  full->back();
  full.reset();
  ASSERT_EQ(backs.backs.size(), 1u);
  EXPECT_EQ(backs.backs[0].index, 1);
  EXPECT_EQ(backs.backs[0].url, "http://127.0.0.1:1/media/ep1.mp4");
  EXPECT_EQ(backs.backs[0].player, player);
  EXPECT_NE(player->rate(), 0);

  HandBacks released;
  auto other = open(released, player);
  other->playContentOnFullScreen(item);
  other->removeFromSuperview();
  other.reset();
  EXPECT_EQ(released.backs.size(), 1u);
}

// Volume: the slider runs opposite to the volume and first stands at the silent end.
TEST_F(FullScreenTest, TheVolumeSliderRunsOppositeToTheVolume) {
  describeFile(video_test::kMovieUrl, 100);
  auto player = media::Player::playerWithURL(video_test::kMovieUrl);
  HandBacks backs;
  auto full = open(backs, player);
  full->playContentOnFullScreen(content({{"videourl", video_test::kMovieUrl}}));
  full->sound();
  EXPECT_FALSE(full->slider().isHidden());
  EXPECT_EQ(full->slider().value(), 1);
  full->scrub(0.25);
  EXPECT_NEAR(media::SystemVolume::shared().value(), 0.75, 1e-6);
  full->sound();
  EXPECT_TRUE(full->slider().isHidden());
  full->sound();
  EXPECT_NEAR(full->slider().value(), 0.25, 1e-6);
  full->back();
}

// Share: no row marked at first; a row shares the item with its own text and marks itself.
TEST_F(FullScreenTest, ShareRows) {
  describeFile(video_test::kMovieUrl, 100);
  auto player = media::Player::playerWithURL(video_test::kMovieUrl);
  HandBacks backs;
  auto full = open(backs, player);
  full->playContentOnFullScreen(content({{"videourl", video_test::kMovieUrl}, {"url", "http://h/v/88.html"}}));
  full->share();
  ASSERT_EQ(full->shareRows().size(), 3u);
  EXPECT_EQ(full->shareRows()[0]->currentTitle(), "朋友圈    ");
  EXPECT_EQ(full->shareRows()[1]->currentTitle(), "微信好友");
  EXPECT_EQ(full->shareRows()[2]->currentTitle(), "新浪微博");
  EXPECT_EQ(full->operSelectIndex(), -1);
  full->chooseShareRow(1);
  EXPECT_EQ(full->operSelectIndex(), 1);
  EXPECT_TRUE(full->operView().isHidden());
  EXPECT_EQ(full->shareRows()[1]->titleColorForState(ui::ControlStateNormal), ui::Color::rgb255(3, 151, 229));
  full->back();
}

// Favourite: signed out "请登录！" and nothing sent; signed in the add sends id and catid, the
// button turns and the record id is kept; again removes by that record. Each change is announced.
TEST_F(FullScreenTest, FavouriteAgainstTheStation) {
  describeFile(video_test::kMovieUrl, 100);
  auto player = media::Player::playerWithURL(video_test::kMovieUrl);
  HandBacks backs;
  auto full = open(backs, player);
  auto item = content({{"videourl", video_test::kMovieUrl}, {"ifinfavorite", "0"}});
  full->playContentOnFullScreen(item);
  int announced = 0;
  auto token = foundation::NotificationCenter::defaultCenter().addObserver(
      VideoFullScreenView::kVideoFullFavNotification, [&](const foundation::Notification&) { ++announced; });
  full->fav();
  ASSERT_TRUE(sb.driver.alert());
  EXPECT_EQ(sb.driver.alert()->message(), "请登录！");
  sb.driver.tapAlertButton(0);
  EXPECT_TRUE(requests(FavouriteService::kAddAction).empty());

  signInAtStation();
  full->fav();
  waitForRequests(FavouriteService::kAddAction, 1);
  auto sent = requests(FavouriteService::kAddAction)[0].params;
  EXPECT_EQ(sent["id"], "88");
  EXPECT_EQ(sent["catid"], "12");
  const std::string record = item->ifinfavorite.value_or("");
  EXPECT_GE(std::atoi(record.c_str()), 1);
  EXPECT_EQ(full->videoPlayFullScreenTopView()->topFavButton().imageForState(ui::ControlStateNormal)->name(),
            "video_fav_h");
  EXPECT_EQ(announced, 1);

  full->fav();
  waitForRequests(FavouriteService::kRemoveAction, 1);
  EXPECT_EQ(requests(FavouriteService::kRemoveAction)[0].params["id"], record);
  EXPECT_EQ(item->ifinfavorite.value_or(""), "0");
  EXPECT_EQ(full->videoPlayFullScreenTopView()->topFavButton().imageForState(ui::ControlStateNormal)->name(),
            "video_fav");
  EXPECT_EQ(announced, 2);
  foundation::NotificationCenter::defaultCenter().removeObserver(token);
  full->back();
}

}  // namespace
}  // namespace full_screen_test

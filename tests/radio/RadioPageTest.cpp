// The radio page: its stream address, what it plays and when it only takes over a stream, its
// restarts, the disc, the layout by edition and the hand-over to the now-playing strip.
#include "RadioWorld.h"

#include "lib/DataCenter/models/media/LiveModel.h"
#include "view/chat/ConversationCenterController.h"
#include "view/common/ScreenFactory.h"
#include "view/media/DiscSpin.h"
#include "view/media/MediaFMLiveController.h"
#include "view/user/LoginController.h"

#include "platform/ui/Screen.h"

namespace radio_test {

namespace {

std::shared_ptr<LiveModel> stationModel(const Json& record) { return BaseModel::make<LiveModel>(record); }

// An unconnected button or a missing image gives an empty string, so a comparison fails with a
// readable message where a null pointer would have crashed the test.
std::string buttonImage(const MediaFMLiveController& page) {
  auto image = page.playOrPauseBtn ? page.playOrPauseBtn->imageForState(ui::ControlStateNormal) : nullptr;
  return image ? image->name() : std::string();
}

}  // namespace

TEST(RadioReplayAddress, TheUnescapedBaseWithTheProgrammesLocalTimesInSixteenDigits) {
  // 2016-01-01 20:00 and 21:00 in the device's zone (Asia/Shanghai).
  const int64_t start = 1451649600, end = 1451653200;
  struct Case {
    std::string base, expected;
  };
  // The first base is fully escaped and comes out readable, with %3A as a colon and %3F as the
  // question mark. The second has nothing to unescape and must pass unchanged. The bases already
  // carry a query, so the times are joined on with &.
  for (const auto& c : std::initializer_list<Case>{
           {"http%3A%2F%2Fh.cn%2Flive%2Ffm.m3u8%3Fk%3D1",
            "http://h.cn/live/fm.m3u8?k=1&wsStreamTimeABS=2016010120000000&wsStreamTimeABSEnd=2016010121000000"},
           {"http://h.cn/fm.m3u8?k=1",
            "http://h.cn/fm.m3u8?k=1&wsStreamTimeABS=2016010120000000&wsStreamTimeABSEnd=2016010121000000"},
           // Not a valid escape: taken as it came.
           {"http://h.cn/%zz?k=1",
            "http://h.cn/%zz?k=1&wsStreamTimeABS=2016010120000000&wsStreamTimeABSEnd=2016010121000000"}})
    EXPECT_EQ(MediaFMLiveController::replayAddress(c.base, start, end), c.expected) << c.base;
}

TEST_F(RadioWorld, ALiveStationPlaysItsLiveStreamAndShowsThePauseControl) {
  auto page = screenFromInterfaceFile<MediaFMLiveController>();
  ASSERT_TRUE(page);
  // Given a model before it is pushed, the page has name, address and schedule at hand; that is
  // why no station list request is expected below.
  page->setLiveModel(stationModel(stationRecord("11", "新闻广播", kNewsLive, sevenDays())));
  push(page);
  sb.advance(1);
  EXPECT_EQ(audio().URL(), kNewsLive);
  EXPECT_TRUE(audio().isPlaying());
  EXPECT_EQ(audio().delegate(), page.get());
  EXPECT_EQ(buttonImage(*page), "fm_pause");
  EXPECT_EQ(page->audioName->text(), "新闻广播");
  EXPECT_EQ(page->nameLabel->text(), "正在直播:午间音乐厅");
  EXPECT_TRUE(requests(kRadioAction).empty());
  // The disc and the picture turn.
  EXPECT_TRUE(page->audioDiscView->layer().animationForKeyForTesting(disc_spin::kDiscKey));
  EXPECT_TRUE(page->pictureView()->layer().animationForKeyForTesting(disc_spin::kPictureKey));
}

TEST_F(RadioWorld, TheSameStreamWithAnotherQueryIsOnlyTakenOver) {
  audio().setURL(kNewsLive);
  audio().playOrPause();
  sb.advance(1);
  auto player = audio().avPlayer();
  ASSERT_TRUE(player);
  // Same host and path as kNewsLive with a different query. Such a query can change between two
  // fetches of one station, so it must not count as another stream.
  const std::string otherQuery = "http://radio.test/live/xwgb.m3u8?wsTime=2";
  auto page = screenFromInterfaceFile<MediaFMLiveController>();
  page->setLiveModel(stationModel(stationRecord("11", "新闻广播", otherQuery, sevenDays())));
  push(page);
  // The same player object, still on the address without the new query, shows that the sound was
  // not interrupted. What changes hands is the delegate, so the page now hears about playback.
  EXPECT_EQ(audio().avPlayer(), player);
  EXPECT_EQ(audio().URL(), kNewsLive);
  EXPECT_EQ(audio().delegate(), page.get());
  EXPECT_EQ(buttonImage(*page), "fm_pause");

  // Another station is another stream.
  nav->popViewController(false);
  auto other = screenFromInterfaceFile<MediaFMLiveController>();
  other->setLiveModel(stationModel(stationRecord("12", "交通广播", kTrafficLive, Json::array())));
  push(other);
  sb.advance(1);
  // A different path needs a new player, in contrast to the different query above.
  EXPECT_NE(audio().avPlayer(), player);
  EXPECT_EQ(audio().URL(), kTrafficLive);
}

TEST_F(RadioWorld, OpenedByIdThePageLooksTheStationUp) {
  auto page = screenFromInterfaceFile<MediaFMLiveController>();
  // An id and no model: the page has to fetch the station list and pick station 12 from it before
  // it knows a name or an address.
  page->setContentid("12");
  push(page);
  settle();
  sb.advance(1);
  ASSERT_EQ(requests(kRadioAction).size(), 1u);
  ASSERT_TRUE(page->liveModel());
  EXPECT_EQ(page->liveModel()->fc_name, "交通广播");
  EXPECT_EQ(audio().URL(), kTrafficLive);
  EXPECT_TRUE(audio().isPlaying());
  EXPECT_EQ(page->audioName->text(), "交通广播");
}

TEST_F(RadioWorld, OpenedByAnIdNotInTheListThePagePlaysNothing) {
  auto unknown = screenFromInterfaceFile<MediaFMLiveController>();
  unknown->setContentid("99");
  push(unknown);
  settle();
  // The list is still asked for, once. The id is not in it, so the page stays without a model,
  // creates no player and keeps its general title with no programme after the colon.
  ASSERT_EQ(requests(kRadioAction).size(), 1u);
  EXPECT_FALSE(unknown->liveModel());
  EXPECT_FALSE(audio().avPlayer());
  EXPECT_EQ(unknown->audioName->text(), "广播");
  EXPECT_EQ(unknown->nameLabel->text(), "正在直播:");
}

TEST_F(RadioWorld, ALiveRestartWithoutAStreamAddressSendsNothing) {
  auto page = screenFromInterfaceFile<MediaFMLiveController>();
  // The empty address is the point of this station: there is nothing to restart.
  page->setLiveModel(stationModel(stationRecord("13", "音乐广播", "", Json::array())));
  push(page);
  network(2);
  // Restart is tried in two ways, by the network and by a direct call; the one check below covers
  // both.
  page->reStartPlay();
  settle();
  EXPECT_TRUE(requests(kRadioAction).empty());

  // With an address the network's return restarts through the station list.
  page->setLiveModel(stationModel(stationRecord("11", "新闻广播", kNewsLive, sevenDays())));
  network(0);
  settle();
  EXPECT_TRUE(requests(kRadioAction).empty());
  network(1);
  settle();
  // Counts from the start of the test, so it also confirms that none of the earlier steps sent
  // anything.
  EXPECT_EQ(requests(kRadioAction).size(), 1u);
  EXPECT_EQ(audio().URL(), kNewsLive);
}

TEST_F(RadioWorld, AReplayPlaysItsWindowAndARestartKeepsItsProgrammeWhenTheListLostIt) {
  const Json days = sevenDays();
  const Json past = days[2]["content"][0];
  auto page = screenFromInterfaceFile<MediaFMLiveController>();
  page->setLiveModel(stationModel(stationRecord("11", "新闻广播", kNewsLive, days)));
  // True selects the replay of the programme in contentDic; a live station leaves it false.
  page->setIsLive(true);
  page->setContentDic(past);
  // Day and programme index of the same entry as above, days[2]["content"][0]. After a restart
  // these indices pick the programme out of the fresh list, so they must agree with contentDic.
  page->setSelectCount(2);
  page->setSelectBigCount(0);
  const std::string window = MediaFMLiveController::replayAddress(kNewsReplayBase, LiveModel::programmeStart(past),
                                                                  LiveModel::programmeEnd(past));
  // Comes before the push, since the page starts playing the window as it opens.
  describeLive(window);
  push(page);
  sb.advance(1);
  EXPECT_EQ(audio().URL(), window);
  EXPECT_NE(window.find("wsStreamTimeABS="), std::string::npos);
  EXPECT_EQ(page->nameLabel->text(), "正在直播:早间新闻2");
  EXPECT_EQ(page->zhuBoLabel->text(), "主播:主播早间新闻2");

  // A fresh list whose day 2 has another first programme: the page follows the list.
  Json fresh = days;
  // The replacement runs for ten minutes and ends where the old programme began. Its different
  // name is what shows that the page took the entry from the new list.
  fresh[2]["content"][0] = programme("重播", LiveModel::programmeStart(past) - 600, LiveModel::programmeStart(past));
  setStations(Json::array({stationRecord("11", "新闻广播", kNewsLive, fresh)}));
  // A playback error is what sets off the restart here, and each of the two in this test asks for
  // the list once, hence the 2 at the end.
  page->onAudioPlayError(nullptr);
  settle();
  EXPECT_EQ(LiveModel::programmeText(page->contentDic(), "program_name"), "重播");

  // A list without that day: the page keeps its programme and plays it again.
  setStations(Json::array({stationRecord("11", "新闻广播", kNewsLive, Json::array())}));
  page->onAudioPlayError(nullptr);
  settle();
  // What is kept is the programme adopted from the last list, 重播, and not 早间新闻2 with which the
  // page was opened.
  EXPECT_EQ(LiveModel::programmeText(page->contentDic(), "program_name"), "重播");
  EXPECT_EQ(requests(kRadioAction).size(), 2u);
}

TEST_F(RadioWorld, TheSleepTimersNotificationFreezesOrKeepsTheDisc) {
  auto page = screenFromInterfaceFile<MediaFMLiveController>();
  page->setLiveModel(stationModel(stationRecord("11", "新闻广播", kNewsLive, sevenDays())));
  push(page);
  auto& disc = page->audioDiscView->layer();
  auto& picture = page->pictureView()->layer();
  audio().timedPlayWith(600);
  sb.loop.drain();
  // Setting the timer must not stop the disc; it freezes when the 600 seconds have run out.
  EXPECT_FALSE(disc_spin::isPaused(disc));
  sb.advance(600);
  EXPECT_FALSE(audio().isPlaying());
  EXPECT_TRUE(disc_spin::isPaused(disc));
  EXPECT_TRUE(disc_spin::isPaused(picture));
  // Frozen at its angle: the disc's clock stands still.
  const double frozen = disc.localTime();
  sb.advance(3);
  EXPECT_DOUBLE_EQ(disc.localTime(), frozen);
  // Play resumes it from there.
  page->playOrdPause();
  EXPECT_FALSE(disc_spin::isPaused(disc));
  // Three seconds passed while the disc was frozen. Its clock must continue from the frozen value
  // and not jump ahead by those three, which would show as a sudden turn.
  EXPECT_NEAR(disc.localTime(), frozen, 1e-9);
}

TEST_F(RadioWorld, TheCityEditionShowsTheAdvertAndTheChatOtherEditionsHideThem) {
  const double width = ui::Screen::mainBounds().width();
  // A copy of the shared configuration, put back after the loop because the instance outlives this
  // test. The loop uses EXPECT checks, which do not return early; a failing ASSERT there would
  // skip the restoring line and leave the edition set for later tests.
  ConfigService saved = ConfigService::sharedInstance();
  struct Case {
    const char* edition;
    bool city;
  };
  for (auto c : {Case{"VelMora", true}, Case{"QuilLam", false}}) {
    SCOPED_TRACE(c.edition);
    // Set before the page is made, so that both its loading and its layout see this edition.
    ConfigService::sharedInstance() = ConfigService(Json{{"kAppType", c.edition}});
    auto page = screenFromInterfaceFile<MediaFMLiveController>();
    page->setLiveModel(stationModel(stationRecord("11", "新闻广播", kNewsLive, sevenDays())));
    push(page);
    EXPECT_EQ(page->adButton->isHidden(), !c.city);
    EXPECT_EQ(page->commentView->isHidden(), !c.city);
    // On a screen 375 wide this gives (375 - 189) / 4 = 46.5 for the city edition and (375 - 126)
    // / 3 = 83 for the others.
    EXPECT_DOUBLE_EQ(page->width1Constraint, c.city ? (width - 189) / 4 : (width - 126) / 3);
    EXPECT_DOUBLE_EQ(page->width2Constraint, page->width1Constraint);
    // Round buttons.
    EXPECT_DOUBLE_EQ(page->timingBtn->layer().cornerRadius, page->timingBtn->frame().width() / 2);
    nav->popViewController(false);
  }
  ConfigService::sharedInstance() = saved;
}

TEST_F(RadioWorld, TheChatEntryNeedsASignedInUser) {
  auto page = screenFromInterfaceFile<MediaFMLiveController>();
  page->setLiveModel(stationModel(stationRecord("11", "新闻广播", kNewsLive, sevenDays())));
  push(page);
  page->comment();
  sb.loop.drain();
  EXPECT_TRUE(dynamic_cast<LoginController*>(nav->topViewController()));
  // Leaves the login screen without signing in, so the second call starts from the same page and
  // differs in the user alone.
  nav->popViewController(false);
  request_test::signIn("tok");
  page->comment();
  sb.loop.drain();
  auto* centre = dynamic_cast<ConversationCenterController*>(nav->topViewController());
  ASSERT_TRUE(centre);
  // The chat channel is the station's id as a number: "11" becomes 11.
  EXPECT_EQ(centre->channel(), 11);
}

TEST_F(RadioWorld, LeavingHandsPlayingAudioToTheStripAndPausedAudioToNone) {
  auto page = screenFromInterfaceFile<MediaFMLiveController>();
  page->setLiveModel(stationModel(stationRecord("11", "新闻广播", kNewsLive, sevenDays())));
  // Not needed for playing; it is set so that the strip can be seen to take it over.
  page->setCatid("31");
  push(page);
  sb.advance(1);
  nav->popViewController(false);
  sb.loop.drain();
  ASSERT_TRUE(strip());
  EXPECT_EQ(stripText(), "正在播放：新闻广播");
  // The strip's isLive() is true for a live station, the reverse of the page's; HF() is the one
  // that is true for a replay.
  EXPECT_TRUE(strip()->isLive());
  EXPECT_FALSE(strip()->HF());
  EXPECT_EQ(strip()->contentId(), "11");
  EXPECT_EQ(strip()->catId(), "31");
  // The page gives up its place as delegate while the sound goes on, so the audio does not call
  // back into a page that has been left.
  EXPECT_EQ(audio().delegate(), nullptr);
  EXPECT_TRUE(audio().isPlaying());

  // Back on the page the strip goes; paused and left, no strip comes.
  auto again = screenFromInterfaceFile<MediaFMLiveController>();
  again->setLiveModel(stationModel(stationRecord("11", "新闻广播", kNewsLive, sevenDays())));
  push(again);
  // Checked without running the loop: the strip is gone as soon as the page is pushed.
  EXPECT_FALSE(strip());
  // The page has taken over a stream that is already playing, so this call pauses it.
  again->playOrdPause();
  sb.advance(1);
  EXPECT_FALSE(audio().isPlaying());
  nav->popViewController(false);
  sb.loop.drain();
  EXPECT_FALSE(strip());

  // A replay hands over a replay strip with the station's name.
  const Json days = sevenDays();
  auto replay = screenFromInterfaceFile<MediaFMLiveController>();
  replay->setLiveModel(stationModel(stationRecord("11", "新闻广播", kNewsLive, days)));
  replay->setIsLive(true);
  replay->setContentDic(days[1]["content"][0]);
  // The window is worked out from the same programme the page was given, and described before the
  // push that starts it.
  describeLive(MediaFMLiveController::replayAddress(kNewsReplayBase, LiveModel::programmeStart(days[1]["content"][0]),
                                                    LiveModel::programmeEnd(days[1]["content"][0])));
  push(replay);
  sb.advance(1);
  nav->popViewController(false);
  sb.loop.drain();
  ASSERT_TRUE(strip());
  EXPECT_TRUE(strip()->HF());
  // The text names the station and not the programme, even though a single programme is being
  // replayed.
  EXPECT_EQ(stripText(), "正在播放：新闻广播");
}

}  // namespace radio_test

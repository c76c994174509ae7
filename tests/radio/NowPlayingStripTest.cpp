// The now-playing strip: what a tap reopens, the remote commands, the network, the report on
// dismissal, the replacement of one strip by another, and the screen below it staying in reach.
#include "RadioWorld.h"

#include "chat/ChatSupport.h"
#include "lib/DataCenter/models/media/LiveModel.h"
#include "view/chat/ConversationViewController.h"
#include "view/media/MediaContentAudioController.h"
#include "view/media/MediaFMLiveController.h"

#include "platform/shell/Shell.h"
#include "platform/ui/Application.h"

#include <sstream>

namespace radio_test {

// One case per kind of strip: a replay, a live station, an on-demand item.
class StripTapTest : public RadioWorld, public ::testing::WithParamInterface<size_t> {
 public:
  // The suite's parameters are needed before a test body runs, so the number stands here and not
  // with the cases: 3 gives the indices 0, 1 and 2. A new kind of strip needs both a case and a
  // higher number; the ASSERT_EQ on cases.size() catches one without the other.
  static constexpr size_t kKinds = 3;
};

TEST_P(StripTapTest, ATapReopensThePageThatWasLeft) {
  const Json days = sevenDays();
  auto station = BaseModel::make<LiveModel>(stationRecord("11", "新闻广播", kNewsLive, days));
  struct Case {
    const char* label;
    // The functions capture the test's locals by reference, which holds because they are called
    // inside the same test body.
    std::function<void()> show;
    std::function<void(ui::ViewController*)> check;
  };
  const std::vector<Case> cases = {
      {"replay", [&] { audio().showAudioLiveTopGlobalView(days[3]["content"][0], station, true, true); },
       [&](ui::ViewController* top) {
         auto* page = dynamic_cast<MediaFMLiveController*>(top);
         ASSERT_TRUE(page);
         // On the page isLive() is true for a replay and false for a station's live stream, as the
         // next case shows. Reading it by its name turns the checks round.
         EXPECT_TRUE(page->isLive());
         ASSERT_TRUE(page->liveModel());
         EXPECT_EQ(page->liveModel()->fc_name, "新闻广播");
         EXPECT_EQ(page->contentDic(), days[3]["content"][0]);
         // Its place in the schedule goes with it, for the page's restarts.
         EXPECT_EQ(page->selectCount(), 3);
         // The pair of indices leads back to days[3]["content"][0]: 3 is the day, 0 the programme
         // within that day.
         EXPECT_EQ(page->selectBigCount(), 0);
       }},
      {"live radio", [&] { audio().showAudioTopGlobalView("31", "11", "新闻广播", true, "首页_直播_新闻广播"); },
       [&](ui::ViewController* top) {
         auto* page = dynamic_cast<MediaFMLiveController*>(top);
         ASSERT_TRUE(page);
         EXPECT_FALSE(page->isLive());
         // Passes without a model, but a model that is there must be station 11's.
         EXPECT_FALSE(page->liveModel() && page->liveModel()->fc_id != "11");
         EXPECT_EQ(page->contentid(), "11");
       }},
      {"on-demand audio",
       [&] {
         // The item is played for 125 seconds before its strip is shown, so the reopened page has
         // a position to take over; playCurrentTime() must then be 125 and not 0.
         audio().setURL(kSongUrl);
         audio().playOrPause();
         sb.advance(125);
         audio().showAudioTopGlobalView("12", "3407", "春茶", false, "首页_新闻");
       },
       [&](ui::ViewController* top) {
         auto* page = dynamic_cast<MediaContentAudioController*>(top);
         ASSERT_TRUE(page);
         EXPECT_EQ(page->catid(), "12");
         EXPECT_EQ(page->contentid(), "3407");
         EXPECT_EQ(page->playCurrentTime(), 125);
       }},
  };
  ASSERT_EQ(cases.size(), kKinds);
  const Case& c = cases[GetParam()];
  SCOPED_TRACE(c.label);
  c.show();
  ASSERT_TRUE(strip());
  strip()->onDidTouchBack();
  settle();
  EXPECT_FALSE(strip());
  // The root and one reopened page: a tap that pushed the page twice would give 3.
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  c.check(nav->topViewController());
}

INSTANTIATE_TEST_SUITE_P(EachKind, StripTapTest, ::testing::Range<size_t>(0, StripTapTest::kKinds));

TEST_F(RadioWorld, RemotePlayTogglesRemotePauseEndsEverythingOthersAreIgnored) {
  // The audio is already playing when the strip appears, which fixes the starting point for the
  // sequence of commands below.
  audio().setURL(kNewsLive);
  audio().playOrPause();
  sb.advance(1);
  audio().showAudioTopGlobalView("31", "11", "新闻广播", true, "首页_直播");
  ASSERT_TRUE(strip());
  EXPECT_TRUE(ui::Application::sharedApplication().isReceivingRemoteControlEvents());

  // The toggle command is accepted, yet playback goes on. The play command is the one that
  // toggles: the first stops the audio and the second starts it again.
  EXPECT_TRUE(media::sendRemoteControlEvent(media::kRemoteControlTogglePlayPause));
  sb.advance(1);
  EXPECT_TRUE(audio().isPlaying());
  EXPECT_TRUE(media::sendRemoteControlEvent(media::kRemoteControlPlay));
  sb.advance(1);
  EXPECT_FALSE(audio().isPlaying());
  EXPECT_TRUE(media::sendRemoteControlEvent(media::kRemoteControlPlay));
  sb.advance(1);
  EXPECT_TRUE(audio().isPlaying());

  // Pause is no counterpart of play here: it removes the strip and the player too, and with them
  // whatever would have answered a later command.
  EXPECT_TRUE(media::sendRemoteControlEvent(media::kRemoteControlPause));
  sb.loop.drain();
  EXPECT_FALSE(strip());
  EXPECT_FALSE(audio().avPlayer());
  // Nothing takes a later play.
  EXPECT_FALSE(media::sendRemoteControlEvent(media::kRemoteControlPlay));
  EXPECT_FALSE(audio().avPlayer());
}

TEST_F(RadioWorld, TheStripPublishesItsTitleAndAReplayStripNone) {
  audio().showAudioTopGlobalView("12", "3407", "春茶", false, "首页_新闻");
  // Read before the second strip is shown, because showing it changes what is published.
  const Json& info = media::NowPlayingInfoCenter::defaultCenter().nowPlayingInfoForTesting();
  EXPECT_EQ(info.value(media::kNowPlayingPropertyTitle, ""), "春茶");
  EXPECT_EQ(info.value(media::kNowPlayingPropertyAlbumTitle, ""), "春茶");

  const Json days = sevenDays();
  audio().showAudioLiveTopGlobalView(
      days[0]["content"][0], BaseModel::make<LiveModel>(stationRecord("11", "新闻广播", kNewsLive, days)), true, true);
  EXPECT_EQ(stripText(), "正在播放：新闻广播");
  const Json& replay = media::NowPlayingInfoCenter::defaultCenter().nowPlayingInfoForTesting();
  // Besides the replay having no title of its own, this shows that 春茶 from the first strip has not
  // stayed behind.
  EXPECT_FALSE(replay.contains(media::kNowPlayingPropertyTitle));
}

TEST_F(RadioWorld, ALostNetworkStopsTheTextAndItsReturnRestartsTheStation) {
  // An address that differs from the station's entry in the list. Ending on kTrafficLive therefore
  // proves that the restart looked station 12 up and did not just play the old address again.
  audio().setURL("http://radio.test/live/old.m3u8");
  audio().showAudioTopGlobalView("31", "12", "交通广播", true, "首页_直播");
  // Here 0 takes the network away, while 1 and 2 both bring a restart.
  network(0);
  EXPECT_EQ(stripText(), "停止播放：交通广播");
  EXPECT_EQ(strip()->statusImgView()->image()->name(), "video_pause");
  EXPECT_FALSE(audio().avPlayer());

  network(2);
  settle();
  sb.advance(1);
  // One request in total: the loss sent nothing and the return sent one.
  EXPECT_EQ(requests(kRadioAction).size(), 1u);
  EXPECT_EQ(audio().URL(), kTrafficLive);
  EXPECT_TRUE(audio().isPlaying());
  EXPECT_EQ(stripText(), "正在播放：交通广播");

  // A refusal shows in the strip.
  setRadioReply(station::Reply::failure(3, "维护中"));
  // There is no loss in between this time; going from 2 to 1 is enough to restart. The refusal
  // then turns the text from playing back to stopped.
  network(1);
  settle();
  EXPECT_EQ(stripText(), "停止播放：交通广播");
}

TEST_F(RadioWorld, AReplayStripRestartsTheStationByNameInTheProgrammesWindow) {
  const Json days = sevenDays();
  const Json past = days[4]["content"][0];
  // The expected address is built with the page's own replayAddress from the first programme of
  // day 4, so strip and page are held to the same window. No address is set on the audio in this
  // test, so the one checked at the end can come from the restart alone.
  const std::string window = MediaFMLiveController::replayAddress(kNewsReplayBase, LiveModel::programmeStart(past),
                                                                  LiveModel::programmeEnd(past));
  describeLive(window);
  audio().showAudioLiveTopGlobalView(past, BaseModel::make<LiveModel>(stationRecord("11", "新闻广播", kNewsLive, days)),
                                     true, true);
  network(2);
  settle();
  sb.advance(1);
  EXPECT_EQ(audio().URL(), window);
  EXPECT_TRUE(audio().isPlaying());
  EXPECT_EQ(stripText(), "正在播放：新闻广播");
}

TEST_F(RadioWorld, AnOnDemandStripRefreshesItsAddress) {
  audio().setURL(kSongUrl);
  audio().showAudioTopGlobalView("12", "3407", "春茶", false, "首页_新闻");
  // The answer is the address that was sent with ?fresh=1 added. Finding kFreshSongUrl in the
  // player thus checks both directions: the strip sent its current address and played the one it
  // got back.
  station.addAction("mob", kRefreshAction, [](const station::Request& r) {
    return station::Reply::ok({{"url", r.params.value("videourl", "") + "?fresh=1"}});
  });
  network(1);
  settle();
  sb.advance(1);
  auto sent = requests(kRefreshAction);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params.value("videourl", ""), kSongUrl);
  EXPECT_EQ(audio().URL(), kFreshSongUrl);
  EXPECT_TRUE(audio().isPlaying());
}

TEST_F(RadioWorld, ASecondStripReplacesTheFirstWhichReportsItsPlaying) {
  audio().setURL(kSongUrl);
  audio().playOrPause();
  audio().showAudioTopGlobalView("12", "3407", "春茶", false, "首页_新闻_要闻");
  // Kept for comparison and not dereferenced after the replacement, when the first strip may be
  // gone.
  auto* first = strip();
  sb.advance(30);
  audio().showAudioTopGlobalView("31", "11", "新闻广播", true, "首页_直播");
  EXPECT_NE(strip(), first);
  EXPECT_EQ(stripText(), "正在播放：新闻广播");
  auto casts = events("live_cast");
  // The replaced strip is the one that reports; the new one adds no event by merely appearing.
  ASSERT_EQ(casts.size(), 1u);
  // The page name is the path given to the strip, an underscore and the title: 首页_新闻_要闻 and 春茶
  // give 首页_新闻_要闻_春茶.
  EXPECT_EQ(casts[0].properties["pagename"], "首页_新闻_要闻_春茶");
  EXPECT_EQ(casts[0].properties["ctx"], "AudioTopGlobalView");
  // Searched as text, so the check does not depend on which field holds which part.
  const std::string extend = casts[0].properties["extendinfo"].dump();
  for (const char* part : {"audio", "3407", "春茶", "首页_新闻"})
    EXPECT_NE(extend.find(part), std::string::npos) << part;
}

// While the strip shows (its window at alert level over the status bar, made key), the chat
// screen below it is reached as a person reaches it: the input box by its name, the typing, the
// picture buttons; a strip shown meanwhile does not end the editing; the strip still takes a tap
// on itself and reopens the radio page.
TEST_F(RadioWorld, TheChatBelowTheStripIsReachedByTouchesAndTyping) {
  // Opened before the conversation screen is made, and cleaned up at the end once that screen has
  // been let go.
  chat_test::openChatStore();
  auto chat = std::make_shared<ConversationViewController>();
  chat->setChannel(7);
  chat->setNav(nav);
  push(chat);
  settle();
  audio().setURL(kNewsLive);
  audio().playOrPause();
  sb.advance(1);
  audio().showAudioTopGlobalView("31", "11", "新闻广播", true, "首页_直播");
  ASSERT_TRUE(strip());
  // Lets the strip finish sliding in, so that the touches below meet it at its resting place.
  sb.advance(AudioTopGlobalView::kSlideDuration);
  auto& app = ui::Application::sharedApplication();
  // The starting point that makes the later check count: the key window is the strip's, and the
  // tap on the box has to bring it back to the screen's window before typing can arrive there.
  EXPECT_EQ(app.keyWindow(), strip()->overlayWindow());
  // Collects what the shell prints over all commands. It serves as the failure message and is also
  // searched below for complaints about covered or absent targets.
  std::ostringstream out;
  shell::Shell shell(out);
  shell.setPrintAfterEachCommandForTesting(false);

  shell.execute("tap #messageText");
  // A fatal check, since the text box is used as a plain pointer from here on.
  ASSERT_TRUE(chat->messageInputView() && chat->messageInputView()->textView());
  auto* box = chat->messageInputView()->textView();
  EXPECT_TRUE(box->isFirstResponder()) << out.str();
  shell.execute("type 你好");
  EXPECT_EQ(box->text(), "你好") << out.str();
  EXPECT_EQ(app.keyWindow(), sb.window.get());  // the typing went to the screen's window
  ASSERT_TRUE(strip());
  EXPECT_FALSE(strip()->overlayWindow()->isHidden());

  shell.execute("tap pic_send");
  EXPECT_TRUE(sb.driver.isShowing("从相册中选择")) << out.str();
  // Closes the sheet again; left open, it would lie over the box that is tapped next.
  EXPECT_TRUE(sb.driver.tapSheetButton("取消"));
  EXPECT_EQ(out.str().find("covered"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("nothing on screen"), std::string::npos) << out.str();

  // A strip that shows while the box is being edited leaves the editing alone.
  shell.execute("tap #messageText");
  ASSERT_TRUE(box->isFirstResponder()) << out.str();
  // The same station's strip is shown once more, and the slide is waited out before the focus is
  // checked, so a loss of focus during the slide is noticed too.
  audio().showAudioTopGlobalView("31", "11", "新闻广播", true, "首页_直播");
  sb.advance(AudioTopGlobalView::kSlideDuration);
  EXPECT_TRUE(box->isFirstResponder());
  shell.execute("type 们");
  // The new character follows the earlier text, so neither the box's content nor its cursor was
  // reset.
  EXPECT_EQ(box->text(), "你好们");

  // The strip is found by its visible text, the way the shell finds other targets.
  shell.execute("tap 正在播放：新闻广播");
  settle();
  EXPECT_FALSE(strip()) << out.str();
  EXPECT_TRUE(dynamic_cast<MediaFMLiveController*>(nav->topViewController()));
  nav->popToRootViewController(false);
  // The test's own reference goes before the store does, and settling in between lets pending work
  // of the screen finish while the store is still open.
  chat.reset();
  settle();
  store::ObjectStore::cleanUpDefaultStore();
}

}  // namespace radio_test

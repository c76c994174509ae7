#include "AudioWorld.h"
#include "view/media/AudioPlayerView.h"
#include "view/media/AudioTopGlobalView.h"

#include "platform/foundation/Logger.h"
#include "platform/media/MediaErrorText.h"
#include "platform/ui/Alert.h"
#include "station/Station.h"
#include "support/PersonText.h"

#include <gtest/gtest.h>

namespace media_app_test {

namespace {

class PlayerListener : public ui::Responder, public AudioPlayerDelegate {
 public:
  std::vector<std::string> messages;
  void audioPlayingChange(bool playing) override { messages.push_back(playing ? "playing" : "paused"); }
  void audioIsCompleteLoading(bool complete) override { messages.push_back(complete ? "ready" : "loading"); }
  void audioPlayTimeUpdate(double) override { messages.push_back("time"); }
  bool has(const std::string& m) const { return std::find(messages.begin(), messages.end(), m) != messages.end(); }
};

struct ArticleAudio {
  AudioWorld world;
  std::shared_ptr<AudioPlayerView> view;
  std::shared_ptr<PlayerListener> listener = std::make_shared<PlayerListener>();

  explicit ArticleAudio(const std::string& url = kSongUrl, bool withListener = true) {
    view = AudioPlayerView::loadFromNib();
    if (!view) return;
    view->setFrame(ui::Rect(10, 200, 300, 44));
    view->setURL(url);
    if (withListener) view->setDelegate(listener.get());
    world.sandbox.window->addSubview(view);
  }
  bool tapButton() { return world.sandbox.driver.tap(view->playOrPasueBtn()); }
  std::string buttonImage() const { return view->playOrPasueBtn()->currentBackgroundImage()->name(); }
  void slideTo(double value) {
    view->slider()->setValue(value);
    view->slider()->sendActionsForControlEvents(ui::ControlEventValueChanged);
  }
};

}  // namespace

TEST(AudioPlayerView, PlayingPausesTheBackgroundAudioAndRemovesItsStrip) {
  ArticleAudio article;
  ASSERT_TRUE(article.view);
  auto& world = article.world;
  world.start(kRadioUrl);
  world.advance(1.0);
  auto& service = AudioService::sharedInstance();
  service.showAudioTopGlobalView("12", "345", "交通广播", true, "电台");
  ASSERT_TRUE(service.isPlaying());

  ASSERT_TRUE(article.tapButton());
  EXPECT_FALSE(service.isPlaying());
  EXPECT_TRUE(service.avPlayer());  // paused, not discarded
  EXPECT_EQ(service.topView(), nullptr);
  EXPECT_FALSE(world.sandbox.driver.isShowing("正在播放：交通广播"));
  EXPECT_TRUE(article.view->isPlaying());
  EXPECT_EQ(article.buttonImage(), AudioPlayerView::kPauseImage);
  EXPECT_TRUE(article.view->isLoading());
  EXPECT_TRUE(article.listener->has("loading"));

  world.advance(2.0);
  EXPECT_FALSE(article.view->isLoading());
  EXPECT_TRUE(article.listener->has("ready"));
  EXPECT_TRUE(article.listener->has("time"));
  EXPECT_EQ(article.view->totalTimeLabel()->text(), "5:00");
  EXPECT_EQ(article.view->duration(), 300);
  EXPECT_EQ(article.view->currentTimeLabel()->text(), AudioService::secondToMin(article.view->currentPlayTime()));
  EXPECT_GT(article.view->slider()->value(), 0);

  ASSERT_TRUE(article.tapButton());
  EXPECT_FALSE(article.view->isPlaying());
  EXPECT_EQ(article.buttonImage(), AudioPlayerView::kPlayImage);
  EXPECT_EQ(article.listener->messages.back(), "paused");
}

TEST(AudioPlayerView, AfterTheEndTheButtonAndTheRemotePlayRestartFromTheBeginning) {
  ArticleAudio article;
  ASSERT_TRUE(article.view);
  auto& world = article.world;
  ASSERT_TRUE(article.tapButton());
  world.advance(301);
  EXPECT_FALSE(article.view->isPlaying());
  EXPECT_EQ(article.buttonImage(), AudioPlayerView::kPlayImage);
  EXPECT_EQ(article.view->slider()->value(), 0);
  EXPECT_EQ(article.view->progressLabel()->frame().width(), 0);

  ASSERT_TRUE(article.tapButton());
  world.advance(1.0);
  EXPECT_TRUE(article.view->isPlaying());
  EXPECT_LT(article.view->currentPlayTime(), 2.0);

  // The headset's pause and play reach the view while it is the first responder.
  ASSERT_TRUE(media::sendRemoteControlEvent(media::kRemoteControlPause));
  EXPECT_FALSE(article.view->isPlaying());
  world.advance(400);
  ASSERT_TRUE(media::sendRemoteControlEvent(media::kRemoteControlPlay));
  world.advance(1.0);
  EXPECT_TRUE(article.view->isPlaying());
  media::sendRemoteControlEvent(media::kRemoteControlTogglePlayPause);  // not one it answers
  EXPECT_TRUE(article.view->isPlaying());
}

TEST(AudioPlayerView, SliderMovesDuringASeekAreIgnored) {
  ArticleAudio article;
  ASSERT_TRUE(article.view);
  auto& world = article.world;
  ASSERT_TRUE(article.tapButton());
  world.advance(1.0);
  article.view->beginScrubbing(article.view->slider());
  EXPECT_TRUE(article.view->isPlaying());  // the saved rate counts as playing
  article.slideTo(0.5);
  EXPECT_TRUE(article.view->isSeeking());
  article.slideTo(0.9);  // ignored: the first seek is still in flight
  world.sandbox.loop.drain();
  EXPECT_FALSE(article.view->isSeeking());
  EXPECT_NEAR(article.view->currentPlayTime(), 150, 0.01);
  article.view->endScrubbing(article.view->slider());
  world.advance(1.0);
  EXPECT_TRUE(article.view->isPlaying());
  EXPECT_NEAR(article.view->currentPlayTime(), 151, 0.01);
  article.slideTo(0.1);  // the next move seeks again
  world.sandbox.loop.drain();
  EXPECT_NEAR(article.view->currentPlayTime(), 30, 0.01);
}

TEST(AudioPlayerView, ALiveStreamSeeksNothingAndDoesNotBlockTheSlider) {
  ArticleAudio article(kRadioUrl, false);
  ASSERT_TRUE(article.view);
  ASSERT_TRUE(article.tapButton());
  article.world.advance(1.0);
  EXPECT_EQ(article.view->totalTimeLabel()->text(), "0:00");
  article.slideTo(0.5);
  EXPECT_FALSE(article.view->isSeeking());
  EXPECT_TRUE(article.view->isPlaying());  // and without a listener it works the same
}

// The alert shows the real back end's error as it stands (its description the title, its reason
// the message, the one button "OK"), so what the back end hands over is a person's Chinese; the
// library's own words reach the log alone. Behind the alert the button shows play and takes a tap,
// which tries the address again: it plays once the station has the audio, and fails the same way
// while it does not.
TEST(AudioPlayerView, AFailedItemShowsTheBackEndsErrorInChineseAndATapTriesAgain) {
  station::Station station;
  station.setLogSink([](const std::string&) {});
  ASSERT_TRUE(station.start(0));
  const int port = station.port();
  struct Case {
    const char* name;
    std::string url;
    const char* reason;
    const char* logged;
    bool playsOnTheSecondTap;
  };
  const Case cases[] = {
      // The station is there, the audio is not: the second tap fails as the first.
      {"nothing at the address", station.hostUrl("mob") + "media/nothing.mp3", media::error_text::kNotFound, "404",
       false},
      // The station ends after the article opened, before the play button is tapped, and comes
      // back before the second.
      {"the station gone after the article opened", station.hostUrl("mob") + "media/tagged.m4a",
       media::error_text::kCannotConnect, "Connection refused", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ArticleAudio article(c.url);
    ASSERT_TRUE(article.view);
    media::setBackend(media::BackendKind::FFmpeg);
    if (c.playsOnTheSecondTap) station.stop();
    foundation::log::ScopedCapture log;
    ASSERT_TRUE(article.tapButton());
    auto& sandbox = article.world.sandbox;
    // The back end opens the address on a thread of its own, in real time.
    ASSERT_TRUE(sandbox.loop.runUntil([&] { return sandbox.driver.alert() != nullptr; }, 90));
    auto alert = sandbox.driver.alert();
    EXPECT_EQ(alert->title(), media::error_text::kCannotOpen);
    EXPECT_EQ(alert->message(), c.reason);
    EXPECT_FALSE(testing_support::hasLatinLetters(alert->title() + alert->message())) << alert->message();
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
    EXPECT_TRUE(log.contains(c.logged)) << log.joined();
    EXPECT_EQ(article.buttonImage(), AudioPlayerView::kPlayImage);
    EXPECT_FALSE(article.view->isLoading());
    EXPECT_FALSE(article.view->slider()->isEnabled());
    EXPECT_EQ(article.listener->messages.back(), "paused");
    ASSERT_TRUE(sandbox.driver.tapAlertButton(0));

    if (c.playsOnTheSecondTap) {
      ASSERT_TRUE(station.start(port));
    }
    ASSERT_TRUE(article.tapButton());
    EXPECT_EQ(article.buttonImage(), AudioPlayerView::kPauseImage);
    if (c.playsOnTheSecondTap) {
      ASSERT_TRUE(sandbox.loop.runUntil([&] { return article.view->slider()->isEnabled(); }, 90));
      EXPECT_EQ(sandbox.driver.alert(), nullptr);
      EXPECT_TRUE(article.view->isPlaying());
      EXPECT_EQ(article.buttonImage(), AudioPlayerView::kPauseImage);
    } else {
      ASSERT_TRUE(sandbox.loop.runUntil([&] { return sandbox.driver.alert() != nullptr; }, 90));
      EXPECT_EQ(sandbox.driver.alert()->message(), c.reason);
      EXPECT_EQ(article.buttonImage(), AudioPlayerView::kPlayImage);
      ASSERT_TRUE(sandbox.driver.tapAlertButton(0));
    }
    article.view->pause();
    media::setBackend(media::BackendKind::Clock);
  }
}

}  // namespace media_app_test

namespace media_app_test {

TEST(AudioPlayerView, PublishesTheItemsOwnMetadataAsNowPlaying) {
  media::ClockMediaDescription tagged;
  tagged.duration = 120;
  tagged.width = 0;
  tagged.metadata = {{media::kMetadataCommonKeyArtist, "台里记者", std::nullopt},
                     {media::kMetadataCommonKeyAlbumName, "早间新闻", std::nullopt},
                     {media::kMetadataCommonKeyTitle, "今日要闻", std::nullopt},
                     {media::kMetadataCommonKeyArtwork, std::nullopt, std::string("\x89PNG\r\n", 6)}};
  ArticleAudio article("http://127.0.0.1:18080/media/tagged.mp3");
  ASSERT_TRUE(article.view);
  media::ClockMedia::describe("http://127.0.0.1:18080/media/tagged.mp3", tagged);
  ASSERT_TRUE(article.tapButton());
  article.world.advance(1.0);
  const Json& info = media::NowPlayingInfoCenter::defaultCenter().nowPlayingInfoForTesting();
  EXPECT_EQ(info.value(media::kNowPlayingPropertyArtist, ""), "台里记者");
  EXPECT_EQ(info.value(media::kNowPlayingPropertyAlbumTitle, ""), "早间新闻");
  EXPECT_EQ(info.value(media::kNowPlayingPropertyTitle, ""), "今日要闻");
  EXPECT_TRUE(info.contains(media::kNowPlayingPropertyArtwork));
  EXPECT_EQ(info.value(media::kNowPlayingPropertyPlaybackDuration, 0.0), 120);
  EXPECT_NO_THROW(info.dump());  // the picture's bytes are not put in as text
}

TEST(AudioPlayerView, LeavingTheArticleStopsItsAudio) {
  ArticleAudio article;
  ASSERT_TRUE(article.view);
  ASSERT_TRUE(article.tapButton());
  article.world.advance(1.0);
  std::weak_ptr<media::Player> player = article.view->player();
  article.view->removeFromSuperview();
  article.view.reset();
  EXPECT_TRUE(player.expired());
  article.world.advance(1.0);  // nothing ticks for the view that is gone
}

}  // namespace media_app_test

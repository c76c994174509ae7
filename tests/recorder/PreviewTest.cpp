// The preview of a recorded video, the album saves and their blocks, and the sound recorder's
// encodings.
#include "recorder/RecorderWorld.h"

#include "view/upload/AudioRecorder.h"
#include "view/upload/LibraryService.h"
#include "view/upload/VideoPlayViewController.h"

#include "platform/foundation/Paths.h"
#include "platform/media/ClockMedia.h"
#include "platform/media/Player.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"

#include <thread>

namespace preview_test {
namespace {

using recorder_world::RecorderWorld;

// A movie of the camera's pattern, as a segment of the recorder is written.
std::string makeMovie(media::VideoCodec& codec, const std::string& path, double seconds) {
  media::PatternMovie movie;
  movie.path = path;
  movie.frameCount = static_cast<int64_t>(seconds * 30);
  EXPECT_EQ(codec.writePatternMovie(movie), "");
  return path;
}

TEST_F(RecorderWorld, ThePreviewPlaysALocalRecordingAndTheProgressGoesOnceItCanPlay) {
  const auto previous = media::backend();
  media::setBackend(media::BackendKind::FFmpeg);
  sb.setHudAllowed(true);
  const std::string path = makeMovie(*codec, home.file("recorded.mp4"), 2);
  auto screen = std::make_shared<VideoPlayViewController>();
  screen->setVideoUrl(path);
  nav->pushViewController(screen, false);
  // The progress shows as the screen appears; the movie may become playable as soon as the loop
  // turns, so it is looked at before.
  EXPECT_TRUE(ui::ProgressHUD::shared().isVisible());
  sb.loop.drain();
  ASSERT_TRUE(screen->player());
  EXPECT_EQ(screen->player()->view()->frame().height(), ui::Screen::mainBounds().height() - 64);
  ASSERT_TRUE(sb.loop.runUntil([&] { return !ui::ProgressHUD::shared().isVisible(); }, 20));
  EXPECT_TRUE(screen->player()->loadState() & media::MovieLoadStatePlayable);
  EXPECT_GT(screen->player()->player()->rate(), 0);
  // Leaving stops it.
  screen->backBtnPre(nullptr);
  sb.advance(1.0);
  EXPECT_EQ(screen->player()->player()->rate(), 0);
  media::setBackend(previous);
}

// A file the player cannot open: the progress goes and the preview says so with its retry, which
// plays the file once it is a movie.
TEST_F(RecorderWorld, AnUnplayableFileShowsAFailureInsteadOfSpinningAndARetryPlaysIt) {
  const auto previous = media::backend();
  media::setBackend(media::BackendKind::FFmpeg);
  sb.setHudAllowed(true);
  const std::string path = home.file("broken.mp4");
  ASSERT_TRUE(foundation::paths::writeFileAtomically(path, std::string(4096, 'x')));
  auto screen = std::make_shared<VideoPlayViewController>();
  screen->setVideoUrl(path);
  nav->pushViewController(screen, false);
  sb.loop.drain();
  ASSERT_TRUE(sb.loop.runUntil([&] { return screen->isShowingLoadFailure(); }, 20));
  sb.loop.drain();
  EXPECT_FALSE(ui::ProgressHUD::shared().isVisible());
  auto* label = dynamic_cast<ui::Label*>(sb.driver.find(BaseViewController::kReloadText));
  ASSERT_TRUE(label);
  EXPECT_EQ(screen->loadFailureText(), VideoPlayViewController::kUnplayableText);
  EXPECT_TRUE(sb.driver.isShowing(VideoPlayViewController::kUnplayableText));

  makeMovie(*codec, path, 1);
  {
    // Where the message is drawn: the whole failure area takes the tap.
    const ui::Rect drawnAt = label->convertRectToView(label->bounds(), nullptr);
    ASSERT_TRUE(sb.driver.tapAt({drawnAt.midX(), drawnAt.midY()}));
  }
  ASSERT_TRUE(sb.loop.runUntil(
      [&] { return screen->player() && (screen->player()->loadState() & media::MovieLoadStatePlayable); }, 20));
  sb.loop.drain();
  EXPECT_FALSE(screen->isShowingLoadFailure());
  EXPECT_FALSE(screen->loadingBGView());
  EXPECT_FALSE(ui::ProgressHUD::shared().isVisible());
  EXPECT_GT(screen->player()->player()->rate(), 0);
  screen->backBtnPre(nullptr);
  sb.loop.drain();
  media::setBackend(previous);
}

TEST_F(RecorderWorld, LeavingAPreviewThatNeverLoadsTakesTheProgressAway) {
  sb.setHudAllowed(true);
  // An address whose movie never opens, neither playing nor failing.
  media::ClockMediaDescription never;
  never.openDelay = 1e9;
  media::ClockMedia::describe("http://127.0.0.1:9/never.mp4", never);
  auto screen = std::make_shared<VideoPlayViewController>();
  screen->setVideoUrl("http://127.0.0.1:9/never.mp4");
  nav->pushViewController(screen, false);
  sb.advance(5);
  EXPECT_TRUE(ui::ProgressHUD::shared().isVisible());
  screen->backBtnPre(nullptr);
  sb.loop.drain();
  EXPECT_FALSE(ui::ProgressHUD::shared().isVisible());
}

TEST_F(RecorderWorld, AlbumSavesCallOnlyTheBlocksGivenOnTheMainQueue) {
  const std::string movie = makeMovie(*codec, home.file("saved.mp4"), 1);
  const auto mainThread = std::this_thread::get_id();
  std::vector<std::string> calls;
  auto success = [&](const std::string& url) {
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    calls.push_back("success " + url.substr(0, url.find('?')));
  };
  auto failure = [&](const std::string&) {
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    calls.push_back("failure");
  };
  auto& service = LibraryService::sharedInstance();
  // Only a success block: called after a save, nothing after a refused one.
  service.saveVideoWithVideoPath(movie, success, nullptr);
  settle();
  ui::PhotoLibrary::shared().setAuthorizedForTesting(false);
  service.saveVideoWithVideoPath(movie, success, nullptr);
  settle();
  EXPECT_EQ(calls, std::vector<std::string>{"success assets-library://asset/asset.MP4"});
  // A refused save with a failure block calls it.
  service.saveVideoWithVideoPath(movie, success, failure);
  settle();
  EXPECT_EQ(calls.back(), "failure");
  // A picture without blocks is saved and calls nothing.
  ui::PhotoLibrary::shared().setAuthorizedForTesting(true);
  calls.clear();
  service.saveImageWithVideoPath(ui::Image::filled(8, 8, 0xff0000ff), nullptr, nullptr);
  settle();
  EXPECT_TRUE(calls.empty());
  auto saved = ui::PhotoLibrary::shared().savedPhotosForTesting();
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(std::filesystem::file_size(saved[0]), std::filesystem::file_size(movie));
  auto picture = ui::Image::withContentsOfFile(saved[1]);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixelWidth(), 8);
}

TEST_F(RecorderWorld, TheSoundRecorderWritesEachEncodingItHasAnEncoderFor) {
  struct Case {
    int64_t encoding;
    const char* encoder;  // the libraries' encoder; none for linear PCM
  };
  for (const Case& c : {Case{6, nullptr}, Case{1, "aac"}, Case{2, "alac"}, Case{3, "adpcm_ima_qt"}, Case{4, "libilbc"},
                        Case{5, "pcm_mulaw"}, Case{9, "adpcm_ima_qt"}}) {
    AudioRecorder recorder;
    EXPECT_EQ(recorder.recordEncoding(), 1);
    recorder.setRecordEncoding(c.encoding);
    const std::string path = home.file("sound_" + std::to_string(c.encoding) + ".caf");
    recorder.startRecording(path);
    sb.advance(1.0);
    recorder.stopRecording();
    const bool expected = !c.encoder || codec->hasEncoder(c.encoder);
    ASSERT_EQ(std::filesystem::exists(path), expected) << c.encoding;
    if (!expected) continue;
    auto info = codec->probe(path);
    ASSERT_TRUE(info.error.empty()) << c.encoding << " " << info.error;
    ASSERT_EQ(info.tracks.size(), 1u);
    EXPECT_EQ(info.tracks[0].sampleRate, 44100) << c.encoding;
    EXPECT_EQ(info.tracks[0].channels, 1) << c.encoding;
    EXPECT_NEAR(info.duration, 1.0, 0.1) << c.encoding;
  }
}

}  // namespace
}  // namespace preview_test

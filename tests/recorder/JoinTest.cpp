// Joining the recorded segments: what the joined file holds (probed and decoded with the media
// libraries), what stays in the working folder, the hand-off to the editor after the screen has
// gone, the album, a missing sound file and a failed export.
#include "recorder/RecorderWorld.h"

#include "platform/media/CameraPattern.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ProgressHUD.h"
#include "support/PersonText.h"

#include <fstream>

namespace join_test {
namespace {

using recorder_world::RecorderWorld;

const media::TrackInfo* track(const media::MediaInfo& info, bool video) {
  for (const auto& t : info.tracks)
    if (t.isVideo == video) return &t;
  return nullptr;
}

// The camera's picture number in a joined portrait movie: the camera's upright 480 × 640 picture,
// its middle 480 × 360 kept.
uint32_t counterAt(media::VideoCodec& codec, const std::string& path, double seconds) {
  auto picture = codec.pictureAt(path, seconds, true);
  EXPECT_TRUE(picture.error.empty()) << picture.error;
  if (!picture.error.empty()) return 0;
  const int row = media::camera_pattern::counterRow(640) - (640 - 360) / 2;
  return media::camera_pattern::readCounter(picture.rgba.data(), picture.width, picture.height, 4, row);
}

TEST_F(RecorderWorld, TheCameraMovieKeepsItsTurnAndNumbersEveryPicture) {
  struct Case {
    int rotation, uprightWidth, uprightHeight;
  };
  for (const Case& c : {Case{90, 480, 640}, Case{0, 640, 480}}) {
    media::PatternMovie movie;
    movie.path = home.file("camera_" + std::to_string(c.rotation) + ".mp4");
    movie.firstFrame = 1234;
    movie.frameCount = 45;
    movie.rotation = c.rotation;
    ASSERT_EQ(codec->writePatternMovie(movie), "");
    auto info = codec->probe(movie.path);
    const auto* video = track(info, true);
    ASSERT_TRUE(video);
    EXPECT_EQ(video->width, 640);
    EXPECT_EQ(video->height, 480);
    EXPECT_EQ(video->rotation, c.rotation);
    EXPECT_NEAR(video->framesPerSecond, 30, 0.01);
    EXPECT_NEAR(info.duration, 1.5, 0.05);
    ASSERT_TRUE(track(info, false));
    for (int k : {0, 1, 30, 44}) {
      auto picture = codec->pictureAt(movie.path, k / 30.0, true);
      ASSERT_EQ(picture.width, c.uprightWidth);
      ASSERT_EQ(picture.height, c.uprightHeight);
      EXPECT_EQ(media::camera_pattern::readCounter(picture.rgba.data(), picture.width, picture.height, 4,
                                                   media::camera_pattern::counterRow(picture.height)),
                1234u + k)
          << c.rotation << " picture " << k;
    }
  }
}

TEST_F(RecorderWorld, ThreeSegmentsJoinIntoOnePortraitMovieHandedOverAfterTheScreenHasGone) {
  open();
  startFirstSegment();
  sb.advance(2.0);
  press();
  record(3.0);
  record(4.0);
  finish();

  ASSERT_EQ(receiver->infos.size(), 1u);
  sb.advance(1.0);
  EXPECT_FALSE(onStack());
  const auto& info = *receiver->infos[0];
  const std::string id = std::filesystem::path(recorder->tmpPath()).filename().string();
  EXPECT_EQ(info.videoPath(), recorder->tmpPath() + "/" + id + ".mp4");
  EXPECT_NE(info.videoPath()->find("/videoDirectory/" + id + "/" + id + ".mp4"), std::string::npos);
  EXPECT_EQ(info.videoImagePath(), recorder->tmpPath() + "/" + id + ".jpg");
  EXPECT_EQ(info.size(), static_cast<int64_t>(std::filesystem::file_size(*info.videoPath())));

  auto probe = codec->probe(*info.videoPath());
  ASSERT_TRUE(probe.error.empty()) << probe.error;
  EXPECT_NEAR(probe.duration, 9.3, 0.4);
  const auto* video = track(probe, true);
  ASSERT_TRUE(video);
  EXPECT_EQ(video->width, 480);
  EXPECT_EQ(video->height, 360);
  EXPECT_NEAR(video->framesPerSecond, 30, 0.01);
  EXPECT_EQ(video->rotation, 0);  // turned upright in the pictures themselves
  const auto* sound = track(probe, false);
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->codec, "aac");
  EXPECT_GT(codec->loudness(*info.videoPath(), 1, 8), 0.05);
  // The camera's picture numbers run on through the segments, in recording order.
  const uint32_t a = counterAt(*codec, *info.videoPath(), 1.0), b = counterAt(*codec, *info.videoPath(), 4.0),
                 c = counterAt(*codec, *info.videoPath(), 8.0);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);

  // The movies of the segments are gone; their sound files, the movie and its picture stay.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(recorder->tmpPath()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{id + ".jpg", id + ".mp4", "tmp_0.wav", "tmp_1.wav", "tmp_2.wav"}));
  auto thumbnail = ui::Image::withContentsOfFile(*info.videoImagePath());
  ASSERT_TRUE(thumbnail);
  EXPECT_EQ(thumbnail->pixelWidth(), 480);
  EXPECT_EQ(thumbnail->pixelHeight(), 360);

  // The album holds a copy.
  auto saved = ui::PhotoLibrary::shared().savedPhotosForTesting();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(std::filesystem::file_size(saved[0]), std::filesystem::file_size(*info.videoPath()));
  EXPECT_FALSE(ui::ProgressHUD::shared().isVisible());
  // The tools are reset for another recording.
  EXPECT_TRUE(recorder->videoPageArray().empty());
  EXPECT_EQ(recorder->timeCountLabel->text(), "0");
  EXPECT_FALSE(recorder->progressView->viewWithTagRef(1));
}

TEST_F(RecorderWorld, AFullScreenRecordingIsSixHundredFortyByFourHundredEighty) {
  open();
  sb.driver.tap(recorder->toggleBtn.get());
  sb.advance(0.5);
  ASSERT_TRUE(recorder->isFullScreen());
  startFirstSegment();
  sb.advance(1.0);
  press();
  finish();
  ASSERT_EQ(receiver->infos.size(), 1u);
  auto probe = codec->probe(*receiver->infos[0]->videoPath());
  const auto* video = track(probe, true);
  ASSERT_TRUE(video);
  EXPECT_EQ(video->width, 640);
  EXPECT_EQ(video->height, 480);
}

TEST_F(RecorderWorld, ElevenSegmentsJoinInNumericOrder) {
  open();
  startFirstSegment();
  sb.advance(0.45);
  press();
  for (int i = 1; i < 11; ++i) record(0.45);
  settle();
  ASSERT_TRUE(std::filesystem::exists(file("tmp_10.mp4")));
  finish();
  ASSERT_EQ(receiver->infos.size(), 1u);
  const std::string path = *receiver->infos[0]->videoPath();
  // Each segment is as long as the others on the joined time line: sample the middle of each.
  std::vector<uint32_t> counters;
  const double step = codec->probe(path).duration / 11;
  for (int i = 0; i < 11; ++i) counters.push_back(counterAt(*codec, path, (i + 0.5) * step));
  for (size_t i = 1; i < counters.size(); ++i) EXPECT_LT(counters[i - 1], counters[i]) << "segment " << i;
}

TEST_F(RecorderWorld, ASegmentWithoutItsSoundFileIsSilent) {
  open();
  startFirstSegment();
  sb.advance(2.0);
  press();
  record(2.0);
  settle();
  std::filesystem::remove(file("tmp_1.wav"));
  finish();
  ASSERT_EQ(receiver->infos.size(), 1u);
  const std::string path = *receiver->infos[0]->videoPath();
  EXPECT_GT(codec->loudness(path, 0.3, 1.8), 0.05);
  EXPECT_LT(codec->loudness(path, 2.5, 3.9), 0.01);
  ASSERT_TRUE(track(codec->probe(path), false));
}

TEST_F(RecorderWorld, AFailedExportKeepsTheSegmentsAndASecondFinishJoinsThemAgain) {
  open();
  startFirstSegment();
  sb.advance(1.0);
  press();
  settle();
  // Something that is not a file stands where the joined movie goes: the export cannot write it.
  const std::string blocker = resultMovie();
  std::filesystem::create_directories(blocker + "/inside");
  finish();
  EXPECT_TRUE(receiver->infos.empty());
  EXPECT_TRUE(onStack());
  EXPECT_FALSE(ui::ProgressHUD::shared().isVisible());
  EXPECT_TRUE(std::filesystem::exists(file("tmp_0.mp4")));
  EXPECT_TRUE(std::filesystem::exists(file("tmp_0.wav")));
  EXPECT_FALSE(recorder->session()->isRunning());

  std::filesystem::remove_all(blocker);
  finish();
  ASSERT_EQ(receiver->infos.size(), 1u);
  EXPECT_TRUE(std::filesystem::is_regular_file(blocker));
  EXPECT_FALSE(std::filesystem::exists(file("tmp_0.mp4")));
}

// The movie goes to the editor whatever the album does; a copy the album cannot take is said, in
// Chinese, and not dropped without a word.
TEST_F(RecorderWorld, AMovieTheAlbumCannotTakeIsHandedOverAndSaid) {
  // The album's folder is a file.
  std::filesystem::create_directories(home.file("Media"));
  std::ofstream(home.file("Media/DCIM")) << "not a folder";
  open();
  startFirstSegment();
  sb.advance(1.0);
  press();
  finish();
  ASSERT_EQ(receiver->infos.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(*receiver->infos[0]->videoPath()));
  EXPECT_TRUE(ui::PhotoLibrary::shared().savedPhotosForTesting().empty());
  auto alert = ui::AlertView::frontAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), std::string(ui::PhotoLibrary::kVideoNotSavedText) + "存放的文件夹不存在或无法使用");
  EXPECT_FALSE(testing_support::hasLatinLetters(alert->title() + alert->message())) << alert->message();
}

TEST_F(RecorderWorld, ARecorderWithoutDelegateJoinsButStaysAndSavesNothing) {
  open();
  recorder->setDelegate({});
  startFirstSegment();
  sb.advance(1.0);
  press();
  finish();
  EXPECT_TRUE(std::filesystem::exists(resultMovie()));
  EXPECT_TRUE(onStack());
  EXPECT_TRUE(ui::PhotoLibrary::shared().savedPhotosForTesting().empty());
  EXPECT_TRUE(recorder->session()->isRunning());
}

TEST_F(RecorderWorld, FinishingWhileTheLastMovieIsStillWrittenJoinsItToo) {
  open();
  startFirstSegment();
  sb.advance(1.0);
  press();
  record(1.0);
  // No waiting for the writer: the finish comes at once.
  recorder->didTouchFinishBtn(recorder->finishBtn.get());
  settle();
  ASSERT_EQ(receiver->infos.size(), 1u);
  EXPECT_NEAR(codec->probe(*receiver->infos[0]->videoPath()).duration, 2.2, 0.4);
}

}  // namespace
}  // namespace join_test

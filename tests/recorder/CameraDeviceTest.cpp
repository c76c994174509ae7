// The recorder over the desktop's devices: a named camera input (a movie of the camera pattern,
// played at its own rate through the road /dev/video0 takes) is filmed into the segments and the
// joined movie; a desktop without cameras, a camera that cannot be opened and one that goes away
// are said in the recorder's sentence. SDL's disk driver stands for the microphone.
#include "recorder/RecorderWorld.h"

#include "support/AlertTaps.h"
#include "support/Slowdown.h"

#include "platform/media/CameraPattern.h"
#include "platform/media/CaptureBackend.h"
#include "platform/media/SoundCapture.h"
#include "platform/ui/Alert.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <set>
#include <thread>

// Linked, not only loaded by name: the program finds the sound library the way the application does.
extern "C" foundation::Result<media::SoundCaptureDevice*> tvapp_sound_open_capture(int, media::SoundCaptureSink, void*);

namespace camera_device_test {
namespace {

using recorder_world::RecorderWorld;

class CameraDeviceTest : public RecorderWorld {
 protected:
  void SetUp() override {
    RecorderWorld::SetUp();
    [[maybe_unused]] volatile auto soundLibrary = &tvapp_sound_open_capture;
    media::setCaptureBackend(media::CaptureBackend::Devices);
    // A quiet microphone: twenty seconds of silence at the rate the microphone asks for.
    ASSERT_TRUE(foundation::paths::writeFileAtomically(home.file("microphone.raw"), std::string(48000 * 2 * 20, '\0')));
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILEIN", home.file("microphone.raw").c_str(), 1);
    ::setenv("SDL_DISKAUDIOFILE", home.file("played.raw").c_str(), 1);
  }
  void TearDown() override {
    RecorderWorld::TearDown();
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILEIN");
    ::unsetenv("SDL_DISKAUDIOFILE");
  }

  // A movie of the camera pattern whose pictures are numbered from `first`, upright, 30 a second.
  std::string patternMovie(const std::string& name, int64_t first, double seconds) {
    media::PatternMovie movie;
    movie.path = home.file(name);
    movie.firstFrame = first;
    movie.frameCount = int64_t(seconds * 30);
    movie.rotation = 0;
    movie.withSound = false;
    EXPECT_EQ(codec->writePatternMovie(movie), "");
    return movie.path;
  }

  // Turns the screen's clock with real time (the camera and microphone run on it) until `done`.
  bool runFor(const std::function<bool()>& done, double seconds = 90) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      sb.advance(0.05);
    }
    return true;
  }

  // The pattern numbers of a movie's pictures at every tenth of a second.
  std::vector<uint32_t> numbersIn(const std::string& path) {
    std::vector<uint32_t> numbers;
    auto info = codec->probe(path);
    EXPECT_TRUE(info.error.empty()) << info.error;
    for (double t = 0; t < info.duration; t += 0.1) {
      auto picture = codec->pictureAt(path, t, true);
      if (!picture.error.empty()) break;
      numbers.push_back(media::camera_pattern::readCounter(picture.rgba.data(), picture.width, picture.height, 4,
                                                           media::camera_pattern::counterRow(picture.height)));
    }
    return numbers;
  }

  std::string alertText() const {
    auto alert = ui::AlertView::frontAlert();
    return alert ? alert->message() : std::string();
  }
};

TEST_F(CameraDeviceTest, ANamedInputIsShownLiveAndFilmedIntoTheSegmentAndTheJoinedMovie) {
  media::setCameraInputs({patternMovie("camera.mp4", 1000, 30)});
  open();
  // The preview shows the camera's own pictures, one after another.
  std::set<uint32_t> previewed;
  ASSERT_TRUE(runFor([&] {
    if (auto frame = recorder->session()->previewFrame(media::VideoOrientation::Portrait))
      previewed.insert(media::camera_pattern::readCounter(frame->rgba.data(), frame->width, frame->height, 4,
                                                          media::camera_pattern::counterRow(frame->height)));
    return previewed.size() >= 3;
  }));
  for (uint32_t n : previewed) EXPECT_GE(n, 1000u);
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty()) << alertText();

  press();
  sb.advance(3.0);  // the countdown
  ASSERT_TRUE(recorder->isRecording());
  // Two seconds of the input's own pictures, however long a busy machine takes to decode them: the
  // filming goes on until the preview's number has moved on by that much.
  const auto previewNumber = [&]() -> std::optional<uint32_t> {
    auto frame = recorder->session()->previewFrame(media::VideoOrientation::Portrait);
    if (!frame) return std::nullopt;
    return media::camera_pattern::readCounter(frame->rgba.data(), frame->width, frame->height, 4,
                                              media::camera_pattern::counterRow(frame->height));
  };
  std::optional<uint32_t> first;
  ASSERT_TRUE(runFor([&] {
    const auto now = previewNumber();
    if (!first) first = now;
    return first && now && *now >= *first + 2 * 30;
  })) << "the input's pictures did not move on by two seconds";
  press();
  settle();
  ASSERT_EQ(recorder->videoPageArray().size(), 1u);
  // The segment holds the input's pictures in their order, two seconds of them.
  const auto segment = numbersIn(file("tmp_0.mp4"));
  ASSERT_GE(segment.size(), 15u);
  for (size_t i = 0; i < segment.size(); ++i) {
    EXPECT_GE(segment[i], 1000u) << i;
    EXPECT_LT(segment[i], 1000u + 900u) << i;
    // A busy machine may film fewer pictures a second, never an older one after a newer.
    if (i > 0) {
      EXPECT_GE(segment[i], segment[i - 1]) << i;
    }
  }
  EXPECT_GE(std::set<uint32_t>(segment.begin(), segment.end()).size(), segment.size() / 2);
  // At least the two seconds held (real seconds: more when the machine is slow to turn the loop).
  // Under ThreadSanitizer the input's own decoding falls that many times behind its rate.
  EXPECT_GE(double(segment.back() - segment.front()) / 30, 1.5 / testing_support::kSlowdown);

  // The joined movie, which is what is uploaded, shows the same pictures.
  finish();
  const auto joined = numbersIn(resultMovie());
  ASSERT_GE(joined.size(), 15u);
  const std::set<uint32_t> filmed(segment.begin(), segment.end());
  size_t found = 0;
  for (uint32_t n : joined) found += filmed.count(n) || filmed.count(n - 1) || filmed.count(n + 1) ? 1 : 0;
  EXPECT_GE(found, joined.size() * 8 / 10);
}

TEST_F(CameraDeviceTest, WithoutCamerasTheRecorderSaysSoAndTheSwapFindsNoPair) {
  // This machine's /dev has no video device; a folder of files named like them has none either.
  ASSERT_TRUE(foundation::paths::writeFileAtomically(home.file("video0"), "not a device"));
  EXPECT_TRUE(media::listCameraInputs(home.path()).empty());
  if (!media::listCameraInputs().empty()) GTEST_SKIP() << "this machine has a camera";
  open();
  settle();
  EXPECT_EQ(alertText(), "请检查相机权限设置后重新尝试");
  testing_support::closeAlerts();
  sb.advance(1.0);
  EXPECT_FALSE(onStack());
  EXPECT_TRUE(media::CaptureDevice::devicesWithMediaType(media::MediaType::Video).empty());

  media::setCameraInputs({patternMovie("camera.mp4", 0, 5)});
  open();
  settle();
  recorder->swapFrontAndBackCamera(recorder->swipBtn.get());
  EXPECT_EQ(alertText(), "设备没有前后两个摄像头");
  testing_support::closeAlerts();
  // Two inputs are the back and the front camera.
  media::setCameraInputs({patternMovie("back.mp4", 0, 5), patternMovie("front.mp4", 500, 5)});
  recorder->swapFrontAndBackCamera(recorder->swipBtn.get());
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty()) << alertText();
  EXPECT_EQ(recorder->session()->videoDevice()->input(), home.file("front.mp4"));
}

TEST_F(CameraDeviceTest, ACameraThatCannotBeOpenedIsSaidAndNothingIsFilmed) {
  media::setCameraInputs({home.file("no-such-camera.mp4")});
  open();
  ASSERT_TRUE(runFor([] { return !ui::AlertView::visibleAlerts().empty(); }));
  EXPECT_EQ(alertText(), "请检查相机权限设置后重新尝试");
  EXPECT_EQ(ui::AlertView::frontAlert()->buttonTitles(), (std::vector<std::string>{"好的"}));
  EXPECT_FALSE(recorder->session()->runtimeError().empty());
  EXPECT_EQ(recorder->session()->previewFrame(media::VideoOrientation::Portrait), nullptr);
  testing_support::closeAlerts();
  sb.advance(1.0);
  EXPECT_FALSE(onStack());
}

TEST_F(CameraDeviceTest, ACameraThatGoesAwayEndsTheSegmentWithWhatWasFilmed) {
  // A camera of six seconds: it ends two or three seconds into the segment.
  media::setCameraInputs({patternMovie("short.mp4", 2000, 6)});
  open();
  ASSERT_TRUE(runFor([&] { return recorder->session()->previewFrame(media::VideoOrientation::Portrait) != nullptr; }));
  press();
  sb.advance(3.0);
  ASSERT_TRUE(recorder->isRecording());
  ASSERT_TRUE(runFor([] { return !ui::AlertView::visibleAlerts().empty(); }));
  EXPECT_EQ(alertText(), "请检查相机权限设置后重新尝试");
  EXPECT_FALSE(recorder->isRecording());
  settle();
  ASSERT_EQ(recorder->videoPageArray().size(), 1u);
  const auto kept = numbersIn(file("tmp_0.mp4"));
  ASSERT_FALSE(kept.empty());
  EXPECT_GE(kept.front(), 2000u);
  // The person stays with what was filmed, and can finish.
  testing_support::closeAlerts();
  sb.advance(1.0);
  EXPECT_TRUE(onStack());
}

}  // namespace
}  // namespace camera_device_test

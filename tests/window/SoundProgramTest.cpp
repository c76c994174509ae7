// What a person hears of an article's sound, written by `tvapp --audio-out`: the station's tone
// (440 Hz at a fifth of full scale, 5 seconds) played from the article's player by the mouse,
// paused, played again and moved on to its fourth second by dragging the player's slider; the
// window closed. Each step waits for what the program does (the player's button, the sound written
// so far), so a loaded machine only makes the test slower.
#include "window/WindowProgram.h"

#include "support/SoundWave.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace window_program {

namespace {

// The sound written so far: the stretches heard in it and how long the file is. The thumb's hold
// is a short silence of its own: only gaps under 50 ms are bridged.
struct Heard {
  std::vector<sound_wave::Segment> parts;
  double written = 0;
  // How long nothing has been heard at the end of what is written.
  double silence() const { return parts.empty() ? written : written - parts.back().end; }
};

// The output file as it grows, read from where the test begins to listen: each look reads only
// what was written since the last one.
class Listener {
 public:
  explicit Listener(std::string path) : path_(std::move(path)) {}
  // What was written before now is left out.
  void startHere() {
    std::ifstream in(path_, std::ios::binary | std::ios::ate);
    const auto size = in ? size_t(in.tellg()) : kHeader;
    offset_ = size < kHeader ? kHeader : size - (size - kHeader) % kFrameBytes;
    wave_.left.clear();
  }
  Heard heard() {
    std::ifstream in(path_, std::ios::binary);
    in.seekg(std::streamoff(offset_));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t frames = bytes.size() / kFrameBytes;
    for (size_t i = 0; i < frames; ++i)
      wave_.left.push_back(int16_t(sound_wave::le(bytes, i * kFrameBytes, 2)) / 32768.0f);
    offset_ += frames * kFrameBytes;
    Heard heard;
    heard.parts = sound_wave::segments(wave_, 0.01, 0.05);
    heard.written = double(wave_.left.size()) / wave_.rate;
    return heard;
  }

 private:
  static constexpr size_t kHeader = 44;
  static constexpr size_t kFrameBytes = 4;  // 16-bit stereo
  std::string path_;
  size_t offset_ = kHeader;
  sound_wave::Wave wave_{48000, 2, {}, true, 0, 0};
};

}  // namespace

TEST_F(WindowProgramTest, TheArticlesToneIsHeardPausedAndMovedOnAsThePlayerIsUsed) {
  startedBefore();
  const std::string heardFile = dir.file("heard.wav");
  ASSERT_TRUE(startApp({"--audio-out", heardFile}, Stacks::WholeForWebPages));
  windowId = waitForWindow();
  ASSERT_FALSE(windowId.empty()) << app.output();
  auto nodes = pastTheAdvert();

  // The first article of the news carries the tone (opened from the shell, which standard input
  // still reaches); the page is looked at once it has settled.
  // The news list comes from the station after the advert may have gone: its row is waited for.
  app.send("waitfor 市政府召开常务会议 研究部署今冬明春保供稳价工作 60");
  app.send("tap 市政府召开常务会议 研究部署今冬明春保供稳价工作");
  app.send("idle 60");
  nodes = treeWhen([](const auto& n) { return shows(n, "AudioPlayerView") && shows(n, "image=audio_play"); });
  const auto play = findView(nodes, "image=audio_play", "AudioPlayerView");
  const auto slider = findView(nodes, "Slider", "AudioPlayerView");
  ASSERT_TRUE(play && slider) << app.output();

  // What the file holds once `ready` holds for it (60 s at most): the file grows as the sound is
  // heard.
  Listener listener(heardFile);
  listener.startHere();
  auto heardWhen = [&](const std::function<bool(const Heard&)>& ready) {
    Heard heard;
    for (int i = 0; i < 600; ++i) {
      heard = listener.heard();
      if (ready(heard)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return heard;
  };
  auto playing = [](const auto& n) { return findView(n, "image=audio_pasue.png", "AudioPlayerView").has_value(); };
  auto paused = [](const auto& n) { return findView(n, "image=audio_play.png", "AudioPlayerView").has_value(); };

  // Each click follows what is heard, with no look at the screen in between: the tone lasts five
  // seconds, and a loaded machine takes a while to print the screen.
  click(*play);
  auto heard = heardWhen([](const Heard& h) { return !h.parts.empty() && h.parts[0].length() >= 0.3; });
  ASSERT_FALSE(heard.parts.empty()) << "the click played nothing\n" << app.output();
  click(*play);  // the same button pauses
  // A second of silence while it is paused; the button shows play, and the length is known.
  heard = heardWhen([](const Heard& h) { return h.parts.size() == 1 && h.silence() >= 1.0; });
  ASSERT_EQ(heard.parts.size(), 1u) << sound_wave::describe(heard.parts);
  ASSERT_LT(heard.parts[0].length(), 4.0) << "the click paused\n" << sound_wave::describe(heard.parts);
  nodes = treeWhen([&](const auto& n) { return paused(n) && shows(n, "\"0:05\""); });
  EXPECT_TRUE(paused(nodes) && shows(nodes, "\"0:05\"")) << app.output();
  click(*play);
  heard = heardWhen([](const Heard& h) { return h.parts.size() == 2 && h.parts[1].length() >= 0.2; });
  ASSERT_EQ(heard.parts.size(), 2u) << "the click played on\n" << sound_wave::describe(heard.parts);

  // The slider's thumb is taken about where it is (the slider follows the finger from wherever it
  // comes down): the player holds while it is held, and the button still shows pause.
  const double at = std::min(0.8, (heard.parts[0].length() + heard.parts[1].length()) / 5.0);
  pointAt({slider->x() + slider->width() * at, slider->midY()});
  x.xdotool({"mousedown", "1"}, dir.file("xdotool.txt"));
  heard = heardWhen([](const Heard& h) { return h.parts.size() == 2 && h.silence() >= 0.3; });
  ASSERT_EQ(heard.parts.size(), 2u) << sound_wave::describe(heard.parts);
  nodes = treeWhen(playing);
  EXPECT_TRUE(playing(nodes)) << app.output();
  // Dragged to four fifths, the fourth second, in one move and let go: the player seeks there and
  // plays on to the end, where the button shows play again.
  pointAt({slider->x() + slider->width() * 0.8, slider->midY()});
  x.xdotool({"mouseup", "1"}, dir.file("xdotool.txt"));
  heard = heardWhen([](const Heard& h) { return h.parts.size() >= 3 && h.silence() >= 0.5; });
  nodes = treeWhen(paused);
  EXPECT_TRUE(paused(nodes)) << app.output();
  x.askToClose(std::stoul(windowId));
  ASSERT_EQ(app.waitExit(60), 0) << app.output();

  const auto wave = sound_wave::read(heardFile);
  ASSERT_TRUE(wave.valid) << app.output();
  EXPECT_EQ(wave.declaredDataBytes, wave.fileDataBytes) << "the file was closed with its size";
  const auto parts = sound_wave::segments(wave, 0.01, 0.05);
  // Played, paused, played on until the thumb was taken, and the rest after the seek.
  ASSERT_EQ(parts.size(), 3u) << sound_wave::describe(parts);
  // The system volume stands at half: the tone is heard at half its level.
  const double level = 0.2 / std::sqrt(2.0) * 0.5;
  for (const auto& part : parts) {
    EXPECT_NEAR(part.rms, level, level * 0.1) << sound_wave::describe(parts);
    EXPECT_NEAR(part.frequency, 440, 5) << sound_wave::describe(parts);
  }
  // Nothing is heard while paused or while the thumb is held, and the seek is forward (less than
  // the four seconds before it was heard in all).
  EXPECT_GE(parts[1].start - parts[0].end, 1.0) << "nothing is heard while paused\n" << sound_wave::describe(parts);
  EXPECT_GE(parts[2].start - parts[1].end, 0.3) << "nothing is heard while the thumb is held\n"
                                                << sound_wave::describe(parts);
  EXPECT_LT(parts[0].length() + parts[1].length(), 4.0) << sound_wave::describe(parts);
  // From the fourth second one second is left (without the seek it would be more than two).
  EXPECT_NEAR(parts[2].length(), 1.0, 0.2) << sound_wave::describe(parts);
}

}  // namespace window_program

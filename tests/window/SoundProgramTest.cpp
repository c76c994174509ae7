// What a person hears of an article's sound, written by `tvapp --audio-out`: the station's tone
// (440 Hz at a fifth of full scale, 5 seconds) played from the article's player by the mouse,
// paused, played again and moved on to its fourth second by dragging the player's slider; the
// window closed.
#include "window/WindowProgram.h"

#include "support/SoundWave.h"

#include <cmath>

namespace window_program {

TEST_F(WindowProgramTest, TheArticlesToneIsHeardPausedAndMovedOnAsThePlayerIsUsed) {
  startedBefore();
  const std::string heardFile = dir.file("heard.wav");
  ASSERT_TRUE(startApp({"--audio-out", heardFile}));
  windowId = waitForWindow();
  ASSERT_FALSE(windowId.empty()) << app.output();
  auto nodes = pastTheAdvert();

  // The first article of the news carries the tone (opened from the shell, which standard input
  // still reaches).
  app.send("tap 市政府召开常务会议 研究部署今冬明春保供稳价工作");
  nodes = treeWhen([](const auto& n) { return shows(n, "AudioPlayerView") && shows(n, "image=audio_play"); });
  const auto play = findView(nodes, "image=audio_play", "AudioPlayerView");
  const auto slider = findView(nodes, "Slider", "AudioPlayerView");
  ASSERT_TRUE(play && slider) << app.output();

  auto seconds = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  click(*play);
  // The button takes no click while the sound loads; the length shows once it plays.
  nodes = treeWhen([](const auto& n) { return shows(n, "image=audio_pasue") && shows(n, "\"0:05\""); });
  ASSERT_TRUE(shows(nodes, "image=audio_pasue") && shows(nodes, "\"0:05\"")) << "playing";
  const double playing = seconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  click(*play);  // the same button pauses
  const double paused = seconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  click(*play);
  const double resumed = seconds();
  // The slider's thumb is taken from where the sound is now to four fifths, the fourth second, in
  // one move: the player seeks once a seek has ended, and only when the thumb moves.
  const double now = std::min(1.0, (seconds() - resumed + (paused - playing)) / 5.0);
  drag({slider->x() + slider->width() * now, slider->midY()}, slider->width() * (0.8 - now), 0, 1);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  x.askToClose(std::stoul(windowId));
  ASSERT_EQ(app.waitExit(60), 0) << app.output();

  const auto wave = sound_wave::read(heardFile);
  ASSERT_TRUE(wave.valid) << app.output();
  EXPECT_EQ(wave.declaredDataBytes, wave.fileDataBytes) << "the file was closed with its size";
  // The thumb's drag is a short silence of its own: only gaps under 50 ms are bridged.
  const auto heard = sound_wave::segments(wave, 0.01, 0.05);
  // Played, paused, played on until the thumb was taken (the player holds while it is dragged),
  // and the rest after the seek.
  ASSERT_EQ(heard.size(), 3u) << sound_wave::describe(heard);
  // The system volume stands at half: the tone is heard at half its level.
  const double level = 0.2 / std::sqrt(2.0) * 0.5;
  for (const auto& part : heard) {
    EXPECT_NEAR(part.rms, level, level * 0.1) << sound_wave::describe(heard);
    EXPECT_NEAR(part.frequency, 440, 5) << sound_wave::describe(heard);
  }
  // The clicks reach the window a little late on a loaded machine, never early: what was heard
  // before the pause is at least what played before its click, the silence lasts most of the pause,
  // and the seek is forward (less than the four seconds before it was heard in all).
  EXPECT_GE(heard[0].length(), paused - playing - 0.2) << sound_wave::describe(heard);
  EXPECT_GE(heard[1].start - heard[0].end, (resumed - paused) / 2) << "nothing is heard while paused";
  EXPECT_LT(heard[0].length() + heard[1].length(), 4.0) << sound_wave::describe(heard);
  EXPECT_LT(heard[2].start - heard[1].end, 1.0) << "the thumb was let go at once";
  // From the fourth second one second is left (without the seek it would be more than two).
  EXPECT_NEAR(heard[2].length(), 1.0, 0.2) << sound_wave::describe(heard);
}

}  // namespace window_program

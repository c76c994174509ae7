// What is heard: the players' sound follows the item's clock (pause, seek, volume), the audio
// session decides whether it is heard, and the WAV output holds exactly that. The sound of a real
// station stream is written by the FFmpeg back end and read back as a listener would hear it.
#include "support/SoundWave.h"

#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/AudioSession.h"
#include "platform/media/Player.h"
#include "platform/media/SystemSound.h"
#include "platform/ui/Application.h"
#include "station/Station.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace audio_output_test {

using media::AudioOutput;
using media::AudioStream;
using media::kAudioChannels;
using media::kAudioSampleRate;

// A chunk of `frames` frames whose every sample tells its frame's index on the item's time line
// (from `firstFrame`), so a mixed buffer shows which moment of the item it holds.
std::vector<float> rampChunk(size_t firstFrame, size_t frames) {
  std::vector<float> samples(frames * kAudioChannels);
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < kAudioChannels; ++c) samples[i * kAudioChannels + c] = float(firstFrame + i + 1) / 1e6f;
  return samples;
}

// The item frame a mixed sample holds (-1: silence).
long frameHeard(float sample, float gain = 1) { return sample == 0 ? -1 : std::lround(sample / gain * 1e6) - 1; }

// What the sound tests hear: a tone with a dropout short enough to stay one stretch (an output
// starved for a moment on a busy machine) keeps its pitch; only the sounding part is counted.
TEST(SoundWaveTest, AToneWithAShortDropoutKeepsItsPitch) {
  sound_wave::Wave wave;
  wave.valid = true;
  wave.rate = 48000;
  wave.channels = 1;
  for (int i = 0; i < wave.rate; ++i) {
    const bool dropped = i >= wave.rate / 2 && i < wave.rate / 2 + wave.rate * 3 / 100;
    wave.left.push_back(dropped ? 0.0f : float(0.2 * std::sin(2 * M_PI * 440 * i / wave.rate)));
  }
  const auto heard = sound_wave::segments(wave);
  ASSERT_EQ(heard.size(), 1u) << sound_wave::describe(heard);
  EXPECT_NEAR(heard[0].frequency, 440, 2);
}

TEST(AudioStreamTest, MixesWhatTheClockSaysIsDueAndNothingWhileItStands) {
  AudioStream::ClockReading clock{true, 0};
  AudioStream stream([&] { return clock; });
  // One second of sound from 0 s, pushed as two chunks with a gap of 0.1 s between them.
  stream.push(0.0, rampChunk(0, 24000));
  stream.push(0.6, rampChunk(28800, 19200));
  ASSERT_TRUE(stream.bufferedEndForTesting());
  EXPECT_DOUBLE_EQ(*stream.bufferedEndForTesting(), 1.0);

  struct Case {
    const char* what;
    bool running;
    double position, ahead;
    long firstHeard;  // -1: silence
  };
  const Case cases[] = {
      {"the start", true, 0.0, 0.0, 0},
      {"the output fills a buffer heard 20 ms later", true, 0.1, 0.02, 5760},
      {"jitter of a few milliseconds keeps the sound continuous", true, 0.125, 0.02, 5760 + 480},
      {"paused: nothing is heard", false, 0.3, 0.02, -1},
      {"played on after the pause from where the clock stands", true, 0.3, 0.0, 14400},
      {"inside the gap: silence", true, 0.52, 0.0, -1},
      {"a jump of the clock (a seek) moves the sound", true, 0.8, 0.0, 38400},
  };
  std::vector<float> out(480 * kAudioChannels);
  for (const auto& c : cases) {
    clock = {c.running, c.position};
    std::fill(out.begin(), out.end(), 0.0f);
    stream.mixInto(out.data(), 480, c.ahead, 1.0f);
    EXPECT_EQ(frameHeard(out[0]), c.firstHeard) << c.what;
    if (c.firstHeard >= 0) {
      EXPECT_EQ(frameHeard(out[2 * 479]), c.firstHeard + 479) << c.what;
    }
  }

  // The volume and the output's gain scale what is heard.
  clock = {true, 0.9};
  stream.setVolume(0.5f);
  std::fill(out.begin(), out.end(), 0.0f);
  stream.mixInto(out.data(), 480, 0, 0.5f);
  EXPECT_EQ(frameHeard(out[0], 0.25f), 43200);
  // A seek empties the stream: silence until the decoder pushes again.
  stream.flush();
  EXPECT_FALSE(stream.bufferedEndForTesting());
  std::fill(out.begin(), out.end(), 0.0f);
  stream.mixInto(out.data(), 480, 0, 1.0f);
  EXPECT_EQ(frameHeard(out[0]), -1);
}

class AudioOutputTest : public ::testing::Test {
 protected:
};

TEST_F(AudioOutputTest, TheSessionAndTheApplicationStateDecideWhetherItIsHeard) {
  struct Case {
    const char* category;
    bool background;
    bool audible;
  };
  const Case cases[] = {
      {media::kAudioSessionCategorySoloAmbient, false, true},  {media::kAudioSessionCategorySoloAmbient, true, false},
      {media::kAudioSessionCategoryAmbient, true, false},      {media::kAudioSessionCategoryPlayback, true, true},
      {media::kAudioSessionCategoryPlayAndRecord, true, true}, {media::kAudioSessionCategoryRecord, false, false},
  };
  auto& app = ui::Application::sharedApplication();
  for (const auto& c : cases) {
    if (c.background)
      app.enterBackground();
    else
      app.enterForeground();
    media::AudioSession::sharedInstance().setCategory(c.category);
    AudioOutput::shared().refreshSession();
    EXPECT_EQ(AudioOutput::shared().isAudibleForTesting(), c.audible)
        << c.category << (c.background ? " in the background" : "");
  }
  media::SystemVolume::shared().setValue(0.25);
  EXPECT_FLOAT_EQ(AudioOutput::shared().masterGainForTesting(), 0.25f) << "the system volume scales what is heard";
}

TEST_F(AudioOutputTest, WithoutAnOutputNothingIsOpenedAndABadFileIsRefused) {
  EXPECT_EQ(AudioOutput::shared().kind(), AudioOutput::Kind::None);
  EXPECT_EQ(AudioOutput::shared().openStream([] { return AudioStream::ClockReading{}; }), nullptr);
  auto used = AudioOutput::shared().useFile("/nonexistent-folder/out.wav");
  ASSERT_FALSE(used);
  EXPECT_NE(used.error().find("/nonexistent-folder/out.wav"), std::string::npos) << used.error();
  EXPECT_EQ(AudioOutput::shared().kind(), AudioOutput::Kind::None);
}

// The station's tone (440 Hz at a fifth of full scale, 5 seconds) played by the FFmpeg back end into
// the WAV output: played 1.5 s, paused 1 s, sought to 4 s and played at half volume to the end.
class SoundFileTest : public AudioOutputTest {
 protected:
  foundation::RunLoop loop;  // real time: the back end decodes in real time
  station::Station station;
  testing_support::TempDir dir;

  void SetUp() override {
    media::setBackend(media::BackendKind::FFmpeg);
    station.setLogSink([](const std::string&) {});
    ASSERT_TRUE(station.start(0));
    media::SystemVolume::shared().setValue(1.0);
  }
  void TearDown() override { media::setBackend(media::BackendKind::Clock); }
  void waitSeconds(double seconds) {
    loop.runUntil([] { return false; }, seconds);
  }
};

TEST_F(SoundFileTest, TheToneIsHeardAtItsLevelPauseSilencesItAndASeekMovesIt) {
  const std::string path = dir.file("heard.wav");
  ASSERT_TRUE(AudioOutput::shared().useFile(path));
  const auto opened = std::chrono::steady_clock::now();
  auto player = media::Player::playerWithURL(station.hostUrl("mob") + "media/tagged.m4a");
  auto item = player->currentItem();
  ASSERT_TRUE(loop.runUntil([&] { return item->status() != media::PlayerItemStatus::Unknown; }, 15));
  ASSERT_EQ(item->status(), media::PlayerItemStatus::ReadyToPlay);
  waitSeconds(0.3);  // silence before the first sound
  const double playedAt = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
  player->play();
  waitSeconds(1.5);
  player->pause();
  waitSeconds(1.0);
  bool sought = false;
  player->seekToTime(media::Time::withSeconds(4.0), [&](bool) { sought = true; });
  ASSERT_TRUE(loop.runUntil([&] { return sought; }, 10));
  player->setVolume(0.5f);
  player->play();
  int ends = 0;
  media::observeItemNotification(media::kPlayerItemDidPlayToEndTimeNotification, item, [&](auto&) { ++ends; });
  ASSERT_TRUE(loop.runUntil([&] { return ends == 1; }, 10));
  waitSeconds(0.3);
  player.reset();
  AudioOutput::shared().close();

  const auto wave = sound_wave::read(path);
  ASSERT_TRUE(wave.valid);
  EXPECT_EQ(wave.rate, kAudioSampleRate);
  EXPECT_EQ(wave.channels, kAudioChannels);
  EXPECT_EQ(wave.declaredDataBytes, wave.fileDataBytes) << "the file's sizes are final";
  const auto heard = sound_wave::segments(wave);
  ASSERT_EQ(heard.size(), 2u) << "the tone, the pause, the tone after the seek\n" << sound_wave::describe(heard);
  const double fullLevel = 0.2 / std::sqrt(2.0);  // the RMS of the station's tone
  EXPECT_NEAR(heard[0].start, playedAt, 0.1);
  EXPECT_NEAR(heard[0].length(), 1.5, 0.15);
  EXPECT_NEAR(heard[0].rms, fullLevel, fullLevel * 0.1);
  EXPECT_NEAR(heard[0].frequency, 440, 5);
  EXPECT_GE(heard[1].start - heard[0].end, 0.95) << "nothing is heard while paused";
  // Only the last second of the tone is left after the seek; the volume halves it.
  EXPECT_NEAR(heard[1].length(), 1.0, 0.15);
  EXPECT_NEAR(heard[1].rms, fullLevel / 2, fullLevel * 0.05);
  EXPECT_NEAR(heard[1].frequency, 440, 5);
}

TEST_F(SoundFileTest, PlayedOnAfterAPauseTheSoundGoesOnWhereItStopped) {
  const std::string path = dir.file("resumed.wav");
  ASSERT_TRUE(AudioOutput::shared().useFile(path));
  auto player = media::Player::playerWithURL(station.hostUrl("mob") + "media/tagged.m4a");
  auto item = player->currentItem();
  ASSERT_TRUE(loop.runUntil([&] { return item->status() != media::PlayerItemStatus::Unknown; }, 15));
  player->play();
  waitSeconds(1.5);
  player->pause();
  waitSeconds(1.0);
  player->play();
  int ends = 0;
  media::observeItemNotification(media::kPlayerItemDidPlayToEndTimeNotification, item, [&](auto&) { ++ends; });
  ASSERT_TRUE(loop.runUntil([&] { return ends == 1; }, 10));
  waitSeconds(0.3);
  player.reset();
  AudioOutput::shared().close();

  const auto heard = sound_wave::segments(sound_wave::read(path));
  ASSERT_EQ(heard.size(), 2u) << sound_wave::describe(heard);
  EXPECT_NEAR(heard[0].length(), 1.5, 0.15);
  EXPECT_NEAR(heard[1].length(), 3.5, 0.15) << "the rest of the five seconds";
}

TEST_F(SoundFileTest, ASystemSoundIsHeardOnceThroughTheSameOutput) {
  const std::string path = dir.file("cue.wav");
  ASSERT_TRUE(AudioOutput::shared().useFile(path));
  auto& sounds = media::SystemSound::shared();
  const media::SystemSoundID tone = sounds.createSystemSoundID(testing_support::binaryDir() + "/media/tagged.m4a");
  const media::SystemSoundID missing = sounds.createSystemSoundID(dir.file("nothing.caf"));
  const auto opened = std::chrono::steady_clock::now();
  auto since = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count(); };
  waitSeconds(0.2);
  sounds.playSystemSound(missing);  // said in the log, not heard
  sounds.playSystemSound(tone);     // decoded before it is heard
  const double playedAt = since();
  waitSeconds(5.5);
  AudioOutput::shared().close();

  const auto heard = sound_wave::segments(sound_wave::read(path));
  ASSERT_EQ(heard.size(), 1u) << sound_wave::describe(heard);
  EXPECT_NEAR(heard[0].start, playedAt, 0.05);
  EXPECT_NEAR(heard[0].length(), 5.0, 0.1);
  EXPECT_NEAR(heard[0].rms, 0.2 / std::sqrt(2.0), 0.02);
}

}  // namespace audio_output_test

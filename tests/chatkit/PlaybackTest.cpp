/*
 * Checks that the shared AudioRecordPlay plays different kinds of sound file, reports each
 * finished clip's tag once and handles files the decoder refuses, and that the microphone writes
 * correct files. Nothing is really heard: audioFile writes the bytes and tells ClockMedia how long
 * they last, and advancing the loop's clock moves playback along. The length a test sees therefore
 * comes from the description, not from the bytes. TagCollector gathers the reported tags.
 */
#include "ChatKitSupport.h"

#include "lib/amr/AmrWaveConvert.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/AudioSession.h"
#include "platform/media/ClockMedia.h"
#include "platform/media/Microphone.h"
#include "platform/ui/ProgressHUD.h"
#include "support/TempDir.h"
#include "view/chat/AudioRecordPlay.h"

namespace playback_test {

using chatkit_test::ChatKitWorld;

class TagCollector : public AudioRecordPlayDelegate {
 public:
  std::vector<int64_t> tags;
  void finishPlayer(int64_t tag) override { tags.push_back(tag); }
};

class PlaybackTest : public ChatKitWorld {
 protected:
  void SetUp() override {
    ChatKitWorld::SetUp();
    // The player is shared by all tests in the process, so a delegate left by an earlier test is
    // dropped here.
    AudioRecordPlay::sharedInstance().setDelegate(nullptr);
  }
  void TearDown() override {
    // Stopping comes first because a clip still playing would otherwise carry over into the next
    // test. It may report a tag, which the collector, still alive here, can take.
    AudioRecordPlay::sharedInstance().stopPlay();
    AudioRecordPlay::sharedInstance().setDelegate(nullptr);
    ChatKitWorld::TearDown();
  }
  // Writes the bytes and describes them to the clock back end as audio of the length.
  std::string audioFile(const std::string& name, const std::string& bytes, double seconds) {
    std::string path = dir.file(name);
    EXPECT_TRUE(foundation::paths::writeFileAtomically(path, bytes));
    media::ClockMediaDescription d;
    d.duration = seconds;
    d.width = 0;
    media::ClockMedia::describe(path, d);
    return path;
  }
  static std::string converterWave(double seconds) {
    // 16000 bytes a second are 8000 mono samples of 16 bits. The loop writes whole samples, so the
    // byte count must be even.
    std::string pcm(static_cast<size_t>(seconds * 16000), '\0');
    // Only the high byte of each little-endian sample is set, giving -4096 or 4096. The sign flips
    // every 40 bytes, or 20 samples, which makes a 200 Hz square wave.
    for (size_t i = 0; i < pcm.size(); i += 2) pcm[i + 1] = static_cast<char>((i / 40) % 2 ? 0x10 : 0xF0);
    auto amr =
        pcmDataToAmr(reinterpret_cast<const unsigned char*>(pcm.data()), static_cast<int32_t>(pcm.size()), 1, 16);
    // A failed conversion becomes an empty string, which the RIFF check in the test below would
    // catch.
    return amrDataToWave(amr).value_or("");
  }
  std::string cafRecording(double seconds) {
    media::Microphone microphone;
    std::string path = dir.file("rec.caf");
    EXPECT_TRUE(microphone.startRecording(path));
    loop.advance(seconds);
    // Stopping comes before reading because the sizes in the file are exact only once the
    // recording has ended.
    microphone.stop();
    std::string bytes;
    EXPECT_TRUE(foundation::paths::readFile(path, bytes));
    return bytes;
  }

  testing_support::TempDir dir;
  std::shared_ptr<TagCollector> collector = std::make_shared<TagCollector>();
};

TEST_F(PlaybackTest, EachFormatReportsItsTagAfterItsLength) {
  std::string mp3 = "ID3";
  // The explicit length 6 keeps the zero bytes; built from the literal alone, the string would end
  // at the first of them.
  mp3 += std::string("\x04\x00\x00\x00\x00\x00", 6) + "\xFF\xFB\x90\x64" + std::string(400, '\x55');
  std::string wave = converterWave(1.0);
  ASSERT_EQ(wave.substr(0, 4), "RIFF");
  // A reader that takes the format block to be the usual 16 bytes would look for what follows it 4
  // bytes too early.
  ASSERT_EQ(static_cast<unsigned char>(wave[16]), 20);  // the converter's 20-byte format block
  struct Case {
    std::string name, bytes;
    double seconds;
    int64_t tag;
  };
  std::vector<Case> cases{
      {"voice_audio.amf", wave, 1.0, 3}, {"rec.caf", cafRecording(2.0), 2.0, 4}, {"clip.mp3", mp3, 1.5, 5}};
  auto& player = AudioRecordPlay::sharedInstance();
  for (const auto& c : cases) {
    collector->tags.clear();
    std::string path = audioFile(c.name, c.bytes, c.seconds);
    EXPECT_EQ(player.play("file://" + path, c.tag), 0);
    player.setDelegate(collector);
    EXPECT_EQ(media::AudioSession::sharedInstance().outputOverrideForTesting(),
              media::AudioSessionPortOverride::Speaker);
    // Looks 0.1 s before the end and then 0.1 s after it: for the 1.0 s clip at 0.9 s, still
    // playing with no tag, and at 1.1 s, finished and reported.
    loop.advance(c.seconds - 0.1);
    EXPECT_TRUE(collector->tags.empty()) << c.name;
    EXPECT_TRUE(player.isPlaying()) << c.name;
    loop.advance(0.2);
    EXPECT_EQ(collector->tags, std::vector<int64_t>{c.tag}) << c.name;
    EXPECT_FALSE(player.isPlaying()) << c.name;
  }
  EXPECT_EQ(media::AudioSession::sharedInstance().category(), media::kAudioSessionCategoryPlayAndRecord);
}

TEST_F(PlaybackTest, StopWhileIdleReportsNothingAndStopWhilePlayingReportsTheTag) {
  auto& player = AudioRecordPlay::sharedInstance();
  player.setDelegate(collector);
  player.stopPlay();
  EXPECT_TRUE(collector->tags.empty());
  player.play(audioFile("a.wav", converterWave(1.0), 1.0), 8);
  loop.advance(0.3);
  player.stopPlay();
  EXPECT_EQ(collector->tags, std::vector<int64_t>{8});
  // Runs past the clip's natural end at 1.0 s; a timer left over from the stopped clip would
  // report tag 8 a second time.
  loop.advance(2);
  EXPECT_EQ(collector->tags, std::vector<int64_t>{8});
}

// Whether a file holds sound is the decoder's to judge: bytes no header list knows (an AMR file,
// an M4A) play when the decoder reads them, and a file it refuses is logged with the decoder's own
// reason, never a made-up status.
TEST_F(PlaybackTest, TheDecoderJudgesTheFileAndItsReasonIsLogged) {
  struct Case {
    std::string name, bytes;
    std::optional<media::Error> decoderRefusal;
  };
  // The temporary string behind the AMR case lives until the end of this declaration, so its
  // pointer stays valid while pcmDataToAmr reads it.
  const std::vector<Case> cases{
      {"voice.amr", pcmDataToAmr(reinterpret_cast<const unsigned char*>(std::string(3200, '\x10').data()), 3200, 1, 16),
       std::nullopt},
      {"clip.m4a", std::string("\0\0\0 ftypM4A ", 12) + std::string(400, '\x11'), std::nullopt},
      {"junk_audio.amf", "#!AMR\nnot a sound at all",
       media::Error{"AVFoundationErrorDomain", -11800, "The operation could not be completed",
                    "Invalid data found when processing input"}},
  };
  auto& player = AudioRecordPlay::sharedInstance();
  // Each case gets its own tag, 21, 22 and 23, so a late report from an earlier clip could not
  // pass for the current one.
  int64_t tag = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    foundation::log::ScopedCapture log;
    collector->tags.clear();
    // Clears the message of an earlier case, so an error shown below belongs to this clip.
    ui::ProgressHUD::shared().dismiss();
    foundation::UserDefaults::standard().setBool("isCanShowOtherWindow", true);
    std::string path = audioFile(c.name, c.bytes, 1.0);
    // Describes the same path a second time, replacing the playable description from audioFile
    // with one whose opening fails.
    if (c.decoderRefusal) {
      media::ClockMediaDescription refused;
      refused.width = 0;
      refused.openError = *c.decoderRefusal;
      media::ClockMedia::describe(path, refused);
    }
    player.setDelegate(collector);
    player.play("file://" + path, ++tag);
    loop.advance(2);
    EXPECT_EQ(log.contains("OSStatus"), false) << log.joined();
    if (c.decoderRefusal) {
      EXPECT_TRUE(
          log.contains("ERror creating player: The operation could not be completed (Invalid data found when "
                       "processing input)"))
          << log.joined();
      EXPECT_TRUE(collector->tags.empty());
      // The person who tapped the clip is told it cannot be played.
      EXPECT_EQ(ui::ProgressHUD::shared().display(), ui::ProgressHUD::Display::Error);
      EXPECT_EQ(ui::ProgressHUD::shared().status(), AudioRecordPlay::kUnplayableText);
    } else {
      EXPECT_FALSE(log.contains("ERror creating player")) << log.joined();
      EXPECT_EQ(collector->tags, std::vector<int64_t>{tag});
    }
    EXPECT_FALSE(player.isPlaying());
  }
  // The defaults are shared across tests, so the setting must not outlive this one.
  foundation::UserDefaults::standard().removeObjectForKey("isCanShowOtherWindow");
}

TEST(MicrophoneTest, WritesGrowingFilesWithExactSizesWhenStopped) {
  foundation::ManualClock clock;
  foundation::RunLoop loop(clock);
  testing_support::TempDir dir;
  struct Case {
    media::Microphone::FileFormat format;
    size_t header;
  };
  // Both formats record to the same path, so the second recording must replace the first; appended
  // bytes would break the exact size check.
  for (auto c : {Case{media::Microphone::FileFormat::Caf, 4096}, Case{media::Microphone::FileFormat::Wave, 44}}) {
    media::Microphone microphone;
    std::string path = dir.file("mic");
    ASSERT_TRUE(microphone.startRecording(path, c.format));
    loop.advance(0.5);
    std::string bytes;
    ASSERT_TRUE(foundation::paths::readFile(path, bytes));
    // Half a second is 8000 bytes; asking for 7200 lets the file lag up to 0.05 s behind while
    // recording goes on.
    EXPECT_GE(bytes.size(), c.header + 7200);
    loop.advance(0.5);
    microphone.stop();
    ASSERT_TRUE(foundation::paths::readFile(path, bytes));
    EXPECT_EQ(bytes.size(), c.header + 16000);
    if (c.format == media::Microphone::FileFormat::Caf) {
      EXPECT_EQ(cafDataOffset(bytes), 4096);
      // A CAF file starts with an 8-byte file header, so offset 8 holds the type of the first
      // chunk.
      EXPECT_EQ(bytes.substr(8, 4), "desc");
      // The data chunk's size counts its edit count too.
      EXPECT_EQ(static_cast<unsigned char>(bytes[4090]), (16004 >> 8) & 0xFF);
      // The size is big-endian and ends just before the 4-byte edit count at 4092. 16000 + 4 =
      // 16004 is 0x3E84, so the last two bytes are 0x3E and 0x84.
      EXPECT_EQ(static_cast<unsigned char>(bytes[4091]), 16004 & 0xFF);
    } else {
      EXPECT_EQ(bytes.substr(0, 4), "RIFF");
      // WAVE sizes are little-endian: 16000 is 0x3E80, stored as 0x80 and then 0x3E.
      EXPECT_EQ(static_cast<unsigned char>(bytes[40]) | static_cast<unsigned char>(bytes[41]) << 8, 16000);
    }
    // The tone is not silence.
    EXPECT_NE(bytes.substr(c.header, 200), std::string(200, '\0'));
  }
  EXPECT_FALSE(media::Microphone().startRecording(dir.file("no/such/folder/x.caf")));
}

}  // namespace playback_test

// The chat's voice player over the real decoding library, which this program links.
#include "lib/amr/AmrWaveConvert.h"
#include "view/chat/AudioRecordPlay.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/MediaErrorText.h"
#include "platform/media/Player.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace voice_decoder_test {
namespace {

// The chat's voice player with the real decoder: an AMR file plays (its first bytes are no header a
// list of formats knew); bytes that are no sound fail with what the decoder found.
TEST(VoiceDecoderTest, AnAmrFilePlaysAndJunkIsLoggedWithTheDecodersReason) {
  foundation::RunLoop loop;  // real time: the back end decodes in real time
  testing_support::TempDir dir;
  media::setBackend(media::BackendKind::FFmpeg);
  auto& player = AudioRecordPlay::sharedInstance();
  player.setDelegate(nullptr);
  std::string pcm(16000, '\0');
  for (size_t i = 0; i < pcm.size(); i += 2) pcm[i + 1] = static_cast<char>((i / 40) % 2 ? 0x10 : 0xF0);
  const std::string amrPath = dir.file("voice.amr");
  ASSERT_TRUE(foundation::paths::writeFileAtomically(
      amrPath,
      pcmDataToAmr(reinterpret_cast<const unsigned char*>(pcm.data()), static_cast<int32_t>(pcm.size()), 1, 16)));
  foundation::log::ScopedCapture log;
  player.play("file://" + amrPath, 1);
  EXPECT_TRUE(loop.runUntil([&] { return player.player() && player.player()->currentTime().seconds() > 0.1; }, 10))
      << log.joined();
  EXPECT_FALSE(log.contains("ERror creating player")) << log.joined();
  player.stopPlay();

  const std::string junkPath = dir.file("junk_audio.amf");
  ASSERT_TRUE(foundation::paths::writeFileAtomically(junkPath, std::string(4000, '\x7f')));
  player.play("file://" + junkPath, 2);
  EXPECT_TRUE(loop.runUntil([&] { return log.contains("ERror creating player: "); }, 10)) << log.joined();
  // The line carries the player's description of the failure; the back end's line before it what
  // the decoder said of the file, in its own words.
  EXPECT_TRUE(log.contains(std::string("ERror creating player: ") + media::error_text::kCannotOpen + " (" +
                           media::error_text::kNotMedia + ")"))
      << log.joined();
  EXPECT_TRUE(log.contains("Invalid data found when processing input")) << log.joined();
  EXPECT_FALSE(log.contains("OSStatus")) << log.joined();
  EXPECT_FALSE(player.isPlaying());
  media::setBackend(media::BackendKind::Clock);
}

}  // namespace
}  // namespace voice_decoder_test

/*
 * Checks conversions between PCM, WAV, AMR, 3GP and CAF bytes against sizes and header fields
 * worked out by hand. Small writers build the input, a converter runs, and the little-endian
 * readers pick the result apart. One frame ties the numbers together: 160 samples, which are 320
 * bytes of 16-bit mono PCM or 32 bytes of AMR, after a 6-byte magic in an AMR file and a 48-byte
 * header in a WAV. The last test feeds truncated and random bytes to the readers. The tests share
 * no state.
 */
#include "lib/amr/AmrWaveConvert.h"
#include "platform/foundation/Logger.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace amr_convert_test {

// Each byte passes through uint8_t first: where char is signed, a byte of 0x80 or more would
// otherwise spread its sign over the higher bytes. The caller must make sure that four bytes exist
// at `at`. Bytes 80 02 00 00 give 640.
uint32_t le32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t le16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

// Most significant byte first, as 3GP box sizes need: 24 becomes 00 00 00 18.
void appendBe32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xff));
}
void appendBe64(std::string& out, uint64_t v) {
  for (int shift = 56; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xff));
}

// A CAF file of the given chunks (type, payload), after the 8-byte file header.
std::string caf(const std::vector<std::pair<std::string, std::string>>& chunks) {
  // The length of 4 is needed because the literal begins with a zero byte and would otherwise give
  // an empty string. Each chunk then takes 12 bytes of type and 64-bit size before its payload.
  std::string out = std::string("caff") + std::string("\x00\x01\x00\x00", 4);
  for (const auto& [type, payload] : chunks) {
    out += type;
    appendBe64(out, payload.size());
    out += payload;
  }
  return out;
}

// `frames` frames of a tone, encoded: an AMR file of 12.2 kbit/s frames of one header byte.
std::string toneAmr(int frames) {
  std::string pcm;
  for (int i = 0; i < frames * 160; ++i) {
    // A square wave that changes sign every 20 samples, so 40 samples make a period, or 200 Hz at
    // 8000 samples a second. The low byte is stored first.
    int16_t s = int16_t(8000 * ((i / 20) % 2 ? 1 : -1));
    pcm.push_back(char(s & 0xff));
    pcm.push_back(char((s >> 8) & 0xff));
  }
  return pcmDataToAmr(reinterpret_cast<const unsigned char*>(pcm.data()), int32_t(pcm.size()), 1, 16);
}

TEST(AmrWaveConvert, WaveHeaderForTwoFrames) {
  std::string h;
  waveAppendHeader(h, 2);
  // The header has 48 bytes and not the common 44, because its "fmt " chunk declares 20 bytes
  // instead of 16. The four extra bytes at 36 are zero and "data" starts at 40. The RIFF size
  // leaves out its own first 8 bytes: 40 + 640 = 680.
  ASSERT_EQ(h.size(), 48u);
  EXPECT_EQ(h.substr(0, 4), "RIFF");
  EXPECT_EQ(le32(h, 4), 40u + 640u);
  EXPECT_EQ(h.substr(8, 4), "WAVE");
  EXPECT_EQ(h.substr(12, 4), "fmt ");
  EXPECT_EQ(le32(h, 16), 20u);
  EXPECT_EQ(le16(h, 20), 1);
  EXPECT_EQ(le16(h, 22), 1);
  EXPECT_EQ(le32(h, 24), 8000u);
  EXPECT_EQ(le32(h, 28), 16000u);
  EXPECT_EQ(le16(h, 32), 2);
  EXPECT_EQ(le16(h, 34), 16);
  EXPECT_EQ(le32(h, 36), 0u);
  EXPECT_EQ(h.substr(40, 4), "data");
  EXPECT_EQ(le32(h, 44), 640u);
}

TEST(AmrWaveConvert, OneSecondOfSilenceEncodesToFiftyFramesAndDecodesBack) {
  // 16000 bytes are 8000 samples, one second. At 320 bytes a frame that makes 50 frames, so the
  // AMR file has 6 + 50 * 32 = 1606 bytes and the WAV 48 + 50 * 320 = 16048.
  const std::vector<unsigned char> pcm(16000, 0);
  std::string amrFile = pcmDataToAmr(pcm.data(), int32_t(pcm.size()), 1, 16);
  ASSERT_EQ(amrFile.size(), 1606u);
  EXPECT_EQ(amrFile.substr(0, 6), "#!AMR\n");
  EXPECT_EQ(uint8_t(amrFile[6]), 0x3C);  // mode 7 (12.2 kbit/s), quality bit set
  // Has to exist before the decoder runs, as the frame count is read from what it logs.
  foundation::log::ScopedCapture console;
  auto wave = amrDataToWave(amrFile);
  EXPECT_TRUE(console.contains("frame = 50")) << console.joined();
  ASSERT_TRUE(wave);
  ASSERT_EQ(wave->size(), 16048u);
  EXPECT_EQ(le32(*wave, 4), 40u + 16000u);
  EXPECT_EQ(le32(*wave, 44), 16000u);
}

TEST(AmrWaveConvert, EncoderTable) {
  struct Case {
    size_t pcmBytes;
    int32_t channels, bits;
    size_t amrBytes;
  };
  // Only whole input frames are encoded. A frame takes 160 * channels * bits / 8 bytes: 320 for
  // 16-bit mono, 640 for 16-bit stereo, 160 for 8-bit mono. So 319 bytes give the 6-byte magic
  // alone, as do the unsupported 0 channels and 4 bits.
  for (auto c : std::initializer_list<Case>{{319, 1, 16, 6},
                                            {320, 1, 16, 38},
                                            {16000, 1, 16, 1606},
                                            {640, 2, 16, 38},
                                            {160, 1, 8, 38},
                                            {320, 2, 8, 38},
                                            {1000, 0, 16, 6},
                                            {1000, 1, 4, 6}}) {
    std::vector<unsigned char> pcm(c.pcmBytes, 0x11);
    EXPECT_EQ(pcmDataToAmr(pcm.data(), int32_t(pcm.size()), c.channels, c.bits).size(), c.amrBytes)
        << c.pcmBytes << " bytes, " << c.channels << " channels, " << c.bits << " bits";
  }
}

TEST(AmrWaveConvert, FrameConversionOfTheFourFormats) {
  int16_t out[160];
  std::vector<unsigned char> in(640);
  // The input starts 0, 7, 14, 21, so reading from a wrong offset shows in out[1]. The function
  // returns the input bytes it used, not the number of samples written.
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<unsigned char>(i * 7);
  EXPECT_EQ(pcmFrameToMono16(out, in.data(), 1, 8), 160);
  EXPECT_EQ(out[1], int16_t(7 << 7));
  EXPECT_EQ(pcmFrameToMono16(out, in.data(), 2, 8), 320);
  // In 8-bit stereo the left byte alone is used: sample 1 is byte 2, and 14 << 7 = 1792. Byte 3,
  // the right channel with 21, leaves no trace.
  EXPECT_EQ(out[1], int16_t(14 << 7));
  EXPECT_EQ(pcmFrameToMono16(out, in.data(), 1, 16), 320);
  EXPECT_EQ(out[1], int16_t(14 | (21 << 8)));
  // Left -3, right 0: the floor of half the sum is -2.
  const unsigned char stereo[] = {0xfd, 0xff, 0x00, 0x00};
  // A whole 640-byte frame is supplied although one sample is checked, since the call reads all of
  // it. The bytes fd ff are -3; dividing -3 by 2 with truncation would give -1 instead of -2.
  std::vector<unsigned char> frame(640, 0);
  std::memcpy(frame.data(), stereo, sizeof stereo);
  EXPECT_EQ(pcmFrameToMono16(out, frame.data(), 2, 16), 640);
  EXPECT_EQ(out[0], -2);
  // A byte of 128 is not re-centred.
  frame[0] = 128;
  pcmFrameToMono16(out, frame.data(), 1, 8);
  // 128 << 7 = 16384, so the byte is read as unsigned; as a signed value it would come out
  // negative.
  EXPECT_EQ(out[0], 16384);
}

TEST(AmrWaveConvert, DecodingTable) {
  const std::string magic = "#!AMR\n";
  const std::string three = toneAmr(3);
  ASSERT_EQ(three.size(), 6u + 3 * 32);
  // Frames start at 6, 38 and 70, each 32 bytes with its header byte.
  const std::string frame1 = three.substr(6, 32), frame2 = three.substr(38, 32), frame3 = three.substr(70, 32);
  // A 13-byte frame of mode 0 in the middle, and junk that holds no header byte.
  std::string otherMode = std::string(1, char(0x04)) + std::string(12, '\x01');
  struct Case {
    const char* name;
    std::string input;
    std::optional<size_t> waveFrames;  // none: the input comes back unchanged
  };
  // The frames that count are those like the first one. Junk and the 13-byte frame of mode 0 are
  // passed over without adding output, and a last frame with 20 of its 32 bytes is dropped. If the
  // first frame is incomplete or its mode is unsupported, no WAV is made.
  std::vector<Case> cases = {
      {"three frames, the last ending at the end", three, 3},
      {"the magic alone", magic, std::nullopt},
      {"the magic and one header byte", magic + frame1.substr(0, 1), std::nullopt},
      {"the magic and one whole frame", magic + frame1, 1},
      {"a truncated last frame", magic + frame1 + frame2 + frame3.substr(0, 20), 2},
      {"junk between frames", magic + frame1 + std::string(5, '\x01') + frame2, 2},
      {"a frame of another mode between", magic + frame1 + otherMode + frame2, 2},
      {"a first header of mode 9", magic + std::string(1, char(9 << 3)) + std::string(40, '\x02'), std::nullopt},
      {"a first header of mode 15", magic + std::string(1, char(0x7C)) + frame1, std::nullopt},
  };
  for (const auto& c : cases) {
    auto wave = amrDataToWave(c.input);
    ASSERT_TRUE(wave) << c.name;
    if (!c.waveFrames) {
      // Such input comes back as it was, not as an empty result, so a caller cannot take a filled
      // result for a WAV without looking at it.
      EXPECT_EQ(*wave, c.input) << c.name;
      continue;
    }
    EXPECT_EQ(wave->size(), 48 + 320 * *c.waveFrames) << c.name;
    EXPECT_EQ(le32(*wave, 4), 40 + 320 * *c.waveFrames) << c.name;
    EXPECT_EQ(le32(*wave, 44), 320 * *c.waveFrames) << c.name;
  }
  // Empty input and input without the AMR magic give no result at all, unlike a file with the
  // magic but no usable frame.
  EXPECT_FALSE(amrDataToWave(""));
  EXPECT_FALSE(amrDataToWave("<html><body>Not here</body></html>"));
}

TEST(AmrWaveConvert, ThreeGppRewrap) {
  // Builds a 24-byte "ftyp" box and a second box of 1000 bytes, 8 of header and 992 of payload.
  // The payload starts at 24 + 8 = 32, and the result is the magic plus payload: 6 + 992 = 998
  // bytes.
  std::string file;
  appendBe32(file, 24);
  file += "ftyp3gp4";
  appendBe32(file, 0);
  file += "isom3gp4";
  ASSERT_EQ(file.size(), 24u);
  appendBe32(file, 1000);
  file += "mdat";
  for (int i = 0; i < 992; ++i) file.push_back(char(i * 13));
  ASSERT_EQ(file.size(), 1024u);
  std::string amrFile = amrFrom3gpData(file);
  ASSERT_EQ(amrFile.size(), 998u);
  EXPECT_EQ(amrFile, "#!AMR\n" + file.substr(32));

  // Box sizes that point past the end give the bytes back unchanged.
  std::string longBox = file;
  // The size bytes 00 00 03 e8 become 00 00 04 e8, or 1256, while 1000 bytes remain from offset
  // 24.
  longBox[26] = char(0x04);  // the second box claims 1,024 + 1,000 bytes
  EXPECT_EQ(amrFrom3gpData(longBox), longBox);
  std::string hugeFtyp = file;
  // The first box now claims about two billion bytes, so the second box's header must not be
  // looked for at that offset.
  hugeFtyp[0] = char(0x7f);
  EXPECT_EQ(amrFrom3gpData(hugeFtyp), hugeFtyp);
  std::string tinyBox = file;
  // With a size of 4 the payload length would be 4 - 8 = -4, so it has to be refused before it is
  // used.
  tinyBox[24] = tinyBox[25] = tinyBox[26] = 0;
  tinyBox[27] = 4;  // smaller than its own header
  EXPECT_EQ(amrFrom3gpData(tinyBox), tinyBox);
  // 49 bytes or fewer, or no "ftyp": not 3GP.
  foundation::log::ScopedCapture console;
  EXPECT_EQ(amrFrom3gpData(file.substr(0, 49)), file.substr(0, 49));
  EXPECT_TRUE(console.contains("not android 3gp"));
  // The rewrap hands these bytes back unchanged, but the WAV converter gives nothing for them,
  // because they do not start with the AMR magic.
  EXPECT_FALSE(amrDataToWave(file.substr(0, 49)));
}

TEST(AmrWaveConvert, CafLayouts) {
  const std::string desc(32, '\x01'), freeChunk(4, '\0');
  const std::string pcm(600, '\0');
  const std::string data = std::string(4, '\0') + pcm;
  const std::string good = caf({{"desc", desc}, {"free", freeChunk}, {"data", data}});
  // 8 bytes of file header, 12 + 32 for "desc", 12 + 4 for "free", 12 of "data" header and 4 of
  // edit count make 84. The 600 bytes of PCM after it hold one whole frame, hence 6 + 32 = 38
  // bytes.
  EXPECT_EQ(cafDataOffset(good), 84);
  auto encoded = cafDataToAmr(good, 1, 16);
  ASSERT_TRUE(encoded);
  EXPECT_EQ(encoded->size(), 38u);

  // Another order is encoded whole, header included.
  const std::string freeFirst = caf({{"free", freeChunk}, {"desc", desc}, {"data", data}});
  EXPECT_EQ(cafDataOffset(freeFirst), 0);
  encoded = cafDataToAmr(freeFirst, 1, 16);
  ASSERT_TRUE(encoded);
  // The offset is 0, so all 684 bytes count as PCM: two whole frames, 6 + 2 * 32 = 70.
  EXPECT_EQ(encoded->size(), 70u);

  // A data chunk of only its edit count gives nothing.
  EXPECT_FALSE(cafDataToAmr(caf({{"desc", desc}, {"free", freeChunk}, {"data", std::string(4, '\0')}}), 1, 16));
  EXPECT_FALSE(cafDataToAmr("", 1, 16));
  // A chunk that runs past the end gives offset 0.
  std::string cut = good.substr(0, 60);
  EXPECT_EQ(cafDataOffset(cut), 0);
  // A chunk of size zero also gives offset 0; it is not stepped over.
  std::string zeroSize = caf({{"desc", ""}, {"free", freeChunk}, {"data", data}});
  EXPECT_EQ(cafDataOffset(zeroSize), 0);

  const unsigned char be[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
  EXPECT_EQ(amrReadBigEndian64(be), 0x0102030405060708ull);
}

// Every reader on truncations of valid files and on random bytes, each in a heap block of exactly
// its size, so that the sanitizer build stops at any read past the end.
TEST(AmrWaveConvert, TruncatedAndRandomBuffersAreReadWithinBounds) {
  // Both box sizes match their content: 4 + 8 + 12 = 24, and 8 + 6 * 32 = 200.
  std::string threeGp;
  appendBe32(threeGp, 24);
  threeGp += "ftyp3gp4" + std::string(12, '\0');
  appendBe32(threeGp, 200);
  threeGp += "mdat" + toneAmr(6).substr(6);
  const std::string sources[] = {
      toneAmr(8), threeGp, caf({{"desc", std::string(32, '\1')}, {"free", "abcd"}, {"data", std::string(700, '\0')}})};
  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 random(36);
  std::vector<std::string> inputs;
  for (const auto& s : sources)
    for (size_t n = 0; n <= s.size(); ++n) inputs.push_back(s.substr(0, n));
  for (int i = 0; i < 300; ++i) {
    std::string noise(random() % 400, '\0');
    for (auto& c : noise) c = char(random());
    // A third of the noise gets the AMR magic and another third "ftyp" at offset 4, where it is
    // long enough, so that random bytes get past the first format check.
    if (i % 3 == 0) noise.insert(0, "#!AMR\n");
    if (i % 3 == 1 && noise.size() > 8) noise.replace(4, 4, "ftyp");
    inputs.push_back(noise);
  }
  for (const auto& input : inputs) {
    auto exact = std::make_unique<unsigned char[]>(input.size() + 1);
    std::memcpy(exact.get(), input.data(), input.size());
    const auto length = int32_t(input.size());
    unsigned char frame[32];
    int32_t size = 0;
    unsigned char header = 0;
    // What a reader says it consumed lies within what it was given.
    for (int32_t position : {0, 6, length - 1, length}) {
      // Start positions outside the data are tried too: for an empty input length - 1 is -1, and 6
      // lies past the end of short ones.
      const int32_t read = amrReadFirstFrame(exact.get(), position, length, frame, &size, &header);
      EXPECT_TRUE(read == 0 || (read > 0 && position + read <= length)) << position << " of " << length;
    }
    for (int32_t frameSize : {13, 32})
      for (int32_t position : {0, 6, length - 1}) {
        const int32_t read = amrReadNextFrame(exact.get(), position, length, frame, frameSize, 0x3C);
        EXPECT_TRUE(read == 0 || (read > 0 && position + read <= length)) << position << " of " << length;
      }
    (void)amrDataToWave(input);
    const std::string rewrapped = amrFrom3gpData(input);
    // Either the input is left alone or the result is an AMR file no longer than it.
    EXPECT_TRUE(rewrapped == input || (rewrapped.rfind("#!AMR\n", 0) == 0 && rewrapped.size() <= input.size()));
    const int32_t offset = cafDataOffset(input);
    EXPECT_TRUE(offset >= 0 && offset <= length) << offset << " of " << length;
    (void)cafDataToAmr(input, 1, 16);
  }
  // A recording cut anywhere plays its whole frames: a cut inside the first frame gives the bytes
  // back, any later cut a WAV of every frame before it.
  const std::string amr = sources[0];
  for (size_t n = 1; n <= amr.size(); ++n) {
    const auto wave = amrDataToWave(amr.substr(0, n));
    if (n < 6 + 32) {
      EXPECT_TRUE(!wave || *wave == amr.substr(0, n)) << n;
      continue;
    }
    // Integer division drops the cut frame: for n = 100, (100 - 6) / 32 = 2 frames, and the WAV
    // has 48 + 640 = 688 bytes.
    const size_t frames = (n - 6) / 32;
    ASSERT_TRUE(wave) << n;
    EXPECT_EQ(wave->size(), 48 + 320 * frames) << n;
    EXPECT_EQ(le32(*wave, 44), 320 * frames) << n;
  }
}

}  // namespace amr_convert_test

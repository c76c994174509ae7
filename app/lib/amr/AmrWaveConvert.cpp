/*
 * Turns AMR voice files into WAV and PCM recordings into AMR, working on whole buffers in memory.
 * On the way to WAV, a 3GP wrapper is first replaced by the AMR magic, then frames are read one
 * after another, decoded to 160 samples each and placed behind a header written last. On the way
 * to AMR, the start of the samples is located in the CAF chunks, and each 20 ms block is reduced
 * to mono 16-bit before it is encoded. The first frame fixes the header byte and size by which the
 * later ones are found, so it must be read before them.
 */
#include "lib/amr/AmrWaveConvert.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr char kAmrMagic[] = "#!AMR\n";
// The array also holds a terminating zero, so the size is given apart and sizeof is not used.
constexpr size_t kAmrMagicSize = 6;
constexpr int32_t kPcmFrameBytes = amr::kSamplesPerFrame * 2;  // mono 16-bit
// The frame bytes of the eight speech modes, header byte included: ⌊rate / 400 + 0.5⌋ + 1.
constexpr int32_t kFrameSizes[8] = {13, 14, 16, 18, 20, 21, 27, 32};

bool startsWithAmrMagic(const std::string& data) {
  return data.size() >= kAmrMagicSize && std::memcmp(data.data(), kAmrMagic, kAmrMagicSize) == 0;
}

uint32_t readBigEndian32(const unsigned char* p) {
  // Each byte is widened before its shift; a byte of 0x80 or more shifted by 24 as an int would
  // not fit.
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void appendLittleEndian(std::string& out, uint32_t value, int bytes) {
  // Lowest byte first whatever the host's byte order: 8000 (0x1F40) in 4 bytes becomes 40 1F 00
  // 00.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

const unsigned char* bytesOf(const std::string& data) { return reinterpret_cast<const unsigned char*>(data.data()); }

// Buffers larger than 2 GB do not occur (a minute of voice is a few hundred kilobytes); the
// functions take 32-bit lengths, so larger ones are cut there rather than wrapping round.
int32_t clampedLength(size_t size) { return static_cast<int32_t>(std::min<size_t>(size, INT32_MAX)); }

void appendSamples(std::string& pcm, const int16_t* samples) {
  for (int i = 0; i < amr::kSamplesPerFrame; ++i) appendLittleEndian(pcm, static_cast<uint16_t>(samples[i]), 2);
}

}  // namespace

namespace amr {

int32_t amrFrameSize(int mode) { return mode >= 0 && mode < 8 ? kFrameSizes[mode] : 0; }

}  // namespace amr

int32_t amrReadFirstFrame(const unsigned char* bytes, int32_t position, int32_t length,
                          unsigned char frame[amr::kFrameBufferSize], int32_t* frameSize, unsigned char* headerByte) {
  if (frameSize) *frameSize = 0;
  if (!bytes || position < 0 || position >= length) return 0;
  const unsigned char header = bytes[position];
  if (headerByte) *headerByte = header;
  // A header byte that is the last byte of the data has no speech after it; the caller still gets
  // the header but a size of 0.
  if (position + 1 >= length) return 0;
  // Modes 8–15 (comfort noise, no data, reserved) carry no speech frame this decoder reads: the
  // file counts as unreadable.
  const int32_t size = amr::amrFrameSize((header >> 3) & 15);
  if (frameSize) *frameSize = size;
  // The sum is taken in 64 bits so that a position near INT32_MAX cannot overflow. A frame cut
  // short returns 0 although its size has been reported.
  if (size == 0 || static_cast<int64_t>(position) + size > length) return 0;
  std::memcpy(frame, bytes + position, static_cast<size_t>(size));
  return size;
}

int32_t amrReadNextFrame(const unsigned char* bytes, int32_t position, int32_t length,
                         unsigned char frame[amr::kFrameBufferSize], int32_t frameSize, unsigned char headerByte) {
  if (!bytes || position < 0 || position >= length || frameSize <= 0 || frameSize > amr::kFrameBufferSize) return 0;
  const auto* end = bytes + length;
  const auto* found = std::find(bytes + position, end, headerByte);
  if (found == end) return 0;
  const int64_t index = found - bytes;
  if (index + frameSize > length) return 0;
  std::memcpy(frame, found, static_cast<size_t>(frameSize));
  // Counted from the caller's position, not from the match: from 38, a 32-byte frame found at 40
  // gives 34, and the next search starts at 72.
  return static_cast<int32_t>(index - position + frameSize);
}

void waveAppendHeader(std::string& out, int32_t frameCount) {
  const uint32_t dataSize = static_cast<uint32_t>(std::max(frameCount, 0)) * kPcmFrameBytes;
  out.append("RIFF");
  // The RIFF size leaves out its own 8 bytes: 48 header bytes less 8 is 40. Two frames hold 640
  // data bytes, so 680 is written.
  appendLittleEndian(out, 40 + dataSize, 4);
  out.append("WAVE");
  out.append("fmt ");
  appendLittleEndian(out, 20, 4);     // the format block, with a 2-byte extension size and padding
  appendLittleEndian(out, 1, 2);      // PCM
  appendLittleEndian(out, 1, 2);      // mono
  appendLittleEndian(out, 8000, 4);   // samples per second
  appendLittleEndian(out, 16000, 4);  // bytes per second
  appendLittleEndian(out, 2, 2);      // block alignment
  appendLittleEndian(out, 16, 2);     // bits per sample
  // These 4 bytes bring the format block from 16 to the 20 declared above.
  appendLittleEndian(out, 0, 4);
  out.append("data");
  appendLittleEndian(out, dataSize, 4);
}

std::string amrFrom3gpData(const std::string& data) {
  const auto* p = bytesOf(data);
  auto unchanged = [&] {
    foundation::log::info("not android 3gp");
    return data;
  };
  // The length test comes first, so the comparison and the size read below have their bytes.
  if (data.size() <= 49 || std::memcmp(p + 4, "ftyp", 4) != 0) return unchanged();
  const uint64_t ftypSize = readBigEndian32(p);
  // The brands after the first 16 bytes are counted in whole groups of 4: a size of 24 or 26 gives
  // 24, and anything under 20 gives 16.
  const uint64_t next = ftypSize >= 20 ? 16 + 4 * ((ftypSize - 16) / 4) : 16;
  // The box sizes come from the file: a box that would reach past its end is not taken.
  if (next + 8 > data.size()) return unchanged();
  const uint64_t boxSize = readBigEndian32(p + next);
  // A box smaller than its own 8-byte header would make the payload length below wrap to a huge
  // number.
  if (boxSize < 8 || next + boxSize > data.size()) return unchanged();
  std::string out(kAmrMagic, kAmrMagicSize);
  out.append(data, static_cast<size_t>(next + 8), static_cast<size_t>(boxSize - 8));
  return out;
}

std::optional<std::string> amrDataToWave(const std::string& input) {
  if (input.empty()) return std::nullopt;
  std::string data = startsWithAmrMagic(input) ? input : amrFrom3gpData(input);
  // The unwrapping hands back unknown data as it came, so this second look at the magic is what
  // rejects it.
  if (!startsWithAmrMagic(data)) return std::nullopt;

  const auto* bytes = bytesOf(data);
  const int32_t length = clampedLength(data.size());
  void* decoder = Decoder_Interface_init();
  unsigned char frame[amr::kFrameBufferSize] = {};
  int16_t samples[amr::kSamplesPerFrame] = {};
  int32_t frameSize = 0;
  unsigned char header = 0;
  if (amrReadFirstFrame(bytes, kAmrMagicSize, length, frame, &frameSize, &header) == 0) {
    Decoder_Interface_exit(decoder);
    return data;
  }
  std::string pcm;
  // The division relies on the successful first read, which leaves a frame size of at least 13.
  pcm.reserve(static_cast<size_t>(length / frameSize + 1) * kPcmFrameBytes);
  Decoder_Interface_Decode(decoder, frame, samples, 0);
  appendSamples(pcm, samples);
  int32_t frames = 1;
  int32_t position = static_cast<int32_t>(kAmrMagicSize) + frameSize;
  // Every successful read advances by at least one frame, so the loop ends at the end of the data
  // or at a last frame cut short.
  for (;;) {
    std::memset(frame, 0, sizeof frame);
    std::memset(samples, 0, sizeof samples);
    const int32_t advance = amrReadNextFrame(bytes, position, length, frame, frameSize, header);
    if (advance == 0) break;
    Decoder_Interface_Decode(decoder, frame, samples, 0);
    appendSamples(pcm, samples);
    ++frames;
    position += advance;
  }
  foundation::log::info("frame = " + std::to_string(frames));
  Decoder_Interface_exit(decoder);

  std::string wave;
  wave.reserve(amr::kWaveHeaderSize + pcm.size());
  // The header needs the frame count, known only once all frames are decoded.
  waveAppendHeader(wave, frames);
  wave += pcm;
  return wave;
}

int32_t pcmFrameToMono16(int16_t out[amr::kSamplesPerFrame], const unsigned char* in, int32_t channels,
                         int32_t bitsPerSample) {
  const int32_t inputBytes = channels * (bitsPerSample / 8) * amr::kSamplesPerFrame;
  auto sample16 = [&](int index) {
    // Built from single bytes, low one first, so neither the buffer's alignment nor the host's
    // byte order matters.
    return static_cast<int16_t>(static_cast<uint16_t>(in[2 * index]) | (static_cast<uint16_t>(in[2 * index + 1]) << 8));
  };
  for (int i = 0; i < amr::kSamplesPerFrame; ++i) {
    if (channels == 1 && bitsPerSample == 8) {
      out[i] = static_cast<int16_t>(in[i] << 7);
    } else if (channels == 2 && bitsPerSample == 8) {
      // Only the first channel of each 8-bit pair is used; 16-bit stereo below is averaged
      // instead.
      out[i] = static_cast<int16_t>(in[2 * i] << 7);
    } else if (channels == 1 && bitsPerSample == 16) {
      out[i] = sample16(i);
    } else if (channels == 2 && bitsPerSample == 16) {
      // Summed in 32 bits, as two samples of 32767 exceed 16. For 5 and -8 the sum is -3 and the
      // result -2.
      const int32_t sum = int32_t(sample16(2 * i)) + int32_t(sample16(2 * i + 1));
      // The floor of half the sum, also for negative sums.
      out[i] = static_cast<int16_t>(sum >= 0 ? sum / 2 : -((-sum + 1) / 2));
    } else {
      out[i] = 0;
    }
  }
  return inputBytes;
}

std::string pcmDataToAmr(const unsigned char* bytes, int32_t length, int32_t channels, int32_t bitsPerSample) {
  std::string out(kAmrMagic, kAmrMagicSize);
  // A format whose frame holds no bytes would never advance; it encodes nothing.
  const int64_t frameBytes = int64_t(channels) * (bitsPerSample / 8) * amr::kSamplesPerFrame;
  if (!bytes || length <= 0 || frameBytes <= 0) return out;
  out.reserve(out.size() + static_cast<size_t>(length / frameBytes) * amr::kFrameBufferSize);
  // Zero turns discontinuous transmission off, so pauses too are encoded as speech frames, the
  // kind the readers here accept.
  void* encoder = Encoder_Interface_init(0);
  int16_t samples[amr::kSamplesPerFrame];
  unsigned char frame[amr::kFrameBufferSize];
  // With 320-byte frames, 700 bytes give frames at 0 and 320; the last 60 bytes are dropped.
  for (int64_t position = 0; position + frameBytes <= length; position += frameBytes) {
    pcmFrameToMono16(samples, bytes + position, channels, bitsPerSample);
    const int written = Encoder_Interface_Encode(encoder, MR122, samples, frame, 0);
    if (written > 0) out.append(reinterpret_cast<const char*>(frame), std::min(written, amr::kFrameBufferSize));
  }
  Encoder_Interface_exit(encoder);
  return out;
}

uint64_t amrReadBigEndian64(const unsigned char* bytes) {
  uint64_t value = 0;
  // The caller must provide 8 readable bytes; there is no length to check here.
  for (int i = 0; i < 8; ++i) value = (value << 8) | bytes[i];
  return value;
}

int32_t cafDataOffset(const std::string& data) {
  const auto* p = bytesOf(data);
  const uint64_t length = data.size();
  if (length < 8 || std::memcmp(p, "caff", 4) != 0) return 0;
  // The chunks start after the 8-byte file header: the type, the version and the flags.
  uint64_t position = 8;
  for (const char* expected : {"desc", "free", "data"}) {
    if (position + 12 > length || std::memcmp(p + position, expected, 4) != 0) return 0;
    // Keeping the low 32 bits means the 64-bit sum in the next check cannot wrap.
    const uint64_t size = amrReadBigEndian64(p + position + 4) & 0xffffffffu;
    if (size == 0 || position + 12 + size > length) return 0;
    // The samples follow the 12-byte chunk header and a 4-byte edit count: a data chunk at 52
    // gives 68.
    if (std::strcmp(expected, "data") == 0) return position + 16 <= length ? static_cast<int32_t>(position + 16) : 0;
    position += 12 + size;
  }
  return 0;
}

std::optional<std::string> cafDataToAmr(const std::string& data, int32_t channels, int32_t bitsPerSample) {
  foundation::log::info("documentPath=" + foundation::paths::documents());
  if (data.empty()) return std::nullopt;
  const int32_t offset = cafDataOffset(data);
  const int32_t length = clampedLength(data.size());
  // The offset equals the length when the file ends right after the edit count, with no sample to
  // encode.
  if (length - offset <= 0) return std::nullopt;
  return pcmDataToAmr(bytesOf(data) + offset, length - offset, channels, bitsPerSample);
}

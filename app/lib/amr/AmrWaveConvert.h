#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Conversion between the chat's voice formats: AMR-NB files (storage format, "#!AMR\n" and frames),
// the WAV files the player plays, CAF recordings of 16-bit PCM and 3GP-wrapped AMR from other
// phones. Plain functions over byte buffers held in memory; each call makes and releases its own
// codec state, so they may run on any thread. Every read of a length, an offset or a box size from
// the data is checked against the buffer: damaged or hostile media never make them read past it.
namespace amr {

inline constexpr int32_t kFrameBufferSize = 32;   // the largest frame (12.2 kbit/s), header included
inline constexpr int32_t kSamplesPerFrame = 160;  // 20 ms at 8000 Hz
inline constexpr int32_t kWaveHeaderSize = 48;

// The bytes of one frame of `mode` (0–7), header byte included; 0 for the modes 8–15, which have no
// speech frame the readers take.
int32_t amrFrameSize(int mode);

}  // namespace amr

// AMR (or 3GP-wrapped AMR) file to WAV file. None for empty data and for data that is neither; the
// data itself (re-wrapped when it was 3GP) when its first frame cannot be read.
std::optional<std::string> amrDataToWave(const std::string& data);
// CAF recording to AMR file; none when there is nothing after the sample offset. A file of another
// layout is encoded whole, as raw PCM.
std::optional<std::string> cafDataToAmr(const std::string& data, int32_t channels, int32_t bitsPerSample);
// Raw interleaved PCM to AMR file at 12.2 kbit/s; a trailing partial frame is dropped.
std::string pcmDataToAmr(const unsigned char* bytes, int32_t length, int32_t channels, int32_t bitsPerSample);
// A 3GP file re-wrapped as an AMR file ("#!AMR\n" and the frames of the box after "ftyp"); the input
// unchanged, after the console line "not android 3gp", when it is not one or its boxes do not fit.
std::string amrFrom3gpData(const std::string& data);
// Reads the frame at `position`: its header byte and size come back through the out arguments, and
// the frame into `frame` (32 bytes). The bytes consumed, or 0 when there is no readable frame.
int32_t amrReadFirstFrame(const unsigned char* bytes, int32_t position, int32_t length,
                          unsigned char frame[amr::kFrameBufferSize], int32_t* frameSize, unsigned char* headerByte);
// Finds the next frame with the first frame's header byte at or after `position` and reads it; the
// bytes to advance (skipped bytes and the frame), or 0 when there is none.
int32_t amrReadNextFrame(const unsigned char* bytes, int32_t position, int32_t length,
                         unsigned char frame[amr::kFrameBufferSize], int32_t frameSize, unsigned char headerByte);
// Appends the 48-byte WAV header (8000 Hz, mono, 16 bits, 20-byte format block) for `frameCount` frames.
void waveAppendHeader(std::string& out, int32_t frameCount);
// One input frame of PCM to 160 mono 16-bit samples; returns channels × (bits / 8) × 160, the
// input bytes of one frame. Formats other than 1 or 2 channels of 8 or 16 bits give silence.
int32_t pcmFrameToMono16(int16_t out[amr::kSamplesPerFrame], const unsigned char* in, int32_t channels,
                         int32_t bitsPerSample);
// Offset of the first sample of a CAF file laid out "desc", "free", "data"; 0 for any other layout
// and for chunks that run past the end of the data.
int32_t cafDataOffset(const std::string& data);
// The unsigned number held in 8 bytes, most significant byte first.
uint64_t amrReadBigEndian64(const unsigned char* bytes);

#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Reads what the audio output wrote (16-bit PCM WAVE) and finds where a tone sounds, how loud and
// at what pitch: what a listener would notice.
namespace sound_wave {

struct Wave {
  int rate = 0;
  int channels = 0;
  std::vector<float> left;  // the first channel, -1…1
  bool valid = false;
  uint32_t declaredDataBytes = 0;
  size_t fileDataBytes = 0;
};

inline uint32_t le(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint32_t(uint8_t(b[at + i])) << (8 * i);
  return v;
}

inline Wave read(const std::string& path) {
  Wave w;
  std::ifstream in(path, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 8, "WAVEfmt ") != 0 ||
      b.compare(36, 4, "data") != 0)
    return w;
  w.channels = int(le(b, 22, 2));
  w.rate = int(le(b, 24, 4));
  w.declaredDataBytes = le(b, 40, 4);
  w.fileDataBytes = b.size() - 44;
  if (w.channels <= 0 || le(b, 34, 2) != 16) return w;
  const size_t frames = w.fileDataBytes / (2 * size_t(w.channels));
  w.left.resize(frames);
  for (size_t i = 0; i < frames; ++i) w.left[i] = int16_t(le(b, 44 + i * 2 * w.channels, 2)) / 32768.0f;
  w.valid = true;
  return w;
}

// A stretch where the sound is on.
struct Segment {
  double start = 0, end = 0;  // seconds into the file
  double rms = 0;
  double frequency = 0;  // from the zero crossings
  double length() const { return end - start; }
};

// Stretches louder than `threshold` (RMS over 10 ms windows), gaps shorter than `bridge` seconds
// bridged: by default a quarter second, since a loaded machine lets the output run dry for a few
// hundredths now and then while the pauses the tests look for last a second.
inline std::vector<Segment> segments(const Wave& w, double threshold = 0.01, double bridge = 0.25) {
  std::vector<Segment> out;
  if (!w.valid || w.rate <= 0) return out;
  const size_t window = size_t(w.rate / 100);
  std::vector<bool> loud;
  for (size_t at = 0; at + window <= w.left.size(); at += window) {
    double sum = 0;
    for (size_t i = at; i < at + window; ++i) sum += double(w.left[i]) * w.left[i];
    loud.push_back(std::sqrt(sum / double(window)) > threshold);
  }
  size_t i = 0;
  while (i < loud.size()) {
    if (!loud[i]) {
      ++i;
      continue;
    }
    size_t j = i;
    size_t quiet = 0;
    const size_t bridged = size_t(std::max(1.0, bridge * 100));
    while (j < loud.size() && quiet < bridged) {
      quiet = loud[j] ? 0 : quiet + 1;
      ++j;
    }
    const size_t end = j - quiet;
    Segment s;
    s.start = double(i * window) / w.rate;
    s.end = double(end * window) / w.rate;
    // Level and pitch from the middle, away from the edges. The pitch is of what sounds: a dropout
    // the stretch bridges (an output starved for a moment on a busy machine) has no crossings, and
    // counted in would lower it.
    const size_t from = (i + 2) * window, to = end > i + 4 ? (end - 2) * window : from;
    double sum = 0;
    int crossings = 0;
    size_t sounding = 0;
    for (size_t k = from; k < to; ++k) {
      sum += double(w.left[k]) * w.left[k];
      if (!loud[k / window]) continue;
      ++sounding;
      if (k > from && loud[(k - 1) / window] && (w.left[k - 1] < 0) != (w.left[k] < 0)) ++crossings;
    }
    if (to > from) s.rms = std::sqrt(sum / double(to - from));
    if (sounding > 0) s.frequency = crossings / 2.0 / (double(sounding) / w.rate);
    out.push_back(s);
    i = j;
  }
  return out;
}

// The stretches, one a line, for a failure's message.
inline std::string describe(const std::vector<Segment>& parts) {
  std::string out;
  for (const auto& s : parts)
    out += "from " + std::to_string(s.start) + " s to " + std::to_string(s.end) + " s, rms " + std::to_string(s.rms) +
           ", " + std::to_string(s.frequency) + " Hz\n";
  return out;
}

}  // namespace sound_wave

// The chat's voice conversion, which runs on the main thread: a 60-second voice message (the
// longest a recording may be) decoded from AMR-NB to WAV, as every fetched clip is, and 60 seconds
// of recorded PCM encoded to AMR-NB, as every sent clip is. A screen waits on each, so their time
// is a pause the user sees.
#include "lib/amr/AmrWaveConvert.h"
#include "platform/foundation/Logger.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kSeconds = 60;

// A spoken-like signal: two tones whose loudness rises and falls four times a second.
std::vector<unsigned char> voicePcm() {
  std::vector<unsigned char> pcm;
  pcm.reserve(kSeconds * 16000);
  for (int i = 0; i < kSeconds * 8000; ++i) {
    double t = i / 8000.0;
    double level = 0.5 + 0.5 * std::sin(2 * M_PI * 4 * t);
    auto s = static_cast<int16_t>(level * (6000 * std::sin(2 * M_PI * 220 * t) + 3000 * std::sin(2 * M_PI * 660 * t)));
    pcm.push_back(static_cast<unsigned char>(s & 0xff));
    pcm.push_back(static_cast<unsigned char>((s >> 8) & 0xff));
  }
  return pcm;
}

void BM_DecodeSixtySecondClipToWave(benchmark::State& state) {
  const auto pcm = voicePcm();
  const std::string clip = pcmDataToAmr(pcm.data(), static_cast<int32_t>(pcm.size()), 1, 16);
  for (auto _ : state) {
    auto wave = amrDataToWave(clip);
    benchmark::DoNotOptimize(wave);
  }
  state.counters["clip_bytes"] = static_cast<double>(clip.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * clip.size()));
}
BENCHMARK(BM_DecodeSixtySecondClipToWave)->Unit(benchmark::kMillisecond);

void BM_EncodeSixtySecondsOfPcm(benchmark::State& state) {
  const auto pcm = voicePcm();
  for (auto _ : state) {
    auto clip = pcmDataToAmr(pcm.data(), static_cast<int32_t>(pcm.size()), 1, 16);
    benchmark::DoNotOptimize(clip);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pcm.size()));
}
BENCHMARK(BM_EncodeSixtySecondsOfPcm)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

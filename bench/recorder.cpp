// The recorder's join: two minutes of camera pictures in twelve segments, each with its own sound
// file, joined into one portrait MPEG-4 at the medium settings (480 × 360, 30 pictures a second,
// AAC). Printed as how many times faster than real time the join runs.
#include "platform/media/VideoCodec.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" media::VideoCodec* tvapp_media_video_codec();

namespace {

constexpr int kSegments = 12;
constexpr double kSegmentSeconds = 10;
constexpr int kSampleRate = 44100;

void putLittle(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A segment's sound file as the recorder writes it: a tone, 16-bit mono PCM at 44,100 Hz.
void writeWave(const std::string& path, double seconds) {
  const auto samples = static_cast<uint32_t>(seconds * kSampleRate);
  std::string out = "RIFF";
  putLittle(out, 36 + samples * 2, 4);
  out += "WAVEfmt ";
  putLittle(out, 16, 4);
  putLittle(out, 1, 2);
  putLittle(out, 1, 2);
  putLittle(out, kSampleRate, 4);
  putLittle(out, kSampleRate * 2, 4);
  putLittle(out, 2, 2);
  putLittle(out, 16, 2);
  out += "data";
  putLittle(out, samples * 2, 4);
  for (uint32_t i = 0; i < samples; ++i)
    putLittle(out, static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440.0 * i / kSampleRate))), 2);
  std::ofstream(path, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
}

void BM_JoinTwoMinutesInTwelveSegments(benchmark::State& state) {
  media::VideoCodec* codec = tvapp_media_video_codec();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bench_recorder";
  std::filesystem::create_directories(folder);
  media::JoinRequest request;
  for (int i = 0; i < kSegments; ++i) {
    media::PatternMovie movie;
    movie.path = (folder / ("tmp_" + std::to_string(i) + ".mp4")).string();
    movie.firstFrame = static_cast<int64_t>(i * kSegmentSeconds * 30);
    movie.frameCount = static_cast<int64_t>(kSegmentSeconds * 30);
    movie.rotation = 90;  // held upright, as most recordings are
    if (auto error = codec->writePatternMovie(movie); !error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    const std::string wave = (folder / ("tmp_" + std::to_string(i) + ".wav")).string();
    writeWave(wave, kSegmentSeconds);
    request.video.push_back({movie.path, 0, kSegmentSeconds, i * kSegmentSeconds});
    request.audio.push_back({wave, 0, kSegmentSeconds, i * kSegmentSeconds});
  }
  request.duration = kSegments * kSegmentSeconds;
  request.rotation = 90;
  request.renderWidth = 480;
  request.renderHeight = 360;
  request.outputPath = (folder / "joined.mp4").string();
  double seconds = 0;
  for (auto _ : state) {
    std::filesystem::remove(request.outputPath);
    const auto start = std::chrono::steady_clock::now();
    if (auto error = codec->join(request); !error.empty()) {
      state.SkipWithError(error.c_str());
      break;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (seconds > 0)
    state.counters["times_real_time"] = request.duration * static_cast<double>(state.iterations()) / seconds;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_JoinTwoMinutesInTwelveSegments)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

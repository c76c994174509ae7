// The real media back end's costs: a video frame decoded and converted to RGBA through the player
// (the work the player's thread does for each picture of the 320×240 sample) against the bare FFmpeg
// loop doing the same per frame (after the same seek over loopback, and from memory), and the time
// from making a player to its item being ready, over loopback from the station (MP4 and a live
// playlist).
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/Player.h"
#include "station/Station.h"

#include "Ratios.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

station::Station& sharedStation() {
  static station::Station* s = [] {
    auto* st = new station::Station();
    if (!st->start(0)) std::fprintf(stderr, "bench_media: the station did not start\n");
    return st;
  }();
  return *s;
}

std::string mediaUrl(const std::string& name) { return sharedStation().hostUrl("mob") + "media/" + name; }

// The reference: the bare loop, every packet of the sample read into memory first, then decoded and
// each picture converted to RGBA. The time is per frame.
void BM_DecodeAndConvertFrames(benchmark::State& state) {
  AVFormatContext* fmt = nullptr;
  if (avformat_open_input(&fmt, mediaUrl("pattern.mp4").c_str(), nullptr, nullptr) < 0 ||
      avformat_find_stream_info(fmt, nullptr) < 0) {
    state.SkipWithError("cannot open the sample");
    return;
  }
  const AVCodec* codec = nullptr;
  int index = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  std::vector<AVPacket*> packets;
  AVPacket* pkt = av_packet_alloc();
  while (av_read_frame(fmt, pkt) >= 0) {
    if (pkt->stream_index == index) packets.push_back(av_packet_clone(pkt));
    av_packet_unref(pkt);
  }
  av_packet_free(&pkt);
  AVFrame* frame = av_frame_alloc();
  SwsContext* sws = nullptr;
  std::vector<uint8_t> rgba;
  int64_t frames = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int64_t before = frames;
    AVCodecContext* dec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(dec, fmt->streams[index]->codecpar);
    avcodec_open2(dec, codec, nullptr);
    auto drain = [&] {
      while (avcodec_receive_frame(dec, frame) >= 0) {
        sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                   frame->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        rgba.resize(size_t(frame->width) * frame->height * 4);
        uint8_t* dst[4] = {rgba.data()};
        int stride[4] = {frame->width * 4};
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
        benchmark::DoNotOptimize(rgba.data());
        ++frames;
        av_frame_unref(frame);
      }
    };
    for (AVPacket* p : packets) {
      avcodec_send_packet(dec, p);
      drain();
    }
    avcodec_send_packet(dec, nullptr);
    drain();
    avcodec_free_context(&dec);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds / double(std::max<int64_t>(1, frames - before)));
  }
  state.SetItemsProcessed(frames);
  state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  for (AVPacket* p : packets) av_packet_free(&p);
  av_frame_free(&frame);
  sws_freeContext(sws);
  avformat_close_input(&fmt);
}
// Fixed counts here and below: the time is per picture, so a minimum time would decode every
// picture of the sample (or of its last group) thousands of times over.
BENCHMARK(BM_DecodeAndConvertFrames)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

// The reference for the player's work below, done bare: the sample open over loopback and its
// decoders made once (as the player's are before the seek), then per run the same seek to the end,
// the last group read over loopback, its pictures decoded and the one landed on converted to RGBA
// (no one sees the others), and its sound decoded from 0.2 s before the target on (what the
// decoder needs to sound right after the seek). The time is per picture decoded.
void BM_DecodeLastGroupBare(benchmark::State& state) {
  AVFormatContext* fmt = nullptr;
  if (avformat_open_input(&fmt, mediaUrl("pattern.mp4").c_str(), nullptr, nullptr) < 0 ||
      avformat_find_stream_info(fmt, nullptr) < 0)
    return state.SkipWithError("cannot open the sample");
  const AVCodec* videoCodec = nullptr;
  const AVCodec* audioCodec = nullptr;
  const int videoIndex = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &videoCodec, 0);
  const int audioIndex = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &audioCodec, 0);
  auto openDecoder = [&](const AVCodec* codec, int index) -> AVCodecContext* {
    if (index < 0) return nullptr;
    AVCodecContext* dec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(dec, fmt->streams[index]->codecpar);
    if (avcodec_open2(dec, codec, nullptr) < 0) avcodec_free_context(&dec);
    return dec;
  };
  AVCodecContext* video = openDecoder(videoCodec, videoIndex);
  AVCodecContext* audio = openDecoder(audioCodec, audioIndex);
  if (!video) return state.SkipWithError("no video decoder");
  const int64_t end = fmt->duration + (fmt->start_time != AV_NOPTS_VALUE ? fmt->start_time : 0);
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  AVFrame* landed = av_frame_alloc();
  SwsContext* sws = nullptr;
  std::vector<uint8_t> rgba;
  int64_t frames = 0;
  auto drain = [&](AVCodecContext* dec) {
    while (avcodec_receive_frame(dec, frame) >= 0) {
      if (dec == video) {
        av_frame_unref(landed);
        av_frame_move_ref(landed, frame);
        ++frames;
      }
      av_frame_unref(frame);
    }
  };
  auto convertLanded = [&] {
    if (!landed->data[0]) return;
    sws = sws_getCachedContext(sws, landed->width, landed->height, AVPixelFormat(landed->format), landed->width,
                               landed->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    rgba.resize(size_t(landed->width) * size_t(landed->height) * 4);
    uint8_t* dst[4] = {rgba.data()};
    int stride[4] = {landed->width * 4};
    sws_scale(sws, landed->data, landed->linesize, 0, landed->height, dst, stride);
    benchmark::DoNotOptimize(rgba.data());
    av_frame_unref(landed);
  };
  // Sound ending before this (in the sound stream's time) is not decoded.
  const int64_t soundFrom =
      audioIndex < 0 ? 0 : av_rescale_q(end - AV_TIME_BASE / 5, AV_TIME_BASE_Q, fmt->streams[audioIndex]->time_base);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int64_t before = frames;
    if (avformat_seek_file(fmt, -1, INT64_MIN, end, end, 0) < 0) return state.SkipWithError("the seek failed");
    avcodec_flush_buffers(video);
    if (audio) avcodec_flush_buffers(audio);
    while (av_read_frame(fmt, pkt) >= 0) {
      AVCodecContext* dec = pkt->stream_index == videoIndex ? video : pkt->stream_index == audioIndex ? audio : nullptr;
      if (dec == audio && pkt->pts != AV_NOPTS_VALUE && pkt->pts + pkt->duration < soundFrom) dec = nullptr;
      if (dec) {
        avcodec_send_packet(dec, pkt);
        drain(dec);
      }
      av_packet_unref(pkt);
    }
    for (AVCodecContext* dec : {video, audio}) {
      if (!dec) continue;
      avcodec_send_packet(dec, nullptr);
      drain(dec);
    }
    convertLanded();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds / double(std::max<int64_t>(1, frames - before)));
  }
  state.counters["frames"] = double(frames) / double(std::max<int64_t>(1, state.iterations()));
  av_packet_free(&pkt);
  av_frame_free(&frame);
  av_frame_free(&landed);
  sws_freeContext(sws);
  avcodec_free_context(&video);
  avcodec_free_context(&audio);
  avformat_close_input(&fmt);
}
BENCHMARK(BM_DecodeLastGroupBare)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(10);

// The pictures the player decodes after a seek to the end of the sample: those from the last key
// frame on (the player catches up to a seek's target without waiting for the clock).
int64_t framesOfTheLastGroup() {
  AVFormatContext* fmt = nullptr;
  if (avformat_open_input(&fmt, mediaUrl("pattern.mp4").c_str(), nullptr, nullptr) < 0 ||
      avformat_find_stream_info(fmt, nullptr) < 0)
    return 0;
  int index = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  int64_t count = 0;
  AVPacket* pkt = av_packet_alloc();
  while (av_read_frame(fmt, pkt) >= 0) {
    if (pkt->stream_index == index) count = (pkt->flags & AV_PKT_FLAG_KEY) ? 1 : count + 1;
    av_packet_unref(pkt);
  }
  av_packet_free(&pkt);
  avformat_close_input(&fmt);
  return count;
}

// Ours: the same work through the project's media source. A paused player on the sample seeks to its
// end; its source reads from the last key frame on over loopback, decodes every picture, converts the
// one it lands on to RGBA and hands it to the main loop, then reports the end. The time from the seek to the end
// reaching the main loop, per frame decoded.
void BM_DecodeAndConvertFramesThroughPlayer(benchmark::State& state) {
  foundation::RunLoop loop;
  media::setBackend(media::BackendKind::FFmpeg);
  const int64_t frames = framesOfTheLastGroup();
  if (frames <= 0) return state.SkipWithError("cannot read the sample");
  bool ended = false;
  auto token = foundation::NotificationCenter::defaultCenter().addObserver(
      media::kPlayerItemDidPlayToEndTimeNotification, [&](const foundation::Notification&) { ended = true; });
  for (auto _ : state) {
    auto player = media::Player::playerWithURL(mediaUrl("pattern.mp4"));
    auto item = player->currentItem();
    loop.runUntil([&] { return item->status() != media::PlayerItemStatus::Unknown; }, 20);
    if (item->status() != media::PlayerItemStatus::ReadyToPlay) {
      state.SkipWithError("the item did not become ready");
      break;
    }
    ended = false;
    const auto start = std::chrono::steady_clock::now();
    player->seekToTime(item->duration());
    loop.runUntil([&] { return ended; }, 20);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ended) {
      state.SkipWithError("the item did not reach its end");
      break;
    }
    state.SetIterationTime(seconds / double(frames));
    player.reset();
    loop.drain();
  }
  foundation::NotificationCenter::defaultCenter().removeObserver(token);
  state.counters["frames"] = double(frames);
}
// A fixed count: each run also opens the item first (outside the time).
BENCHMARK(BM_DecodeAndConvertFramesThroughPlayer)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(10);

void openToReady(benchmark::State& state, const std::string& name) {
  foundation::RunLoop loop;
  media::setBackend(media::BackendKind::FFmpeg);
  std::string url = mediaUrl(name);
  for (auto _ : state) {
    auto player = media::Player::playerWithURL(url);
    auto item = player->currentItem();
    loop.runUntil([&] { return item->status() != media::PlayerItemStatus::Unknown; }, 20);
    if (item->status() != media::PlayerItemStatus::ReadyToPlay) {
      state.SkipWithError("the item did not become ready");
      break;
    }
    state.PauseTiming();
    player.reset();
    loop.drain();
    state.ResumeTiming();
  }
}
void BM_OpenToReadyMp4(benchmark::State& state) { openToReady(state, "pattern.mp4"); }
void BM_OpenToReadyLive(benchmark::State& state) { openToReady(state, "live/video.m3u8"); }
BENCHMARK(BM_OpenToReadyMp4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_OpenToReadyLive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

const bool kPairs = [] {
  // The same work on both sides: a seek to the last group, read over loopback, pictures and the
  // sound near the target decoded, the picture landed on converted.
  //
  // Each side settles, for a whole process, into a fast mode (45-55 us a frame) or a slow one (65-75):
  // a median of repetitions inside one process read 0.80 to 2.00 over 30 processes. The pair is
  // timed in rounds, one process a side, the order alternating, each side the median of its seeks.
  const auto seeks = [](benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(30);
  };
  bench::inRounds("a video frame decoded to RGBA after a seek, through the player / bare FFmpeg loop",
                  {"BM_DecodeAndConvertFramesThroughPlayer", &BM_DecodeAndConvertFramesThroughPlayer, seeks},
                  {"BM_DecodeLastGroupBare", &BM_DecodeLastGroupBare, seeks}, 1.5, bench::Clock::Wall);
  // The decoder's floor: pictures only, every packet already in memory.
  bench::compare("a video frame decoded to RGBA, through the player / bare loop from memory, pictures only",
                 "BM_DecodeAndConvertFramesThroughPlayer/iterations:10/manual_time",
                 "BM_DecodeAndConvertFrames/iterations:5/manual_time");
  return true;
}();

int main(int argc, char** argv) { return bench::runMain(argc, argv); }

// The real media back end's costs: video frames decoded and converted to RGBA per second (the
// work the player's thread does for each picture of the 320×240 sample), and the time from making
// a player to its item being ready, over loopback from the station (MP4 and a live playlist).
#include "platform/foundation/RunLoop.h"
#include "platform/media/Player.h"
#include "station/Station.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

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
  }
  state.SetItemsProcessed(frames);
  state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  for (AVPacket* p : packets) av_packet_free(&p);
  av_frame_free(&frame);
  sws_freeContext(sws);
  avformat_close_input(&fmt);
}
BENCHMARK(BM_DecodeAndConvertFrames)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_OpenToReadyMp4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenToReadyLive)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

// Short sound files (the system sounds) decoded whole for the audio output.
#include "platform/media/AudioOutput.h"
#include "platform/media/ffmpeg/StereoResampler.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <string>
#include <vector>

namespace media {

namespace {

// Longer files are cut: a system sound is a short cue.
constexpr double kMostSeconds = 30.0;

// Appends interleaved floats to `samples` and returns an empty string, or the reason it failed.
// Once the file is open, failures set `problem` instead of returning, so that every path reaches
// the releases at the end.
std::string decodeWhole(const std::string& path, std::vector<float>& samples) {
  AVFormatContext* fmt = nullptr;
  if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) return "cannot open " + path;
  std::string problem;
  const AVCodec* codec = nullptr;
  AVCodecContext* ctx = nullptr;
  SwrContext* swr = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  int index = -1;
  // Counted in floats, not sample frames: at 48000 Hz and two channels, 30 seconds would make
  // 2,880,000.
  const size_t most = size_t(kMostSeconds * kAudioSampleRate) * kAudioChannels;
  // A null frame asks the resampler for what it still holds back. The room is an upper bound, so
  // only the `got` samples per channel really written are kept.
  auto convert = [&](AVFrame* f) {
    const int room = swr_get_out_samples(swr, f ? f->nb_samples : 0);
    if (room <= 0) return;
    std::vector<float> out(size_t(room) * kAudioChannels);
    uint8_t* to[1] = {reinterpret_cast<uint8_t*>(out.data())};
    const int got = f ? swr_convert(swr, to, room, const_cast<const uint8_t**>(f->extended_data), f->nb_samples)
                      : swr_convert(swr, to, room, nullptr, 0);
    if (got > 0) samples.insert(samples.end(), out.begin(), out.begin() + ptrdiff_t(got) * kAudioChannels);
  };
  auto receive = [&] {
    while (avcodec_receive_frame(ctx, frame) == 0) {
      // Made from the first decoded frame, whose layout, format and rate are what the decoder
      // really gives.
      if (!swr && !(swr = makeStereoResampler(*frame))) {
        av_frame_unref(frame);
        return false;
      }
      convert(frame);
      av_frame_unref(frame);
    }
    return true;
  };
  if (avformat_find_stream_info(fmt, nullptr) < 0 ||
      (index = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0)) < 0 || !codec) {
    problem = path + " holds no sound";
  } else if (!(ctx = avcodec_alloc_context3(codec)) ||
             avcodec_parameters_to_context(ctx, fmt->streams[index]->codecpar) < 0 ||
             avcodec_open2(ctx, codec, nullptr) < 0) {
    problem = "cannot decode the sound of " + path;
  } else {
    // The cap is tested between packets, so the last one may overshoot it; the surplus is cut off
    // below.
    while (samples.size() < most && av_read_frame(fmt, packet) >= 0) {
      if (packet->stream_index == index && avcodec_send_packet(ctx, packet) >= 0 && !receive()) {
        problem = "cannot convert the sound of " + path;
        break;
      }
      av_packet_unref(packet);
    }
    // Leaving the loop by `break` skips the unref inside it; on an already blank packet this does
    // nothing.
    av_packet_unref(packet);
    if (problem.empty()) {
      // The null packet makes the decoder give up its delayed frames. They must pass through the
      // resampler before `convert(nullptr)` empties that in turn, or the end of the sound would be
      // lost or out of order.
      avcodec_send_packet(ctx, nullptr);
      receive();
      if (swr) convert(nullptr);
      if (samples.size() > most) samples.resize(most);
      if (samples.empty()) problem = path + " holds no sound";
    }
  }
  // Any of these may still be null after an early failure, which the free functions accept.
  swr_free(&swr);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&ctx);
  avformat_close_input(&fmt);
  return problem;
}

}  // namespace

}  // namespace media

// The library's entry for short sounds, looked up by this name after loading (see FFmpegLibrary.cpp):
// the samples, or the reason there are none.
extern "C" foundation::Result<std::vector<float>> tvapp_media_decode_sound(const char* path) {
  if (!path) return foundation::Error{"no sound file named"};
  std::vector<float> samples;
  if (std::string problem = media::decodeWhole(path, samples); !problem.empty()) return foundation::Error{problem};
  return samples;
}

#pragma once

// The converter from what a decoder gives to what the audio output mixes: stereo floats at the
// output's rate. A mono sound is heard at its full level on both sides (the library's own upmix
// lowers it by 3 dB on each, so a mono stream would sound quieter than it is).
extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

#include "platform/media/AudioOutput.h"

namespace media {

// Null when the frame's format cannot be converted.
inline SwrContext* makeStereoResampler(const AVFrame& frame) {
  SwrContext* swr = nullptr;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  AVChannelLayout in{};
  if (av_channel_layout_copy(&in, &frame.ch_layout) < 0) return nullptr;
  const int made = swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_FLT, kAudioSampleRate, &in,
                                       AVSampleFormat(frame.format), frame.sample_rate, 0, nullptr);
  av_channel_layout_uninit(&in);
  if (made < 0) return nullptr;
  if (frame.ch_layout.nb_channels == 1) {
    const double both[2] = {1.0, 1.0};  // out × in, one input channel
    swr_set_matrix(swr, both, 1);
  }
  if (swr_init(swr) < 0) swr_free(&swr);
  return swr;
}

}  // namespace media

// The microphone's side of the sound library: the default capture device through SDL2, its samples
// converted with libswresample to 16-bit mono at the rate the recorder asked for.
#include "platform/media/SoundCapture.h"
#include "platform/media/sound/SdlAudio.h"

#include <SDL2/SDL.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace media {

namespace {

// Frames per buffer: a little over 20 ms at 48 kHz, so that the time and level shown follow closely.
constexpr Uint16 kCaptureFrames = 1024;
// What is asked of the device; it may answer with its own rate and channels, which are converted.
constexpr int kAskedRate = 48000;

class SdlSoundCapture final : public SoundCaptureDevice {
 public:
  SdlSoundCapture(int rate, SoundCaptureSink sink, void* context) : rate_(rate), sink_(sink), context_(context) {}
  ~SdlSoundCapture() override {
    device_.close();
    swr_free(&swr_);
  }

  foundation::Result<void> open() {
    SDL_AudioSpec want{}, have{};
    want.freq = kAskedRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kCaptureFrames;
    want.callback = &SdlSoundCapture::heard;
    want.userdata = this;
    if (auto opened =
            device_.open(true, want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        !opened)
      return opened;
    channels_ = std::max<int>(1, have.channels);
    AVChannelLayout in, out = AV_CHANNEL_LAYOUT_MONO;
    av_channel_layout_default(&in, channels_);
    const int made =
        swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_S16, rate_, &in, AV_SAMPLE_FMT_S16, have.freq, 0, nullptr);
    av_channel_layout_uninit(&in);
    if (made < 0 || swr_init(swr_) < 0) return foundation::Error{"no sound converter for the microphone"};
    device_.start();
    return {};
  }

  bool isAlive() const override { return device_.id() && SDL_GetAudioDeviceStatus(device_.id()) != SDL_AUDIO_STOPPED; }

 private:
  static void heard(void* self, Uint8* stream, int bytes) {
    auto* capture = static_cast<SdlSoundCapture*>(self);
    const int frames = std::max(0, bytes) / static_cast<int>(sizeof(int16_t)) / capture->channels_;
    if (frames <= 0 || !capture->swr_) return;
    const int room = swr_get_out_samples(capture->swr_, frames);
    if (room <= 0) return;
    capture->converted_.resize(static_cast<size_t>(room));
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(capture->converted_.data())};
    const uint8_t* in[1] = {stream};
    const int got = swr_convert(capture->swr_, out, room, in, frames);
    if (got > 0) capture->sink_(capture->context_, capture->converted_.data(), static_cast<size_t>(got));
  }

  int rate_;
  SoundCaptureSink sink_;
  void* context_;
  SdlAudioDevice device_;
  int channels_ = 1;
  SwrContext* swr_ = nullptr;
  std::vector<int16_t> converted_;  // the device thread's
};

}  // namespace

}  // namespace media

extern "C" foundation::Result<media::SoundCaptureDevice*> tvapp_sound_open_capture(int sampleRate,
                                                                                   media::SoundCaptureSink sink,
                                                                                   void* context) {
  auto capture = std::make_unique<media::SdlSoundCapture>(sampleRate, sink, context);
  auto opened = capture->open();
  // The microphone's opening thread ends once the device is open (see tvapp_sound_open_device).
  SDL_TLSCleanup();
  if (!opened) return opened.failure();
  return capture.release();
}

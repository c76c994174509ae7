// The sound library (libtvapp_sound.so): the system's default sound output through SDL2, which
// speaks to PulseAudio, PipeWire or ALSA, whichever the machine has. Loaded by the audio output
// when the first sound plays (media/AudioOutput.cpp), so a start loads none of it.
#include "platform/media/AudioOutput.h"
#include "platform/media/sound/SdlAudio.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <memory>

namespace media {

namespace {

// Frames per buffer the device asks for: about 21 ms at 48 kHz, short enough that pausing is heard
// at once, long enough not to run dry on a busy machine.
constexpr Uint16 kBufferFrames = 1024;

class SoundDevice final : public AudioDevice {
 public:
  SoundDevice(AudioMixFn mix, void* context) : mix_(mix), context_(context) {}
  // The device's thread ends before what its callback reads.
  ~SoundDevice() override { device_.close(); }
  foundation::Result<void> open() {
    SDL_AudioSpec want{}, have{};
    want.freq = kAudioSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kAudioChannels;
    want.samples = kBufferFrames;
    want.callback = &SoundDevice::fill;
    want.userdata = this;
    // SDL converts to whatever the device takes.
    if (auto opened = device_.open(false, want, &have, 0); !opened) return opened;
    // A buffer being filled is heard after the one playing now.
    ahead_ = 2.0 * have.samples / std::max(1, have.freq);
    device_.start();
    return {};
  }

 private:
  static void fill(void* self, Uint8* stream, int bytes) {
    auto* device = static_cast<SoundDevice*>(self);
    const size_t frames = size_t(std::max(0, bytes)) / (sizeof(float) * kAudioChannels);
    device->mix_(device->context_, reinterpret_cast<float*>(stream), frames, device->ahead_);
  }

  AudioMixFn mix_;
  void* context_;
  SdlAudioDevice device_;
  double ahead_ = 0;
};

}  // namespace

}  // namespace media

extern "C" foundation::Result<media::AudioDevice*> tvapp_sound_open_device(media::AudioMixFn mix, void* context) {
  auto device = std::make_unique<media::SoundDevice>(mix, context);
  auto opened = device->open();
  // SDL keeps what it sets per thread (its error texts) and frees it only for the threads it starts
  // itself; this one is the audio output's, and ends once the device is open.
  SDL_TLSCleanup();
  if (!opened) return opened.failure();
  return device.release();
}

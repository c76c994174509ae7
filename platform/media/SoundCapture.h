#pragma once

#include "platform/foundation/Result.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The desktop's default sound capture device, through the sound library (SDL2: PulseAudio, PipeWire
// or ALSA), which is loaded when the microphone is first used. What it hears reaches a sink as
// 16-bit mono samples at the rate asked for (converted with libswresample from whatever the device
// gives), on the device's own thread.
namespace media {

using SoundCaptureSink = void (*)(void* context, const int16_t* samples, size_t count);

class SoundCaptureDevice {
 public:
  // Stops the device: once it has ended, the sink is called no more.
  virtual ~SoundCaptureDevice() = default;
  // False once the device has gone away (unplugged, its server ended).
  virtual bool isAlive() const = 0;
};

// Opens the default capture device and starts it (blocks: a worker thread's call). Fails with the
// reason when there is none, it cannot be opened, or the sound library cannot be loaded.
foundation::Result<std::unique_ptr<SoundCaptureDevice>> openSoundCapture(int sampleRate, SoundCaptureSink sink,
                                                                         void* context);

}  // namespace media

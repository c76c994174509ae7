#pragma once

#include "platform/foundation/Result.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <mutex>

namespace media {

// SDL's audio subsystem is started, stopped and its devices opened and closed under this lock: the
// output and the microphone open theirs on threads of their own, and SDL's start and stop are not
// safe from two threads at once.
inline std::mutex& sdlAudioMutex() {
  static std::mutex mutex;
  return mutex;
}

// ALSA writes its reasons to standard error itself (eight lines on a machine without a sound card);
// the one log line of the audio output or the microphone says it instead.
inline void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

inline void silenceAlsa() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL))
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"))) set(&quietAlsa);
}

// One device of SDL's, the output or the microphone: SDL's audio is started for it and stopped when
// it closes, each under the lock. It opens paused, so that its owner sets up what the device's
// callback reads before the first call.
class SdlAudioDevice {
 public:
  SdlAudioDevice() = default;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;
  ~SdlAudioDevice() { close(); }

  // The default device of its kind; `have` is what the device answered.
  foundation::Result<void> open(bool capture, const SDL_AudioSpec& want, SDL_AudioSpec* have, int allowedChanges) {
    silenceAlsa();
    std::lock_guard lock(sdlAudioMutex());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return foundation::Error{SDL_GetError()};
    started_ = true;
    id_ = SDL_OpenAudioDevice(nullptr, capture ? 1 : 0, &want, have, allowedChanges);
    if (!id_) return foundation::Error{SDL_GetError()};
    return {};
  }

  void start() { SDL_PauseAudioDevice(id_, 0); }

  // Closing waits for the device's thread: no call of its callback comes after it.
  void close() {
    std::lock_guard lock(sdlAudioMutex());
    if (id_) SDL_CloseAudioDevice(id_);
    if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    id_ = 0;
    started_ = false;
  }

  SDL_AudioDeviceID id() const { return id_; }

 private:
  SDL_AudioDeviceID id_ = 0;
  bool started_ = false;
};

}  // namespace media

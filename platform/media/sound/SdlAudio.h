#pragma once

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

}  // namespace media

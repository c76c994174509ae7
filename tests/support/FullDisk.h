#pragma once

#include <sys/resource.h>

#include <csignal>

namespace testing_support {

// A full disk for the whole process while it lives: no file takes another byte (a write fails as
// on a disk without space, with EFBIG), so every write of the program's own files fails the way it
// does on a full disk, without a small file system to mount. Files already there stay readable.
class ScopedFullDisk {
 public:
  ScopedFullDisk() {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
    rlimit none = previous_;
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &none);
  }
  ~ScopedFullDisk() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  ScopedFullDisk(const ScopedFullDisk&) = delete;
  ScopedFullDisk& operator=(const ScopedFullDisk&) = delete;

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = SIG_DFL;
};

}  // namespace testing_support

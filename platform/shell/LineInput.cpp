#include "platform/shell/LineInput.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <ext/stdio_filebuf.h>
#include <ext/stdio_sync_filebuf.h>

#include <cerrno>

namespace shell {

namespace {

// Without a wake-up pipe (no descriptor left) a waiting reader looks at the run this often.
constexpr int kLookWithoutPipeMs = 100;

}  // namespace

LineInput::LineInput(std::istream& in) : in_(in), buffer_(in.rdbuf()) {
  if (auto* synced = dynamic_cast<__gnu_cxx::stdio_sync_filebuf<char>*>(buffer_)) {
    file_ = synced->file();
    fd_ = ::fileno(file_);
  } else if (auto* overFd = dynamic_cast<__gnu_cxx::stdio_filebuf<char>*>(buffer_)) {
    fd_ = overFd->fd();
  }
  if (fd_ >= 0 && ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
}

LineInput::~LineInput() {
  for (int fd : wake_)
    if (fd >= 0) ::close(fd);
}

void LineInput::wake() {
  if (wake_[1] < 0) return;
  const char byte = 1;
  // A full pipe already wakes the reader.
  (void)!::write(wake_[1], &byte, 1);
}

bool LineInput::buffered() const {
  if (fd_ < 0) return true;
  // Standard input through stdio: what C's buffer holds (glibc's FILE lays its read pointers open).
  if (file_) return file_->_IO_read_ptr < file_->_IO_read_end;
  return buffer_->in_avail() > 0;
}

bool LineInput::waitForInput(std::mutex& mutex, const bool& ended) {
  for (;;) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    const bool hasPipe = wake_[0] >= 0;
    const int n = ::poll(fds, hasPipe ? 2 : 1, hasPipe ? -1 : kLookWithoutPipeMs);
    if (hasPipe && fds[1].revents != 0) return false;
    // Readable, ended or failed: the read that follows does not wait.
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return true;
    std::lock_guard lock(mutex);
    if (ended) return false;
  }
}

std::optional<std::string> LineInput::readLine(std::mutex& mutex, const bool& ended) {
  std::string line;
  bool tookAny = false;
  for (;;) {
    if (!buffered() && !waitForInput(mutex, ended)) return std::nullopt;
    // Taken under the lock the run's end sets `ended` under: a line is never taken after the end.
    std::lock_guard lock(mutex);
    if (ended) return std::nullopt;
    // The first character may ask the descriptor once (it has something); the rest are those that
    // read brought, and a line not yet ended waits again.
    do {
      const int c = buffer_->sbumpc();
      if (c == std::char_traits<char>::eof()) {
        in_.setstate(std::ios::eofbit);
        if (!tookAny) return std::nullopt;
        return line;
      }
      tookAny = true;
      if (c == '\n') return line;
      line += char(c);
    } while (buffered());
  }
}

}  // namespace shell

#pragma once

// The shell's input as its reader thread reads it: a line at a time, waiting for the next one beside
// a wake-up pipe, so that the end of a run reaches a reader that waits for a person's next line and
// the thread ends with the run. Whatever the reader has not taken stays in the stream, its
// buffer included, for whoever reads the input next: nothing typed is lost or read twice.
//
// The reader waits on the descriptor behind the stream: standard input (std::cin, read through C's
// stdio) or a stream over a descriptor (__gnu_cxx::stdio_filebuf). Any other stream is read as text
// in memory or a file on disk, which never keeps a reader waiting.
#include <istream>
#include <mutex>
#include <optional>
#include <string>

#include <cstdio>

namespace shell {

class LineInput {
 public:
  explicit LineInput(std::istream& in);
  ~LineInput();
  LineInput(const LineInput&) = delete;
  LineInput& operator=(const LineInput&) = delete;

  // The next line, without its end; none at the end of the input, or once `ended` is true (read
  // under `mutex`, which is held while characters are taken, never while waiting) or wake() was
  // called. A line taken is taken whole, or only its start when the run ends before its end comes.
  std::optional<std::string> readLine(std::mutex& mutex, const bool& ended);
  // From another thread: a reader waiting for input stops waiting (set `ended` first).
  void wake();

 private:
  // Whether a character can be taken without asking the descriptor.
  bool buffered() const;
  // Waits until the descriptor has something (or has ended); false once woken.
  bool waitForInput(std::mutex& mutex, const bool& ended);

  std::istream& in_;
  std::streambuf* buffer_;
  FILE* file_ = nullptr;  // standard input read through C's stdio, whose buffer is not the stream's
  int fd_ = -1;           // none: the stream never waits
  int wake_[2] = {-1, -1};
};

}  // namespace shell

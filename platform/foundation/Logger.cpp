#include "platform/foundation/Logger.h"

#include "platform/foundation/SystemErrorText.h"

// spdlog and fmt are compiled into this file rather than taken from their shared libraries: this is
// the only file that uses them, and loading the two at every start cost the loader some 1,200 symbol
// lookups, a tenth of the start of `tvapp --help`. The build names the shared libraries for every
// target that links the platform; with nothing left to take from them, the linker leaves them out.
#undef SPDLOG_COMPILED_LIB
#undef SPDLOG_SHARED_LIB
#define SPDLOG_HEADER_ONLY
#define FMT_HEADER_ONLY
#include <spdlog/async.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/daily_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <spdlog/sinks/dist_sink.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

namespace foundation::log {

namespace {

// What the log does apart from its sinks, kept apart from them so that a program that only prints
// (`tvapp --help`) never makes the sinks and their writer thread. Read from any thread that logs.
struct LogSwitches {
  std::mutex captureMutex;
  CaptureFn capture;  // under captureMutex
  std::atomic<bool> consoleShown{true};
  // While the console is shown, whether it shows the error lines alone.
  std::atomic<bool> consoleErrorsOnly{false};
  // Said once on standard error when the log cannot be written (a full or read-only disk); after it
  // the log keeps quiet rather than filling the terminal with the library's own error lines.
  std::atomic<bool> writeProblemSaid{false};
  std::atomic<bool> standardErrorOnly{false};
};

LogSwitches& switches() {
  static LogSwitches* s = new LogSwitches();  // lives for the process: other statics log at exit
  return *s;
}

void deliverToCapture(const std::string& level, const std::string& line) {
  CaptureFn capture;
  {
    LogSwitches& s = switches();
    std::lock_guard lock(s.captureMutex);
    capture = s.capture;
  }
  if (capture) capture(level, line);
}

// Hands each formatted line to the test capture.
class CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    deliverToCapture(
        std::string(spdlog::level::to_string_view(msg.level).data(), spdlog::level::to_string_view(msg.level).size()),
        std::string(msg.payload.data(), msg.payload.size()));
  }
  void flush_() override {}
};

constexpr const char* kAsyncName = "tvapp-async";

// Tells flush() when the writer thread has written and flushed the queued lines logged before it,
// so that a flush waits exactly that long instead of polling the queue. It sits last among the
// sinks: the sinks flush in order, so when its flush runs every sink before it has flushed too.
class WrittenMark final : public spdlog::sinks::sink {
 public:
  void log(const spdlog::details::log_msg& msg) override {
    if (msg.logger_name == kAsyncName) ++written_;
  }
  void flush() override {
    {
      std::lock_guard lock(mutex_);
      flushed_ = written_;
    }
    changed_.notify_all();
  }
  void set_pattern(const std::string&) override {}
  void set_formatter(std::unique_ptr<spdlog::formatter>) override {}

  // Waits until the first `count` queued lines are written and flushed (bounded: a writer that
  // cannot write, say to a full disk, never holds the program's exit).
  void waitFlushed(uint64_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(2), [&] { return flushed_ >= count; });
  }

 private:
  std::atomic<uint64_t> written_{0};  // only the writer thread adds; flush() reads it under mutex_
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t flushed_ = 0;
};

// Slots of the asynchronous queue. Each slot is made and written at start (about 400 bytes), so
// every page of the queue is a page fault of every start: 256 slots were 25 of them, a tenth of a
// start's faults outside the loader. The application logs a few lines per request or screen, in
// bursts of tens at most, and the writer drains a line as fast as the console takes it; a full
// queue makes the logging thread wait for a slot (no line is dropped).
constexpr size_t kQueueSlots = 64;

// Standard error while the console is shown: stdio's stream as it is at each line, which
// keepTerminalApart() may have moved off descriptor 2.
class ConsoleSink final : public spdlog::sinks::base_sink<std::mutex> {
 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    if (!switches().consoleShown.load()) return;
    if (msg.level < spdlog::level::err && switches().consoleErrorsOnly.load()) return;
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
  void flush_() override { std::fflush(stderr); }
};

// The cause of a write problem in the person's words. The logging library says it in the system's
// English ("Failed flush to file …: No space left on device"), with no error number to hand: the
// number is the one whose system text the library's words carry.
std::string writeProblemCause(const std::string& libraryWords) {
  for (int number :
       {ENOSPC, EDQUOT, EROFS, EACCES, EPERM, ENOTDIR, ENOENT, EISDIR, EMFILE, ENFILE, EFBIG, ENAMETOOLONG, EIO}) {
    const std::string systemWords = std::generic_category().message(number);
    if (!systemWords.empty() && libraryWords.find(systemWords) != std::string::npos) return systemErrorText(number);
  }
  return systemErrorText(0);
}

void sayWriteProblemOnce(const std::string& why) {
  if (switches().writeProblemSaid.exchange(true)) return;
  std::fprintf(stderr, "tvapp: 日志无法写入（%s），此后不再记录日志；程序照常运行\n", writeProblemCause(why).c_str());
  std::fflush(stderr);
}

// The rolling file, whose failures (no space, an I/O error) are said once and then kept quiet. The
// lines that meet a failure are dropped; once the disk takes them again the file goes on.
class GuardedFileSink final : public spdlog::sinks::sink {
 public:
  explicit GuardedFileSink(std::shared_ptr<spdlog::sinks::daily_file_sink_mt> file) : file_(std::move(file)) {}
  void log(const spdlog::details::log_msg& msg) override {
    try {
      file_->log(msg);
    } catch (const std::exception& e) {
      sayWriteProblemOnce(e.what());
    }
  }
  void flush() override {
    try {
      file_->flush();
    } catch (const std::exception& e) {
      sayWriteProblemOnce(e.what());
    }
  }
  void set_pattern(const std::string& pattern) override { file_->set_pattern(pattern); }
  void set_formatter(std::unique_ptr<spdlog::formatter> formatter) override {
    file_->set_formatter(std::move(formatter));
  }

 private:
  std::shared_ptr<spdlog::sinks::daily_file_sink_mt> file_;
};

struct Loggers {
  std::shared_ptr<spdlog::sinks::dist_sink_mt> sinks = std::make_shared<spdlog::sinks::dist_sink_mt>();
  std::shared_ptr<spdlog::sinks::daily_file_sink_mt> file;
  std::shared_ptr<spdlog::logger> sync;
  std::shared_ptr<spdlog::async_logger> async;
  std::atomic<bool> hasFile{false};
  std::shared_ptr<WrittenMark> mark = std::make_shared<WrittenMark>();
  std::atomic<uint64_t> queued{0};  // lines handed to the asynchronous logger
  std::string fileProblem;          // why the rolling file could not be opened

  Loggers() {
    auto console = std::make_shared<ConsoleSink>();
    console->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
    sinks->add_sink(console);
    sinks->add_sink(std::make_shared<CaptureSink>());
    sinks->add_sink(mark);
    sync = std::make_shared<spdlog::logger>("tvapp", sinks);
    sync->set_level(spdlog::level::info);
    pool = std::make_shared<spdlog::details::thread_pool>(kQueueSlots, 1);
    async = std::make_shared<spdlog::async_logger>(kAsyncName, sinks, pool, spdlog::async_overflow_policy::block);
    async->set_level(spdlog::level::info);
    // Any other failure of a sink is said once too, not once a second on the terminal.
    sync->set_error_handler([](const std::string& why) { sayWriteProblemOnce(why); });
    async->set_error_handler([](const std::string& why) { sayWriteProblemOnce(why); });
  }
  std::shared_ptr<spdlog::details::thread_pool> pool;
};

Loggers& loggers() {
  static Loggers* l = new Loggers();  // lives for the process: other statics log at exit
  return *l;
}

}  // namespace

namespace {
void queueLine(const std::string& line) {
  auto& l = loggers();
  ++l.queued;
  l.async->info(line);
}
}  // namespace

void info(const std::string& line) { queueLine(line); }

void error(const std::string& line) {
  auto& l = loggers();
  l.sync->error(line);
  l.sync->flush();
}

void console(const std::string& line) {
  auto& l = loggers();
  if (switches().consoleShown.load() && !switches().consoleErrorsOnly.load())
    std::fprintf(stderr, "%s\n", line.c_str());
  else if (l.hasFile)
    queueLine(line);  // the plain prints go where the log goes
  deliverToCapture("console", line);
}

void addRollingFile(const std::string& folder) {
  if (switches().standardErrorOnly) return;
  auto& l = loggers();
  if (l.hasFile.exchange(true)) return;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  try {
    // A new file each day, three kept.
    auto file = std::make_shared<spdlog::sinks::daily_file_sink_mt>(folder + "/tvapp.log", 0, 0, false, 3);
    file->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
    // The file goes before the written mark, so a flush() waits for the file as well.
    l.sinks->remove_sink(l.mark);
    l.sinks->add_sink(std::make_shared<GuardedFileSink>(file));
    l.sinks->add_sink(l.mark);
    l.file = file;
    // Each line reaches the file as it is written (on the writer thread), so a person can follow
    // the file while the program runs.
    l.async->flush_on(spdlog::level::info);
  } catch (const spdlog::spdlog_ex& e) {
    l.hasFile = false;
    // Said by whoever asked for the file (sayCannotWrite), once, not as a log line on the terminal.
    l.fileProblem = e.what();
  }
}

void keepToStandardError() { switches().standardErrorOnly = true; }

bool hasRollingFile() { return loggers().hasFile; }

std::string rollingFileProblem() { return loggers().hasFile ? std::string() : loggers().fileProblem; }

void sayCannotWrite(const std::string& why) { sayWriteProblemOnce(why); }

std::string rollingFilePath() {
  auto& l = loggers();
  return l.hasFile && l.file ? l.file->filename() : std::string();
}

void setConsoleShown(bool shown) { switches().consoleShown = shown; }

void showOnlyErrorsOnConsole() { switches().consoleErrorsOnly = true; }

void flush() {
  auto& l = loggers();
  // The async logger's flush is queued behind the lines already logged; wait until it has run.
  const uint64_t queued = l.queued.load();
  l.async->flush();
  l.mark->waitFlushed(queued);
  l.sync->flush();
}

void setCapture(CaptureFn capture) {
  LogSwitches& s = switches();
  std::lock_guard lock(s.captureMutex);
  s.capture = std::move(capture);
}

namespace {
// The program's own standard error once keepTerminalApart() has moved it; -1 before.
std::atomic<int> g_terminal{-1};
}  // namespace

bool keepTerminalApart() {
  if (g_terminal.load() >= 0) return true;
  const int terminal = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (terminal < 0) return false;
  FILE* stream = ::fdopen(terminal, "w");
  if (!stream) {
    ::close(terminal);
    return false;
  }
  std::setvbuf(stream, nullptr, _IONBF, 0);  // as unbuffered as the stream it stands for
  std::fflush(stderr);
  // glibc's stderr is a variable the program may set; what writes to it from now on (the log's
  // console, the program's messages) writes to the terminal's own descriptor.
  stderr = stream;
  // The address sanitizer's reports go there too (its runtime, loaded as a library in a sanitized
  // build, keeps a descriptor of its own). The undefined-behaviour runtime is left as it is: told
  // the same beside the address one, its reports were lost; they stay on descriptor 2.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* fd) {
        const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
        if (name.find("/libasan.so") == std::string_view::npos) return 0;
        if (void* runtime = ::dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD)) {
          if (void* set = ::dlsym(runtime, "__sanitizer_set_report_fd")) reinterpret_cast<void (*)(void*)>(set)(fd);
          ::dlclose(runtime);
        }
        return 0;
      },
      reinterpret_cast<void*>(static_cast<intptr_t>(terminal)));
  g_terminal = terminal;
  return true;
}

void logChildrenStandardError(const std::string& prefix) {
  if (g_terminal.load() < 0) return;
  static std::once_flag once;
  std::call_once(once, [&prefix] {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    // Descriptor 2 is inherited without close-on-exec by every process started from now on; the
    // pipe's own write end goes, so the pipe lives as long as descriptor 2 and its inheritors.
    if (::dup2(ends[1], STDERR_FILENO) < 0) {
      ::close(ends[0]);
      ::close(ends[1]);
      return;
    }
    ::close(ends[1]);
    // Reads for the rest of the process: a line at a time into the log, a very long one in pieces.
    std::thread([reader = ends[0], prefix] {
      constexpr size_t kLongestLine = 4096;
      std::string pending;
      char buffer[4096];
      auto emit = [&prefix](std::string_view line) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        if (!line.empty()) info(prefix + std::string(line));
      };
      for (;;) {
        const ssize_t n = ::read(reader, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buffer, size_t(n));
        size_t start = 0;
        for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
          emit(std::string_view(pending).substr(start, end - start));
        pending.erase(0, start);
        if (pending.size() >= kLongestLine) {
          emit(pending);
          pending.clear();
        }
      }
      emit(pending);
      ::close(reader);
    }).detach();
  });
}

struct ScopedCapture::State {
  std::mutex mutex;
  std::vector<std::string> lines;
};

ScopedCapture::ScopedCapture() : state_(std::make_shared<State>()) {
  flush();
  setCapture([state = state_](const std::string&, const std::string& line) {
    std::lock_guard lock(state->mutex);
    state->lines.push_back(line);
  });
}

ScopedCapture::~ScopedCapture() {
  flush();
  setCapture(nullptr);
}

std::vector<std::string> ScopedCapture::lines() const {
  flush();
  std::lock_guard lock(state_->mutex);
  return state_->lines;
}

bool ScopedCapture::contains(const std::string& text) const {
  auto all = lines();
  return std::any_of(all.begin(), all.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

std::string ScopedCapture::joined() const {
  std::string out;
  for (auto& l : lines()) out += l + "\n";
  return out;
}

}  // namespace foundation::log

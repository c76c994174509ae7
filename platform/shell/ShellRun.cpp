// The shell's run: a reader thread takes the lines (typed, or a script's) and hands them one at a
// time to the main loop, which keeps turning between them; a window's close ends it at once.
#include "platform/shell/Shell.h"

#include "platform/shell/EndSignals.h"
#include "platform/shell/LineInput.h"
#include "platform/shell/TypeAhead.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"

#include <condition_variable>
#include <deque>
#include <iostream>
#include <mutex>
#include <thread>
#include <utility>

namespace shell {

// What the reader thread and the loop share.
struct Shell::RunState {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  bool ran = false;        // the line handed over has run
  bool goOn = true;        // and did not ask to quit
  bool loopEnded = false;  // the run's loop has returned (read and written on the main thread)
  // The terminal's last line is a prompt (and what is typed after it) the person has not ended.
  bool lineOpen = false;
};

// A window closed meanwhile ends a wait at once.
bool Shell::windowClosed() const {
  auto state = running_.lock();
  if (!state) return false;
  std::lock_guard lock(state->mutex);
  return state->finished;
}

// The lines a person typed while a command ran (the terminal drew none of them), kept to run one at
// a time, and the start of a line not yet ended, which the next line read from the input completes.
class Shell::TypedAhead {
 public:
  explicit TypedAhead(std::shared_ptr<TypeAhead> terminal) : terminal_(std::move(terminal)) {}

  // Takes what was typed since the last command started; true when a whole line of it waits.
  bool takeTyped() {
    const std::string typed = commandRan_ ? terminal_->takeTyped() : std::string();
    for (size_t from = 0; from < typed.size();) {
      const size_t end = typed.find('\n', from);
      if (end == std::string::npos) {
        start_ += typed.substr(from);
        break;
      }
      lines_.push_back(start_ + typed.substr(from, end - from));
      start_.clear();
      from = end + 1;
    }
    return !lines_.empty();
  }
  std::string nextLine() {
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
  }
  // The start of the line being typed, which the terminal no longer shows.
  const std::string& start() const { return start_; }
  std::string completed(const std::string& rest) { return std::exchange(start_, {}) + rest; }
  void commandStarts() {
    terminal_->commandStarts();
    commandRan_ = true;
  }

 private:
  std::shared_ptr<TypeAhead> terminal_;
  std::deque<std::string> lines_;
  std::string start_;
  bool commandRan_ = false;  // before the first, the terminal drew what was typed
};

// Prints on the person's line, unless the run has ended (the line is then ended for good).
bool Shell::printOnLine(RunState& state, const std::string& text, bool endsLine) {
  std::lock_guard lock(state.mutex);
  if (state.finished) return false;
  out_ << text << std::flush;
  state.lineOpen = !endsLine && (state.lineOpen || !text.empty());
  return true;
}

// The next line to run: one typed ahead, drawn whole after its prompt, or the next of the input.
// None once the input or the run has ended.
std::optional<std::string> Shell::nextLine(RunState& state, LineInput& in, TypedAhead& typed) {
  if (!printOnLine(state, prompt_, false)) return std::nullopt;
  if (typed.takeTyped()) {
    std::string line = typed.nextLine();
    if (!printOnLine(state, line + "\n", true)) return std::nullopt;
    return line;
  }
  if (!printOnLine(state, typed.start(), false)) return std::nullopt;
  const auto line = in.readLine(state.mutex, state.finished);
  if (!line) return std::nullopt;
  {
    // The person ended the line, and the terminal drew its end.
    std::lock_guard lock(state.mutex);
    state.lineOpen = false;
  }
  return typed.completed(*line);
}

// Runs one line on the main loop and waits until it has run; false once the run ends or the line
// asked to quit.
bool Shell::runOnLoop(foundation::RunLoop& loop, const std::shared_ptr<RunState>& state, const std::string& line,
                      bool echo, TypedAhead& typed) {
  std::unique_lock lock(state->mutex);
  if (state->finished) return false;
  state->ran = false;
  typed.commandStarts();
  loop.post([this, state, line, echo] {
    {
      std::lock_guard check(state->mutex);
      if (state->finished) return;
    }
    if (echo && !foundation::trim(line).empty()) out_ << "> " << line << "\n";
    bool keep = execute(line);
    // What a command printed is out before the next one runs, also into a file or a pipe:
    // whoever reads along sees each command's answer as it comes.
    out_.flush();
    std::lock_guard done(state->mutex);
    state->goOn = keep;
    state->ran = true;
    state->done.notify_all();
  });
  state->done.wait(lock, [&] { return state->ran || state->finished; });
  return !state->finished && state->goOn;
}

// The reader thread: lines are read here and handed to the main loop one at a time, so the loop
// keeps turning while a person thinks, and a command that waits (a nested run) never runs the next
// command inside itself.
void Shell::readCommands(foundation::RunLoop& loop, const std::shared_ptr<RunState>& state, LineInput& in, bool echo,
                         std::shared_ptr<TypeAhead> terminal) {
  TypedAhead typed(std::move(terminal));
  while (const auto line = nextLine(*state, in, typed))
    if (!runOnLoop(loop, state, *line, echo, typed)) break;
  std::lock_guard lock(state->mutex);
  // The end of the input ends the shell unless something else (a window) keeps the program open.
  if (!state->finished && (!state->goOn || quitAtEndOfInput_)) {
    state->finished = true;
    loop.post([&loop] { loop.quit(); });
  }
}

int Shell::run(std::istream& in, bool echo) {
  auto state = std::make_shared<RunState>();
  running_ = state;
  // Made and ended with the run: the terminal is as it was found when run() returns.
  auto typeAhead = std::make_shared<TypeAhead>(terminal_);
  // The reader posts to the loop it is handed, taken here: only the main thread asks for the main loop.
  auto& loop = foundation::RunLoop::main();
  // The reader waits for a line beside a wake-up call, so the run's end ends it too, and what it
  // has not read stays in the input.
  LineInput input(in);
  std::thread reader(
      [this, &loop, state, &input, echo, typeAhead] { readCommands(loop, state, input, echo, typeAhead); });
  // Ctrl+C, a logout or a closed terminal ends the run as a window's close does; the program's end
  // then keeps what `quit` keeps.
  EndSignals::install();
  EndSignals::watchRun([weak = std::weak_ptr<RunState>(state), &loop] {
    if (auto ending = weak.lock()) {
      {
        std::lock_guard lock(ending->mutex);
        ending->finished = true;
        ending->done.notify_all();
      }
      // Posted too: a signal that came before the loop turns (held from before the run) would be
      // forgotten by a quit alone, as the loop starts afresh. Once the run is over it ends nothing.
      loop.post([weak, &loop] {
        if (auto run = weak.lock(); run && !run->loopEnded) loop.quit();
      });
    }
    loop.quit();
  });
  loop.run();
  state->loopEnded = true;
  // From here on the program ends: a signal waits for it.
  EndSignals::watchRun(nullptr);
  typeAhead->restore();
  {
    std::lock_guard lock(state->mutex);
    state->finished = true;
    // Ended while the person's line is open (the window closed at the prompt): the program's line
    // ends before it goes, so what the terminal prints next starts a line of its own.
    if (state->lineOpen) out_ << "\n" << std::flush;
    state->lineOpen = false;
    state->done.notify_all();
  }
  input.wake();
  reader.join();
  return 0;
}

void Shell::requestQuit() {
  if (auto state = running_.lock()) {
    std::lock_guard lock(state->mutex);
    state->finished = true;
    state->done.notify_all();
  }
  foundation::RunLoop::main().quit();
}

}  // namespace shell

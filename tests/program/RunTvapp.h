#pragma once

#include "support/LeakOptions.h"
#include "support/Spawn.h"
#include "support/TempDir.h"

#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace program_support {

// Where a run's log goes: with its output (the tests read what it logged), or to its file in the
// home folder, as when a person starts the program.
enum class Log { WithOutput, InHome };

// What a program started by a test runs with so that it checks for leaks as it ends, and a leak makes
// its exit status a failure, with the test program's leak options. The program takes whole stacks,
// as the web engine's test programs do: it runs the engine, whose libraries have no frame pointers,
// and the suppressions name the engine's own functions, which a stack the fast unwinder cut does not
// reach. A program the test kills never reaches its check.
inline std::vector<std::string> leakCheckedEnvironment() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string asanOptions = (asan && *asan ? std::string(asan) + ":" : std::string()) + "detect_leaks=1";
  // GLib takes its small blocks (a GObject) from malloc, not from slabs it keeps, where none is lost
  // (tests/CMakeLists.txt says why).
  return {"ASAN_OPTIONS=" + asanOptions, "LSAN_OPTIONS=" + testing_support::leakOptions() + ":fast_unwind_on_malloc=0",
          "G_SLICE=always-malloc"};
}

// Runs tvapp to its end (`seconds` at most, then it is killed and the answer is -2: only a guard
// against a hang); its standard output and error go to `outputFile`. What it started and left
// running is ended with it. It checks for leaks as it ends, unless `extraEnvironment` says otherwise.
inline int runTvapp(std::vector<std::string> args, std::vector<std::string> extraEnvironment,
                    const std::string& outputFile, int seconds = 300, Log log = Log::WithOutput) {
  std::string program = testing_support::binaryDir() + "/app/tvapp";
  if (log == Log::WithOutput) args.insert(args.begin(), "--log-stderr");
  args.insert(args.begin(), program);
  const auto leakChecked = leakCheckedEnvironment();
  extraEnvironment.insert(extraEnvironment.end(), leakChecked.begin(), leakChecked.end());
  const pid_t pid = testing_support::spawn(args, extraEnvironment, outputFile);
  if (pid < 0) return -1;
  // A loaded machine (the whole suite in parallel, sanitizers on) slows the launch a lot.
  const auto status = testing_support::waitForEnd(pid, seconds);
  if (!status) return -2;
  return WIFEXITED(*status) ? WEXITSTATUS(*status) : -3;
}

// The shell's steps past the start-up advert and onto the settled main screen. The advert goes by
// its 跳过 or by itself after its countdown, and on a loaded machine the start's requests may be
// answered after it went: `skip` taps it if it is still up when it shows or the screen settles, and
// does nothing when it has gone.
inline constexpr const char* kPastTheAdvert = "skip 跳过\nidle 60\n";

// What the shell printed after the echo of a script line, up to the next command.
inline std::string shownAfter(const std::string& output, const std::string& line) {
  auto at = output.find("> " + line + "\n");
  if (at == std::string::npos) return {};
  auto end = output.find("\n> ", at + 1);
  return output.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace program_support

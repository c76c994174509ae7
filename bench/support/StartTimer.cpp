// Times starts of programs as a person meets them: the clock is read just before the process is
// made and just after it has been waited for, so the span holds the process's making, its exec and
// its whole run, as a shell's start of it does, and nothing of the timer's own (no counters set up
// in the child, no output redirected per run: the timer's own standard output and error, which the
// runs inherit, are where the caller sent them). Processor time is the child's user and system time
// as wait4 reports it, which the kernel counts exactly (scheduler ticks only split it in two).
//
//   start_timer OUT ROUNDS RUNS COMMAND...
//
// Each COMMAND is one argument, its words split at spaces. Three warm-up runs of each command
// first, not kept; then ROUNDS rounds. In a round each command runs RUNS times in a row, after one
// run not kept, and the commands take turns leading the rounds. A process that ends leaves the
// machine work behind it (its memory freed, its peer's side of a connection closed): with the
// commands taken one run each in turn, that work fell on the start after it, and /bin/true, always
// run after the first screen, read 12 to 14 % slower than a /bin/true run just after another (2.56
// to 2.67 ms against 2.24 to 2.35 in the same rounds), which flattered every ratio. OUT gets one
// line a run: the command's index, the round, wall seconds, processor seconds.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

double seconds(const timespec& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9; }

struct Command {
  std::vector<std::string> words;
  std::vector<char*> argv;
};

// One start, timed; false when it could not be started.
bool timeOne(Command& command, double& wall, double& cpu) {
  timespec begin{}, end{};
  pid_t pid = 0;
  int status = 0;
  rusage usage{};
  clock_gettime(CLOCK_MONOTONIC, &begin);
  if (posix_spawn(&pid, command.argv[0], nullptr, nullptr, command.argv.data(), environ) != 0) return false;
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  clock_gettime(CLOCK_MONOTONIC, &end);
  wall = seconds(end) - seconds(begin);
  cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: start_timer OUT ROUNDS RUNS COMMAND...\n");
    return 2;
  }
  FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 2;
  }
  const int rounds = std::atoi(argv[2]);
  const int runs = std::atoi(argv[3]);
  std::vector<Command> commands(static_cast<size_t>(argc - 4));
  for (size_t i = 0; i < commands.size(); ++i) {
    std::istringstream words(argv[i + 4]);
    for (std::string word; words >> word;) commands[i].words.push_back(word);
    for (auto& word : commands[i].words) commands[i].argv.push_back(word.data());
    commands[i].argv.push_back(nullptr);
  }
  double wall = 0, cpu = 0;
  for (int warm = 0; warm < 3; ++warm)
    for (auto& command : commands)
      if (!timeOne(command, wall, cpu)) {
        std::fprintf(stderr, "start_timer: could not start %s\n", command.argv[0]);
        return 1;
      }
  // Kept in memory and written at the end: no writing between two starts.
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(rounds * runs) * commands.size());
  for (int round = 1; round <= rounds; ++round)
    for (size_t turn = 0; turn < commands.size(); ++turn) {
      const size_t i = (turn + static_cast<size_t>(round - 1)) % commands.size();
      if (!timeOne(commands[i], wall, cpu)) return 1;  // takes what the last command left
      for (int run = 0; run < runs; ++run) {
        if (!timeOne(commands[i], wall, cpu)) return 1;
        char line[96];
        std::snprintf(line, sizeof line, "%zu %d %.9f %.6f\n", i, round, wall, cpu);
        lines.emplace_back(line);
      }
    }
  for (const auto& line : lines) std::fputs(line.c_str(), out);
  return std::fclose(out) == 0 ? 0 : 1;
}

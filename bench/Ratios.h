// Our code against a reference doing the same work bare, printed after a benchmark program's
// figures. A program names its pairs (bench::compare) and ends with bench::runMain: the figures as
// usual, then one line per pair,
//
//   ratio <label>: ours 1.23 ms, reference 1.01 ms, ratio 1.22 (median of 5 runs, wall time; goal at most 1.50, met)
//
// Each side is the median of its repetitions (--benchmark_repetitions=N; five unless told), so one
// run disturbed by another process on a loaded machine does not decide the ratio; a pair without a
// goal says so. scripts/bench.sh gathers the lines of every program at its end.
//
// A pair of short benchmarks whose reference moves with what ran before it in the same process (the
// heap's and the caches' state) registers both sides with bench::alone: they then run in a process
// of their own, started from the program's own file before the others run, and the pair's line says
// so.
#pragma once

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Which clock a pair is judged by: wall time (waiting on other threads, the network), the process's
// CPU time (steadier on a loaded machine), or, for benchmarks that set their iterations' time from
// the main thread's CPU clock (UseManualTime), the main thread's CPU time.
enum class Clock { Wall, Cpu, MainThreadCpu };

struct Pair {
  std::string label;
  std::string ours;  // benchmark names as printed, e.g. "BM_HttpGetAsync/real_time"
  std::string reference;
  double goal = 0;  // the ratio aimed at; 0 when none
  Clock clock = Clock::Wall;
};

inline std::vector<Pair>& pairs() {
  static std::vector<Pair> list;
  return list;
}

inline void compare(std::string label, std::string ours, std::string reference, double goal = 0,
                    Clock clock = Clock::Wall) {
  pairs().push_back({std::move(label), std::move(ours), std::move(reference), goal, clock});
}

// Benchmarks that run in a process of their own (see above), registered by bench::alone in main()
// before bench::runMain instead of with BENCHMARK.
struct AloneBenchmark {
  std::string name;
  void (*function)(benchmark::State&);
};
inline std::vector<AloneBenchmark>& aloneBenchmarks() {
  static std::vector<AloneBenchmark> list;
  return list;
}
inline void alone(std::string name, void (*function)(benchmark::State&)) {
  aloneBenchmarks().push_back({std::move(name), function});
}
// A run's name is its benchmark's, or that followed by its arguments and options ("/...").
inline bool runsAlone(const std::string& runName) {
  for (const AloneBenchmark& b : aloneBenchmarks())
    if (runName == b.name || runName.rfind(b.name + "/", 0) == 0) return true;
  return false;
}
inline bool pairRunsAlone(const Pair& p) { return runsAlone(p.ours) && runsAlone(p.reference); }

// Keeps every repetition's time per iteration of every benchmark, by name.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, as the library's own reporter does: piped (scripts/bench.sh), a
  // colour code would start the first ratio line.
  RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

  // Seconds per iteration, one per repetition; or, when only the repetitions' aggregates are
  // reported (--benchmark_display_aggregates_only), their median and how many runs it is of.
  struct Times {
    std::vector<double> wall, cpu;
    double medianWall = -1, medianCpu = -1;
    size_t runs = 0;
  };

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.error_occurred) continue;
      const double perSecond = benchmark::GetTimeUnitMultiplier(run.time_unit);
      Times& t = times[run.run_name.str()];
      if (run.run_type == Run::RT_Iteration) {
        t.wall.push_back(run.GetAdjustedRealTime() / perSecond);
        t.cpu.push_back(run.GetAdjustedCPUTime() / perSecond);
      } else if (run.aggregate_name == "median" && run.aggregate_unit == benchmark::kTime) {
        t.medianWall = run.GetAdjustedRealTime() / perSecond;
        t.medianCpu = run.GetAdjustedCPUTime() / perSecond;
        t.runs = static_cast<size_t>(run.repetitions);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  static double medianOf(const Times& t, bool cpu) {
    if ((cpu ? t.medianCpu : t.medianWall) >= 0) return cpu ? t.medianCpu : t.medianWall;
    return median(cpu ? t.cpu : t.wall);
  }
  static size_t runsOf(const Times& t) { return t.runs ? t.runs : t.wall.size(); }

  static double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }

  static std::string duration(double seconds) {
    char text[32];
    if (seconds >= 1)
      std::snprintf(text, sizeof text, "%.3g s", seconds);
    else if (seconds >= 1e-3)
      std::snprintf(text, sizeof text, "%.3g ms", seconds * 1e3);
    else if (seconds >= 1e-6)
      std::snprintf(text, sizeof text, "%.3g us", seconds * 1e6);
    else
      std::snprintf(text, sizeof text, "%.3g ns", seconds * 1e9);
    return text;
  }

  // Only the pairs measured in this process: those of the benchmarks run alone in the process of
  // their own, the others in the program's first.
  void printRatios(bool aloneProcess) const {
    for (const Pair& p : pairs()) {
      if (pairRunsAlone(p) != aloneProcess) continue;
      auto ours = times.find(p.ours), reference = times.find(p.reference);
      if (ours == times.end() || reference == times.end()) {
        std::printf("ratio %s: not measured (%s or %s did not run)\n", p.label.c_str(), p.ours.c_str(),
                    p.reference.c_str());
        continue;
      }
      // A benchmark timed by hand reports its time in the wall column.
      const bool cpu = p.clock == Clock::Cpu;
      const double x = medianOf(ours->second, cpu), y = medianOf(reference->second, cpu);
      std::string goal = "; no goal, shown for comparison";
      if (p.goal > 0) {
        char text[64];
        std::snprintf(text, sizeof text, "; goal at most %.2f%s", p.goal,
                      y > 0 && x / y <= p.goal ? ", met" : ", missed");
        goal = text;
      }
      const char* clock = p.clock == Clock::Wall  ? "wall time"
                          : p.clock == Clock::Cpu ? "CPU time"
                                                  : "the main thread's CPU time";
      std::printf("ratio %s: ours %s, reference %s, ratio %.2f (median of %zu runs%s, %s%s)\n", p.label.c_str(),
                  duration(x).c_str(), duration(y).c_str(), y > 0 ? x / y : 0.0,
                  std::min(runsOf(ours->second), runsOf(reference->second)),
                  aloneProcess ? " in a process of their own" : "", clock, goal.c_str());
    }
    std::fflush(stdout);
  }

  std::map<std::string, Times> times;
};

// The whole main() of a benchmark program with pairs. Unless told otherwise on the command line,
// every benchmark runs five times and only the repetitions' aggregates are printed, so a program
// run alone reports medians too; and the repetitions of all benchmarks run in shuffled order, so a
// burst of load from other processes falls on both sides of a pair alike rather than on the one
// that happened to run then.
//
// The benchmarks registered by bench::alone run first, in a process of their own: the program's own
// file started again with the same arguments and TVAPP_BENCH_ALONE=1 in its environment, in which
// they are the only benchmarks.
inline int runMain(int argc, char** argv) {
  const char* marker = std::getenv("TVAPP_BENCH_ALONE");
  const bool aloneProcess = marker && std::string(marker) == "1";
  int aloneStatus = 0;
  if (aloneProcess) {
    benchmark::ClearRegisteredBenchmarks();
    for (const AloneBenchmark& b : aloneBenchmarks()) benchmark::RegisterBenchmark(b.name.c_str(), b.function);
  } else if (!aloneBenchmarks().empty()) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("TVAPP_BENCH_ALONE=", 0) != 0) environment.emplace_back(*e);
    environment.emplace_back("TVAPP_BENCH_ALONE=1");
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> childArgs(argv, argv + argc);
    childArgs.push_back(nullptr);
    std::fflush(stdout);
    pid_t child = -1;
    int status = 0;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, childArgs.data(), envp.data()) != 0 ||
        waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::printf("ratio %s: the process of their own failed, its pairs are missing\n", argv[0]);
      aloneStatus = 1;
    }
  }
  std::vector<char*> args(argv, argv + argc);
  static char repetitions[] = "--benchmark_repetitions=5";
  static char aggregatesOnly[] = "--benchmark_display_aggregates_only=true";
  static char interleaved[] = "--benchmark_enable_random_interleaving=true";
  // Given first, so that the same flags given on the command line win.
  args.insert(args.begin() + (args.empty() ? 0 : 1), {repetitions, aggregatesOnly, interleaved});
  args.push_back(nullptr);
  argc = static_cast<int>(args.size()) - 1;
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios(aloneProcess);
  benchmark::Shutdown();
  return aloneStatus;
}

}  // namespace bench

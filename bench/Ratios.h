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
//
// A pair whose two sides a single run cannot hold steady (a find of 200 rows read 1.36, 2.11 and
// 1.34 in three runs, its two sides seconds apart) is registered with bench::inRounds and timed as
// bench/start.sh times the starts: in rounds, each round one process of the program's own file for
// each side, the two in turn and the order alternating from round to round, so that a burst of load
// falls on both sides of a round alike. Its line gives the median of the rounds' ratios and their
// spread (least - most):
//
//   ratio <label>: ours 1.23 ms, reference 1.01 ms, ratio 1.22 (1.10 - 1.31) (median of the ratios of 10 rounds, ...)
//
// Every pair's line says the machine's load it was taken at; rounds that spread too wide to judge
// (kWidestJudgedSpread) say "not measured" in place of met or missed.
#pragma once

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <regex.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

// Which clock a pair is judged by: wall time (waiting on other threads, the network), the process's
// CPU time (steadier on a loaded machine), or, for benchmarks that set their iterations' time from
// the main thread's CPU clock (UseManualTime), the main thread's CPU time.
enum class Clock { Wall, Cpu, MainThreadCpu };

// The machine's load as a pair's line states it: the last minute's average of runnable processes
// (/proc/loadavg) against the processors there are, "load 3.1 on 8 processors". A ratio taken at a
// load well over the processors is a figure of the machine as much as of the code.
inline std::string machineLoad() {
  double minute = -1;
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &minute) != 1) minute = -1;
    std::fclose(f);
  }
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  char text[64];
  if (minute < 0)
    std::snprintf(text, sizeof text, "load unknown on %ld processors", processors);
  else
    std::snprintf(text, sizeof text, "load %.1f on %ld processors", minute, processors);
  return text;
}

// Rounds whose ratios spread wider than this, most over least, measured the machine's bursts more
// than the code: their median is printed, but not judged against the goal. Rounds of a pair on a
// quiet machine stay within 1.3 of each other, and within 1.5 under moderate load; a run at load
// 10-62 spread 0.19 - 3.51.
inline constexpr double kWidestJudgedSpread = 2.0;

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

// Pairs timed in rounds, one process a side (see above), registered by bench::inRounds in main()
// before bench::runMain instead of with BENCHMARK. A side whose benchmark needs options (its own
// time, a fixed count of iterations, repetitions whose median is its figure) gives them in `shape`.
struct Side {
  std::string name;
  void (*function)(benchmark::State&);
  void (*shape)(benchmark::internal::Benchmark*) = nullptr;
};
struct RoundsPair {
  Pair pair;
  Side ours, reference;
};
inline std::vector<RoundsPair>& roundsPairs() {
  static std::vector<RoundsPair> list;
  return list;
}
inline void inRounds(std::string label, Side ours, Side reference, double goal, Clock clock) {
  roundsPairs().push_back({{std::move(label), ours.name, reference.name, goal, clock}, ours, reference});
}

// Starts the program's own file again with `args` and `variable` (NAME=value) in its environment in
// place of any it had of that name, its standard output to `out` when given, and waits for it: true
// when it ended well.
inline bool runSelf(const std::vector<std::string>& args, const std::string& variable, const char* out = nullptr) {
  const std::string name = variable.substr(0, variable.find('=') + 1);
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind(name, 0) != 0) environment.emplace_back(*e);
  environment.push_back(variable);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> words = args;
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out) posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::fflush(stdout);
  pid_t child = -1;
  int status = 0;
  const bool ran = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data()) == 0 &&
                   waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  posix_spawn_file_actions_destroy(&actions);
  return ran;
}

// Whether a benchmark of this name runs under the command line's filter (a leading "-" excludes).
// The library reads its filter as a POSIX extended expression, and so does this; a filter it cannot
// read selects every pair. (The C library's matcher: std::regex cost every benchmark program two
// and a half seconds of compiling.)
inline bool selected(const std::string& name, const std::string& filter) {
  if (filter.empty() || filter == "." || filter == "all") return true;
  const bool exclude = filter[0] == '-';
  regex_t pattern;
  if (regcomp(&pattern, filter.c_str() + (exclude ? 1 : 0), REG_EXTENDED | REG_NOSUB) != 0) return true;
  const bool matches = regexec(&pattern, name.c_str(), 0, nullptr, 0) == 0;
  regfree(&pattern);
  return matches != exclude;
}

// A pair runs when the filter selects either of its sides, so a filter naming one benchmark
// (--benchmark_filter=^BM_FindAllByField_Store$) times its pair.
inline bool pairSelected(const Pair& p, const std::string& filter) {
  return selected(p.ours, filter) || selected(p.reference, filter);
}

// Keeps every repetition's time per iteration of every benchmark, by name.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, as the library's own reporter does: piped (scripts/bench.sh), a
  // colour code would start the first ratio line.
  RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) { SetErrorStream(&errors_); }

  // The library's own lines go to standard error through here, less one that says nothing of this
  // run: when the filter picks pairs timed in rounds, that nothing in this process matched it.
  bool ReportContext(const Context& context) override {
    const bool ok = ConsoleReporter::ReportContext(context);
    forwardErrors(false);
    return ok;
  }
  void forwardErrors(bool roundsSelected) {
    std::istringstream lines(errors_.str());
    for (std::string line; std::getline(lines, line);) {
      if (roundsSelected && line.rfind("Failed to match any benchmarks", 0) == 0) continue;
      std::fprintf(stderr, "%s\n", line.c_str());
    }
    errors_.str({});
  }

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
  void printRatios(bool aloneProcess, const std::string& filter) const {
    for (const Pair& p : pairs()) {
      // Both sides of a pair timed in this process must be under the filter; a pair it left out is
      // not this run's to speak of.
      if (pairRunsAlone(p) != aloneProcess || !selected(p.ours, filter) || !selected(p.reference, filter)) continue;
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
      std::printf("ratio %s: ours %s, reference %s, ratio %.2f (median of %zu runs%s, %s, %s%s)\n", p.label.c_str(),
                  duration(x).c_str(), duration(y).c_str(), y > 0 ? x / y : 0.0,
                  std::min(runsOf(ours->second), runsOf(reference->second)),
                  aloneProcess ? " in a process of their own" : "", clock, machineLoad().c_str(), goal.c_str());
    }
    std::fflush(stdout);
  }

  std::map<std::string, Times> times;

 private:
  std::ostringstream errors_;
};

// One side of a rounds pair, in its process of its own: its seconds per iteration by wall time and by
// CPU time, the median of its repetitions when it has several, printed on standard output for the
// program that started it; a failure on standard error.
class SideReporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.error_occurred) {
        std::fprintf(stderr, "%s: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
        failed = true;
      } else if (run.run_type == Run::RT_Iteration) {
        const double perSecond = benchmark::GetTimeUnitMultiplier(run.time_unit);
        wall.push_back(run.GetAdjustedRealTime() / perSecond);
        cpu.push_back(run.GetAdjustedCPUTime() / perSecond);
      }
    }
  }
  bool print() const {
    if (failed || wall.empty()) return false;
    std::printf("%.12g %.12g\n", RatioReporter::median(wall), RatioReporter::median(cpu));
    return true;
  }

 private:
  std::vector<double> wall, cpu;
  bool failed = false;
};

// A side of the same name in several pairs is one benchmark.
inline const Side* findSide(const std::string& name) {
  for (const RoundsPair& p : roundsPairs())
    for (const Side* side : {&p.ours, &p.reference})
      if (side->name == name) return side;
  return nullptr;
}

inline int runSide(int argc, char** argv, const std::string& name) {
  const Side* side = findSide(name);
  if (!side) return 1;
  benchmark::ClearRegisteredBenchmarks();
  benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name.c_str(), side->function);
  if (side->shape) side->shape(b);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SideReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.print() ? 0 : 1;
}

// Times each rounds pair the filter selects: `rounds` rounds, each side in a process of its own
// started with `args` (the command line less what chooses and reports the benchmarks), ours first in
// the even rounds and the reference first in the odd ones. False when a side failed.
inline bool runRounds(const std::vector<std::string>& args, int rounds, const std::string& filter) {
  const std::string out =
      (std::filesystem::temp_directory_path() / ("tvapp-bench-side-" + std::to_string(getpid()) + ".txt")).string();
  bool allRan = true;
  for (const RoundsPair& p : roundsPairs()) {
    if (!pairSelected(p.pair, filter)) continue;
    const bool cpu = p.pair.clock == Clock::Cpu;
    // One side in its process; its seconds per iteration by the pair's clock, or a negative number.
    auto time = [&](const std::string& name) {
      double wall = -1, processor = -1;
      if (!runSelf(args, "TVAPP_BENCH_SIDE=" + name, out.c_str())) return -1.0;
      std::ifstream figures(out);
      figures >> wall >> processor;
      return cpu ? processor : wall;
    };
    std::vector<double> ours, reference, ratios;
    const std::string loadAtStart = machineLoad();
    for (int round = 0; round < rounds; ++round) {
      double x = 0, y = 0;
      if (round % 2 == 0) {
        x = time(p.pair.ours);
        y = x > 0 ? time(p.pair.reference) : -1;
      } else {
        y = time(p.pair.reference);
        x = y > 0 ? time(p.pair.ours) : -1;
      }
      if (x <= 0 || y <= 0) break;
      ours.push_back(x);
      reference.push_back(y);
      ratios.push_back(x / y);
    }
    if (ratios.size() < static_cast<size_t>(rounds)) {
      std::printf("ratio %s: not measured (%s or %s failed in a round of its own)\n", p.pair.label.c_str(),
                  p.pair.ours.c_str(), p.pair.reference.c_str());
      allRan = false;
      continue;
    }
    const double ratio = RatioReporter::median(ratios);
    const double least = *std::min_element(ratios.begin(), ratios.end());
    const double most = *std::max_element(ratios.begin(), ratios.end());
    const bool judged = most <= kWidestJudgedSpread * least;
    std::string goal = "; no goal, shown for comparison";
    if (p.pair.goal > 0 && !judged) {
      char text[128];
      std::snprintf(text, sizeof text, "; goal at most %.2f, not measured: the rounds spread wider than %.1f times",
                    p.pair.goal, kWidestJudgedSpread);
      goal = text;
    } else if (p.pair.goal > 0) {
      char text[64];
      std::snprintf(text, sizeof text, "; goal at most %.2f%s", p.pair.goal,
                    ratio <= p.pair.goal ? ", met" : ", missed");
      goal = text;
    }
    std::printf(
        "ratio %s: ours %s, reference %s, ratio %.2f (%.2f - %.2f) (median of the ratios of %d rounds, one "
        "process a side, the order alternating; %s, %s at the start, %s at the end%s)\n",
        p.pair.label.c_str(), RatioReporter::duration(RatioReporter::median(ours)).c_str(),
        RatioReporter::duration(RatioReporter::median(reference)).c_str(), ratio, least, most, rounds,
        cpu ? "CPU time" : "wall time", loadAtStart.c_str(), machineLoad().c_str(), goal.c_str());
    std::fflush(stdout);
  }
  std::error_code ec;
  std::filesystem::remove(out, ec);
  return allRan;
}

// The value of the last `--flag=` among the arguments; `otherwise` when none.
inline std::string lastFlag(const std::vector<char*>& args, const std::string& flag, const std::string& otherwise) {
  std::string value = otherwise;
  for (const char* a : args)
    if (a && std::string(a).rfind(flag + "=", 0) == 0) value = std::string(a).substr(flag.size() + 1);
  return value;
}

// The whole main() of a benchmark program with pairs. Unless told otherwise on the command line,
// every benchmark runs five times and only the repetitions' aggregates are printed, so a program
// run alone reports medians too; and the repetitions of all benchmarks run in shuffled order, so a
// burst of load from other processes falls on both sides of a pair alike rather than on the one
// that happened to run then.
//
// The benchmarks registered by bench::alone run first, in a process of their own: the program's own
// file started again with the same arguments and TVAPP_BENCH_ALONE=1 in its environment, in which
// they are the only benchmarks.
//
// A program whose every benchmark is a side of a rounds pair says so (`onlyRounds`): it has nothing
// to run in its own process, where the library would say that nothing matched.
inline int runMain(int argc, char** argv, bool onlyRounds = false) {
  if (const char* side = std::getenv("TVAPP_BENCH_SIDE")) return runSide(argc, argv, side);
  const char* marker = std::getenv("TVAPP_BENCH_ALONE");
  const bool aloneProcess = marker && std::string(marker) == "1";
  int aloneStatus = 0;
  if (aloneProcess) {
    benchmark::ClearRegisteredBenchmarks();
    for (const AloneBenchmark& b : aloneBenchmarks()) benchmark::RegisterBenchmark(b.name.c_str(), b.function);
  } else if (!aloneBenchmarks().empty()) {
    if (!runSelf(std::vector<std::string>(argv, argv + argc), "TVAPP_BENCH_ALONE=1")) {
      std::printf("ratio %s: the process of their own failed, its pairs are missing\n", argv[0]);
      aloneStatus = 1;
    }
  }
  // A side of a rounds pair runs once in its process, chosen by its name, and reports to its caller.
  std::vector<std::string> sideArgs;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (i == 0 || !(a.starts_with("--benchmark_filter") || a.starts_with("--benchmark_out") ||
                    a.starts_with("--benchmark_repetitions") || a.starts_with("--benchmark_format") ||
                    a.starts_with("--benchmark_display_aggregates_only") ||
                    a.starts_with("--benchmark_enable_random_interleaving")))
      sideArgs.push_back(a);
  }
  sideArgs.emplace_back("--benchmark_repetitions=1");
  std::vector<char*> args(argv, argv + argc);
  static char repetitions[] = "--benchmark_repetitions=5";
  static char aggregatesOnly[] = "--benchmark_display_aggregates_only=true";
  static char interleaved[] = "--benchmark_enable_random_interleaving=true";
  // Given first, so that the same flags given on the command line win.
  args.insert(args.begin() + (args.empty() ? 0 : 1), {repetitions, aggregatesOnly, interleaved});
  args.push_back(nullptr);
  // Each order of a rounds pair as many times as the others' repetitions.
  const int rounds = 2 * std::max(1, std::atoi(lastFlag(args, "--benchmark_repetitions", "5").c_str()));
  argc = static_cast<int>(args.size()) - 1;
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  const std::string filter = benchmark::GetBenchmarkFilter();
  const bool roundsSelected = std::any_of(roundsPairs().begin(), roundsPairs().end(),
                                          [&](const RoundsPair& p) { return pairSelected(p.pair, filter); });
  if (!onlyRounds) benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.forwardErrors(roundsSelected);
  reporter.printRatios(aloneProcess, filter);
  benchmark::Shutdown();
  if (!aloneProcess && !runRounds(sideArgs, rounds, filter)) return 1;
  return aloneStatus;
}

}  // namespace bench

// The first web page of a run, as a person waits for it: from the load to the page drawn, how long
// the main thread stood still meanwhile, and what each process costs once the page is shown (the
// program, the engine's web and network processes, and its private display where there is no
// display). Then the pages after it: an article opened after the one before.
//
// A process has one first page: the first page's benchmark runs once a process, and refuses a second
// repetition, which would find the engine running. scripts/bench.sh runs it alone in a new process
// each time and prints the median of those first pages.
#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/WebView.h"
#include "platform/webengine/WebEngineLibrary.h"
#include "tests/support/WebProcesses.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;

// An article body as the program builds them: text and a table, about 30 KB.
std::string articlePage(int number) {
  std::string body = "<html><head><meta charset='utf-8'><title>文章" + std::to_string(number) +
                     "</title></head><body style='margin:8px'>";
  for (int i = 0; i < 60; ++i)
    body +=
        "<p>本台消息，市政府召开常务会议，研究部署今冬明春保供稳价工作，会议要求各部门加强市场监测，"
        "及时发布价格信息，确保群众生活必需品量足价稳。</p>";
  body += "<table style='width:100%'><tr><td style='background:#e22d1e;height:80px'>甲</td><td>乙</td></tr></table>";
  return body + "</body></html>";
}

struct Memory {
  double rssMb = 0, pssMb = 0;
  int processes = 0;
};

// Resident and proportional memory of one process (kB lines of smaps_rollup).
void addMemory(pid_t pid, Memory& memory) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string key;
  double kb = 0;
  std::string unit;
  bool any = false;
  while (in >> key) {
    if (key == "Rss:" && in >> kb >> unit) {
      memory.rssMb += kb / 1024;
      any = true;
    } else if (key == "Pss:" && in >> kb >> unit) {
      memory.pssMb += kb / 1024;
    }
  }
  if (any) ++memory.processes;
}

void reportMemory(benchmark::State& state) {
  auto put = [&state](const std::string& part, const Memory& m) {
    state.counters[part + "_rss_MB"] = m.rssMb;
    state.counters[part + "_pss_MB"] = m.pssMb;
  };
  Memory program, web, network, display;
  addMemory(getpid(), program);
  for (pid_t pid : testing_support::childProcessesOf(getpid(), "WebKitWebProces")) addMemory(pid, web);
  for (pid_t pid : testing_support::childProcessesOf(getpid(), "WebKitNetworkPr")) addMemory(pid, network);
  for (pid_t pid : testing_support::childProcessesOf(getpid(), "Xvfb")) addMemory(pid, display);
  put("program", program);
  put("web", web);
  put("network", network);
  put("display", display);
  state.counters["web_processes"] = web.processes;
  state.counters["all_pss_MB"] = program.pssMb + web.pssMb + network.pssMb + display.pssMb;
}

// Loads the page into a fresh view and turns the main loop until the engine has drawn it, watching
// the loop: the longest stretch it did not turn is the main thread's stall.
struct Shown {
  double callMs = 0, drawnMs = 0, stallMs = 0;
  bool drawn = false;
};
Shown showPage(foundation::RunLoop& loop, std::shared_ptr<ui::WebView>& view, int number) {
  Shown shown;
  view = std::make_shared<ui::WebView>(ui::Rect(0, 0, 375, 603));
  Steady::time_point last = Steady::now();
  double longest = 0;
  auto beat = loop.scheduleTimer(0.005, true, [&](foundation::Timer&) {
    const auto now = Steady::now();
    longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
  });
  const auto start = Steady::now();
  view->loadHTMLString(articlePage(number), "file://" + foundation::paths::caches() + "/");
  const auto returned = Steady::now();
  shown.callMs = std::chrono::duration<double, std::milli>(returned - start).count();
  longest = std::max(longest, shown.callMs);
  last = returned;
  shown.drawn = loop.runUntil([&] { return !view->isLoading() && view->engineFrame() != nullptr; }, 60);
  shown.drawnMs = std::chrono::duration<double, std::milli>(Steady::now() - start).count();
  shown.stallMs = longest;
  beat->invalidate();
  return shown;
}

struct World {
  World() {
    home = std::filesystem::temp_directory_path() / ("tvapp-bench-web-" + std::to_string(getpid()));
    foundation::paths::setHome(home.string());
    webengine::setEnabled(true);
  }
  ~World() {
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
  }
  std::filesystem::path home;
  foundation::RunLoop& loop = foundation::RunLoop::main();
  bool pageShown = false;  // the engine has started in this process
};

World& world() {
  static World w;
  return w;
}

// Runs first: the engine starts with this page.
void BM_FirstWebPage(benchmark::State& state) {
  auto& w = world();
  if (w.pageShown)
    return state.SkipWithError("not the first page of this process: run it alone, once a process (scripts/bench.sh)");
  w.pageShown = true;
  std::shared_ptr<ui::WebView> view;
  Shown shown;
  for (auto _ : state) {
    shown = showPage(w.loop, view, 0);
    state.SetIterationTime(shown.drawnMs / 1000);
  }
  if (!shown.drawn) state.SkipWithError("the page was not drawn (no web engine?)");
  state.counters["drawn_ms"] = shown.drawnMs;
  state.counters["load_call_ms"] = shown.callMs;
  state.counters["main_stall_ms"] = shown.stallMs;
  reportMemory(state);
}
BENCHMARK(BM_FirstWebPage)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The articles after it: each page goes before the next comes, as a reader goes back and opens the
// next one.
void BM_NextArticlePage(benchmark::State& state) {
  auto& w = world();
  std::shared_ptr<ui::WebView> view;
  Shown shown;
  // Run without the first page before it, the engine starts here, outside the figures.
  if (!w.pageShown) {
    w.pageShown = true;
    showPage(w.loop, view, 0);
  }
  double stall = 0;
  std::set<pid_t> processes;
  int number = 1;
  for (auto _ : state) {
    view.reset();
    shown = showPage(w.loop, view, number++);
    stall = std::max(stall, shown.stallMs);
    for (pid_t pid : testing_support::childProcessesOf(getpid(), "WebKitWebProces")) processes.insert(pid);
    state.SetIterationTime(shown.drawnMs / 1000);
  }
  if (!shown.drawn) state.SkipWithError("the page was not drawn (no web engine?)");
  state.counters["main_stall_ms"] = stall;
  // One process serves every article: a new one per page would show here.
  state.counters["web_processes_seen"] = static_cast<double>(processes.size());
  reportMemory(state);
}
BENCHMARK(BM_NextArticlePage)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

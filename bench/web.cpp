// The first web page of a run, as a person waits for it: from the load to the page drawn, how long
// the main thread stood still meanwhile, and what each process costs once the page is shown (the
// program, the engine's web and network processes, and its private display where there is no
// display). Then the pages after it: an article opened after the one before, and a page of another
// host, which the engine shows in a web process of its own, started for it: what that process model
// costs is printed beside the article (time to drawn and the process's own memory, no goal).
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

#include "Ratios.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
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
  double rssMb = 0, pssMb = 0, ussMb = 0, dirtyMb = 0;
  int processes = 0;
};

// Resident, proportional and private memory of one process (kB lines of smaps_rollup), and its
// private dirty pages. USS still counts clean pages of the program's file and the engine's
// libraries, which are private only while no other process maps them: the same web process read
// 58.2 MB alone and 27.7 MB while another tvapp showed an article. Private dirty pages (the heap,
// stacks, relocated data, written buffers) no other process can share, whatever else runs.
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
    } else if (key == "Private_Clean:" && in >> kb >> unit) {
      memory.ussMb += kb / 1024;
    } else if (key == "Private_Dirty:" && in >> kb >> unit) {
      memory.ussMb += kb / 1024;
      memory.dirtyMb += kb / 1024;
    }
  }
  if (any) ++memory.processes;
}

void reportMemory(benchmark::State& state) {
  auto put = [&state](const std::string& part, const Memory& m) {
    state.counters[part + "_rss_MB"] = m.rssMb;
    state.counters[part + "_pss_MB"] = m.pssMb;
    state.counters[part + "_uss_MB"] = m.ussMb;
    state.counters[part + "_dirty_MB"] = m.dirtyMb;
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
  state.counters["all_uss_MB"] = program.ussMb + web.ussMb + network.ussMb + display.ussMb;
  state.counters["all_dirty_MB"] = program.dirtyMb + web.dirtyMb + network.dirtyMb + display.dirtyMb;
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

// Run without the first page before it, the engine starts with a page of ours outside the figures.
void startEngine(World& w) {
  if (w.pageShown) return;
  w.pageShown = true;
  std::shared_ptr<ui::WebView> view;
  showPage(w.loop, view, 0);
}

// The memory of our pages' process and of the last outside page's, for the line after the figures
// (the pair's two sides are processes, not benchmarks' times).
Memory gOurProcess, gOutsideProcess;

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
  startEngine(w);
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
  Memory own;
  for (pid_t pid : processes) addMemory(pid, own);
  if (own.processes == 1) gOurProcess = own;
  reportMemory(state);
}
BENCHMARK(BM_NextArticlePage)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// Another host's page, on loopback: the article's body served over HTTP.
class OutsideHost {
 public:
  OutsideHost() {
    server_.Get(R"(/article/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(articlePage(std::stoi(request.matches[1])), "text/html; charset=utf-8");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~OutsideHost() {
    server_.stop();
    thread_.join();
  }
  std::string url(int number) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/article/" + std::to_string(number);
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// Each page of another host, the second of a run too, starts a web process of its own: the time to
// the page drawn includes that process's start, and its private memory is what it adds.
void BM_OutsidePage(benchmark::State& state) {
  auto& w = world();
  startEngine(w);
  static OutsideHost host;
  std::shared_ptr<ui::WebView> view;
  std::set<pid_t> started;
  int number = 1;
  for (auto _ : state) {
    view.reset();
    const std::vector<pid_t> before = testing_support::webProcessesOf(getpid());
    Steady::time_point start = Steady::now();
    view = std::make_shared<ui::WebView>(ui::Rect(0, 0, 375, 603));
    view->loadRequest(host.url(number++));
    const bool drawn = w.loop.runUntil([&] { return !view->isLoading() && view->engineFrame() != nullptr; }, 60);
    state.SetIterationTime(std::chrono::duration<double>(Steady::now() - start).count());
    if (!drawn) return state.SkipWithError("the outside page was not drawn (no web engine?)");
    Memory outside;
    for (pid_t pid : testing_support::webProcessesOf(getpid()))
      if (std::find(before.begin(), before.end(), pid) == before.end()) {
        started.insert(pid);
        addMemory(pid, outside);
      }
    if (outside.processes == 1) gOutsideProcess = outside;
  }
  view.reset();
  state.counters["web_processes_started"] = static_cast<double>(started.size());
  state.counters["outside_process_uss_MB"] = gOutsideProcess.ussMb;
  state.counters["outside_process_dirty_MB"] = gOutsideProcess.dirtyMb;
}
BENCHMARK(BM_OutsidePage)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

const bool kPairs = [] {
  bench::compare("a page of another host / an article after the first, time to drawn",
                 "BM_OutsidePage/iterations:3/manual_time", "BM_NextArticlePage/iterations:10/manual_time");
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  const int status = bench::runMain(argc, argv);
  const Memory& ours = gOutsideProcess;
  const Memory& reference = gOurProcess;
  if (ours.dirtyMb > 0 && reference.dirtyMb > 0)
    std::printf(
        "ratio a page of another host's web process / our pages' web process, memory: ours %.1f MB, reference "
        "%.1f MB, ratio %.2f (private dirty, the memory of each process with its page shown that no other process "
        "can share; RSS %.1f / %.1f MB, PSS %.1f / %.1f MB, USS %.1f / %.1f MB beside it; no goal, shown for "
        "comparison)\n",
        ours.dirtyMb, reference.dirtyMb, ours.dirtyMb / reference.dirtyMb, ours.rssMb, reference.rssMb, ours.pssMb,
        reference.pssMb, ours.ussMb, reference.ussMb);
  return status;
}

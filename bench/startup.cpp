// Start-up: how long from the launch to the advert request arriving at the station, and how much
// memory the application holds once started. Two views: the launch sequence in this process (from
// the delegate's launch), and the whole program (from process start, tvapp started as a person
// would start it).
#include "lib/DataCenter/ConfigService.h"
#include "program/AdvertStartView.h"
#include "program/AppComposition.h"
#include "program/AppDelegate.h"
#include "program/AppServices.h"
#include "program/InterfaceFiles.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/Player.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/Nib.h"
#include "station/AnalyticsSink.h"
#include "station/Station.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

bool advertRequested(const station::Station& station) {
  for (const auto& r : station.requestLog())
    if (r.action == AdvertStartView::kAdvertAction) return true;
  return false;
}

// Resident set size of a process in MiB (VmRSS of /proc/<pid>/status).
double residentMiB(const std::string& pid) {
  std::ifstream status("/proc/" + pid + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

struct Servers {
  station::AnalyticsSink sink;
  station::Station station;
  Servers() {
    if (!sink.start(0)) std::fprintf(stderr, "bench_startup: the log server cannot listen\n");
    station.setLogServerPort(sink.port());
    station.setLogSink([](const std::string&) {});
    if (!station.start(0)) std::fprintf(stderr, "bench_startup: the station cannot listen\n");
  }
};

// A launch's application object, wired as the program wires its own (app/main.cpp): the hooks that
// tie the services to each other and the screens to them, the main screen's access to the menus
// among them.
std::unique_ptr<AppServices> startApplication() {
  auto application = std::make_unique<AppServices>();
  // Made first, so it ends last: services and screens remove their observations when they end.
  foundation::NotificationCenter::defaultCenter();
  AppComposition::install(*application, media::BackendKind::FFmpeg);
  return application;
}

// Ends a launch as the program ends: what the launch asked the station for has been answered and
// handled first (the program's quit answers it with the cancel error instead, but the shared client
// goes on serving the next launch here), then the delegate ends, the screens close, the hooks come
// out and the application object ends its services. Nothing of it is left to reach the next one.
void endApplication(std::unique_ptr<AppServices>& application, foundation::RunLoop& loop) {
  if (!application) return;
  loop.runUntil([] { return net::HttpClient::shared().pendingRequests() == 0; }, 10);
  loop.drain();
  ui::Application::sharedApplication().terminate();
  ui::Application::sharedApplication().closeScreens();
  application->endHooks();
  application.reset();
  loop.drain();
}

// The launch sequence in this process: delegate launch → configuration → menus → advert request.
void BM_LaunchToAdvertRequest(benchmark::State& state) {
  Servers servers;
  std::string home =
      (std::filesystem::temp_directory_path() / (std::string("tvapp-bench-") + std::to_string(getpid()))).string();
  foundation::paths::setHome(home);
  foundation::UserDefaults::reloadStandard();
  auto& loop = foundation::RunLoop::main();
  // Each launch is in an application object of its own, as each start of the program is.
  std::unique_ptr<AppServices> application;
  for (auto _ : state) {
    state.PauseTiming();
    endApplication(application, loop);
    servers.station.clearRequestLog();
    application = startApplication();
    ConfigService::sharedInstance().setValue("kConfigHost", servers.station.hostUrl("config"));
    ConfigService::sharedInstance().setValue("kIsShowWelComePage", false);
    net::Reachability::shared().setStatus(net::Reachability::ReachableViaWiFi);
    state.ResumeTiming();
    auto& app = ui::Application::sharedApplication();
    app.setDelegate(std::make_shared<AppDelegate>());
    app.launch(nullptr);
    if (!loop.runUntil([&] { return advertRequested(servers.station); }, 10)) {
      state.SkipWithError("no advert request within 10 s");
      break;
    }
  }
  // Let the last advert reply land, then read what this process holds.
  loop.runUntil([] { return false; }, 0.2);
  state.counters["rss_MiB"] = residentMiB("self");
  endApplication(application, loop);
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
}
BENCHMARK(BM_LaunchToAdvertRequest)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program: exec of tvapp → advert request at the station; its memory once the advert is up.
void BM_ProcessStartToAdvertRequest(benchmark::State& state) {
  std::filesystem::path tvapp =
      std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "app" / "tvapp";
  if (!std::filesystem::exists(tvapp)) {
    state.SkipWithError("tvapp is not built next to the benchmarks");
    return;
  }
  Servers servers;
  std::string base =
      (std::filesystem::temp_directory_path() / (std::string("tvapp-bench-proc-") + std::to_string(getpid()))).string();
  std::filesystem::create_directories(base);
  const std::string script = base + "/script.txt";
  std::ofstream(script) << "wait 30\nquit\n";
  const std::string configHost = servers.station.hostUrl("config");
  double rss = 0;
  for (auto _ : state) {
    servers.station.clearRequestLog();
    pid_t child = fork();
    if (child == 0) {
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      execl(tvapp.c_str(), "tvapp", "--edition", "CorLen", "--home", (base + "/home").c_str(), "--config-host",
            configHost.c_str(), "--script", script.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!advertRequested(servers.station) && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    const bool arrived = advertRequested(servers.station);
    state.PauseTiming();
    if (arrived) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the advert reply lands
      rss = residentMiB(std::to_string(child));
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    state.ResumeTiming();
    if (!arrived) {
      state.SkipWithError("no advert request within 20 s");
      break;
    }
  }
  state.counters["rss_MiB"] = rss;
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
}
BENCHMARK(BM_ProcessStartToAdvertRequest)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

// The screens register as in the program, the first time one is asked for.
const bool kInterfaceFilesInstalled = (ui::Nib::setRegistrations(&registerInterfaceFiles), true);

BENCHMARK_MAIN();

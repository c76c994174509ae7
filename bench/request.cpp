// The request layer's costs: building and signing a list request, turning a 15-item list reply into
// ContentModels (against parsing the same bytes alone; goal: at most 1.5 times), and one
// asynchronous round trip to the station on loopback.
#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/DataEncrypt.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "station/Station.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace {

const std::string kListAction = "mob.php?m=mobile&c=index&a=lists&_version=v2";
const std::string kK20 =
    "isTopic,catid,typeid,title,inputtime,updatetime,description,thumb,id,keyword,contenttype,full_path,seriestotal,"
    "switch_type,switch_value_iphone,copyfrom,audiourl,pictureurls,videourl,voteid";

// A list reply as the content host sends it: 15 items of the station's sample data.
const std::string& listReply() {
  static const std::string bytes = [] {
    station::Station sample;
    Json items = sample.data("lists")["12"];
    Json page = Json::array();
    for (size_t i = 0; i < 15 && i < items.size(); ++i) page.push_back(items[i]);
    return foundation::toCompactJson({{"code", 0}, {"message", "成功"}, {"data", page}});
  }();
  return bytes;
}

void BM_BuildAndSignListRequest(benchmark::State& state) {
  const Json params = {{"catid", "12"}, {"page", 1}, {"pagesize", 15}, {"_lk", kK20}};
  auto& mob = MobService::sharedInstance();
  for (auto _ : state) benchmark::DoNotOptimize(mob.buildRequest(params, kListAction));
}
BENCHMARK(BM_BuildAndSignListRequest);

void BM_ParseListReply(benchmark::State& state) {
  const std::string& bytes = listReply();
  for (auto _ : state) benchmark::DoNotOptimize(foundation::parseJson(bytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseListReply);

void BM_MapListReplyIntoContentModels(benchmark::State& state) {
  const std::string& bytes = listReply();
  for (auto _ : state) {
    ResponseModel r = NetService::responseFromReply(bytes, NetService::Mapping::ModelArray, modelClass<ContentModel>());
    if (r.models<ContentModel>().size() != 15) state.SkipWithError("the reply did not map into 15 items");
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_MapListReplyIntoContentModels);

void BM_AsyncRoundTripToTheStation(benchmark::State& state) {
  station::Station station;
  if (!station.start(0)) {
    state.SkipWithError("the station could not start");
    return;
  }
  foundation::RunLoop loop(foundation::SystemClock::instance());
  auto& mob = MobService::sharedInstance();
  mob.setHostName(station.hostUrl("mob"));
  const Json params = {{"catid", "12"}, {"page", 1}, {"pagesize", 15}, {"_lk", kK20}};
  for (auto _ : state) {
    bool done = false;
    int64_t code = -1;
    mob.requestWithInfo(
        params, kListAction, "POST",
        [&](const ResponseModel& r) {
          code = r.code();
          done = true;
        },
        [&](const std::string&) { done = true; });
    loop.runUntil([&] { return done; }, 10);
    if (code != 0) {
      state.SkipWithError("the station did not accept the request");
      break;
    }
  }
  station.stop();
}
BENCHMARK(BM_AsyncRoundTripToTheStation)->UseRealTime();

void BM_BlockingRoundTripToTheStation(benchmark::State& state) {
  station::Station station;
  if (!station.start(0)) return;
  auto& mob = MobService::sharedInstance();
  mob.setHostName(station.hostUrl("mob"));
  const Json params = {{"catid", "12"}, {"page", 1}, {"pagesize", 15}, {"_lk", kK20}};
  for (auto _ : state) {
    mob.syncCommonRequestWithInfo(params, state.range(0) ? kListAction : "nothing", "POST", [](const std::string&) {}, [](const std::string&) {});
  }
  station.stop();
}
BENCHMARK(BM_BlockingRoundTripToTheStation)->Arg(0)->Arg(1)->UseRealTime();

// Keeps each benchmark's time per iteration to print the mapping ratio afterwards.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  // The request layer logs every request and reply; keep the figures readable.
  int devnull = ::open("/dev/null", O_WRONLY);
  if (devnull >= 0) ::dup2(devnull, STDERR_FILENO);
  foundation::paths::setHome((std::filesystem::temp_directory_path() / ("tvapp-bench-" + std::to_string(getpid()))).string());
  if (!foundation::Bundle::selectEdition("VelMora")) return 1;
  DataEncrypt::setEncryptkey(foundation::Bundle::main().infoString("kEncryptKey").value_or(""));
  DataEncrypt::setFunKey(foundation::Bundle::main().infoString("kGameKey").value_or(""));
  UserService::sharedInstance().saveUserInfo({{"userid", "1001"}, {"auth", "bench-token"}});

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto parse = reporter.times.find("BM_ParseListReply");
  auto map = reporter.times.find("BM_MapListReplyIntoContentModels");
  if (parse != reporter.times.end() && map != reporter.times.end() && parse->second > 0)
    std::printf("mapping a 15-item list reply / parsing it alone: %.2f (goal: at most 1.50)\n", map->second / parse->second);
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(foundation::paths::home(), ec);
  return 0;
}

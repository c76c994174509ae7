// The live section's station list: a reply of 200 stations, each with 7 schedule days of 30
// programmes, parsed alone and parsed then mapped into live channel records. The ratio of the two
// is printed at the end (goal: mapping costs at most 1.5 times the parsing).
#include "lib/DataCenter/BaseModel.h"
#include "lib/DataCenter/models/media/LiveModel.h"

#include "platform/foundation/Json.h"

#include "Ratios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Together with the two counts below this gives 200 × 7 × 30 = 42,000 programmes in the reply. The
// mapping runs check their result against kStations and kDays.
constexpr int kStations = 200;
constexpr int kDays = 7;
constexpr int kProgrammes = 30;

// Built on the first call and kept, so every benchmark here reads the same bytes. Each one calls
// it ahead of its timed loop, which keeps the building out of the figures.
const std::string& stationListReply() {
  static const std::string text = [] {
    Json stations = Json::array();
    const int64_t base = 1765555200;
    for (int s = 0; s < kStations; ++s) {
      Json days = Json::array();
      for (int d = 0; d < kDays; ++d) {
        Json content = Json::array();
        for (int p = 0; p < kProgrammes; ++p) {
          // Thirty steps of 2,880 make 86,400, the step between days, so a station's programmes
          // follow on without gap or overlap. For d = 1, p = 2 the start is base + 86,400 + 5,760,
          // and the end, 2,879 later, is one short of the next start.
          const int64_t start = base + d * 86400 + p * 2880;
          content.push_back({{"program_name", "节目" + std::to_string(p)},
                             {"host_name", "主持人" + std::to_string(p % 5)},
                             {"host_avatar", "http://127.0.0.1:18080/mob/pictures/avatar_default.png"},
                             {"starttime", std::to_string(start)},
                             {"endtime", std::to_string(start + 2879)}});
        }
        days.push_back({{"week", "周六"}, {"playdate", "12-13"}, {"content", content}});
      }
      // Ids and names run from 1 to 200 and differ for each station, while fc_short repeats after
      // twenty: s = 0 and s = 20 both give FM88.
      stations.push_back(
          {{"fc_id", std::to_string(s + 1)},
           {"fc_name", "广播" + std::to_string(s + 1)},
           {"fc_short", "FM" + std::to_string(88 + s % 20)},
           {"fc_ios_liveurl", "http://127.0.0.1:18080/mob/media/live/fm" + std::to_string(s) + ".m3u8?wsTime=1"},
           {"fc_android_liveurl", "http://127.0.0.1:18080/mob/media/live/fm" + std::to_string(s) + ".m3u8"},
           {"fc_ios_replayurl", "http://127.0.0.1:18080/mob/media/live/fm" + std::to_string(s) + ".m3u8"},
           {"fc_icon", "http://127.0.0.1:18080/mob/pictures/avatar_default.png"},
           {"programnow", "节目1"},
           {"onlineuser", 1234},
           {"description", nullptr},
           {"programe", days}});
    }
    return foundation::toCompactJson(Json{{"code", 0}, {"message", "成功"}, {"data", {{"lists", stations}}}});
  }();
  return text;
}

// The denominator of both ratios. The parsed value is dropped within the iteration, so freeing it
// is timed here as it is in the mapping runs.
void BM_ParseStationList(benchmark::State& state) {
  const std::string& bytes = stationListReply();
  for (auto _ : state) benchmark::DoNotOptimize(foundation::parseJson(bytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseStationList)->Unit(benchmark::kMillisecond);

void BM_MapStationListIntoLiveModels(benchmark::State& state) {
  const std::string& bytes = stationListReply();
  for (auto _ : state) {
    auto reply = foundation::parseJson(bytes);
    // Parsing is repeated inside the timed loop, so the ratio is of parsing plus mapping to
    // parsing alone.
    if (!reply) {
      // SkipWithError does not leave the loop by itself, hence the break.
      state.SkipWithError("the reply did not parse");
      break;
    }
    auto stations = modelsFromArray<LiveModel>((*reply)["data"]["lists"]);
    // Keeps a mapping that yields too little from passing as a fast one. The size is compared
    // first, so back() is not reached on an empty list.
    if (stations.size() != kStations || stations.back()->programeDayCount() != kDays) {
      state.SkipWithError("the reply did not map into the stations");
      break;
    }
    benchmark::DoNotOptimize(stations);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_MapStationListIntoLiveModels)->Unit(benchmark::kMillisecond);

// The same, with the records taking the schedule days over from the parsed reply (a reply read
// once need not be copied).
void BM_MapStationListTakingTheReply(benchmark::State& state) {
  const std::string& bytes = stationListReply();
  for (auto _ : state) {
    auto reply = foundation::parseJson(bytes);
    if (!reply) {
      state.SkipWithError("the reply did not parse");
      break;
    }
    // The move lets the records empty this array, so the reply must be parsed afresh in each run
    // and its lists not read afterwards.
    auto stations = modelsFromArray<LiveModel>(std::move((*reply)["data"]["lists"]));
    if (stations.size() != kStations || stations.back()->programeDayCount() != kDays) {
      state.SkipWithError("the reply did not map into the stations");
      break;
    }
    benchmark::DoNotOptimize(stations);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_MapStationListTakingTheReply)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::compare("live: parsing and mapping the station list, records copying the schedule days / parsing alone",
                 "BM_MapStationListIntoLiveModels", "BM_ParseStationList", 0, bench::Clock::Cpu);
  // With parsing on both sides, 1.5 leaves mapping half the parsing time: 100 ms of parsing allows
  // 150 ms in all. The names must match the registered functions.
  bench::compare("live: parsing and mapping the station list, records taking the schedule days over / parsing alone",
                 "BM_MapStationListTakingTheReply", "BM_ParseStationList", 1.5, bench::Clock::Cpu);
  return bench::runMain(argc, argv);
}

// The region picker's children query on a country-sized region file (34 provinces, 3,500 regions in
// all): the table read once and kept by parent id, against reading and parsing the whole file for
// every query, as a picker that reads the file per wheel change would.
#include "program/InterfaceFiles.h"
#include "view/user/RwAreaTable.h"

#include "platform/foundation/Paths.h"
#include "platform/ui/Nib.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

namespace {

constexpr int kProvinces = 34;
constexpr int kCitiesPerProvince = 12;
constexpr int kDistrictsPerCity = 7;  // 34 + 34·12 + 34·12·7 = 3,298; a few more at the end

const std::string& regionFile() {
  static const std::string path = [] {
    auto dir = std::filesystem::temp_directory_path() / ("tvapp-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    Json list = Json::array();
    int64_t count = 0;
    for (int p = 1; p <= kProvinces; ++p) {
      const int64_t province = p * 10000;
      list.push_back({{"id", province}, {"parent_id", 0}, {"area_name", "省" + std::to_string(p)}});
      for (int c = 1; c <= kCitiesPerProvince; ++c) {
        const int64_t city = province + c * 100;
        list.push_back(
            {{"id", std::to_string(city)}, {"parent_id", province}, {"area_name", "市" + std::to_string(city)}});
        for (int d = 1; d <= kDistrictsPerCity; ++d)
          list.push_back(
              {{"id", city + d}, {"parent_id", std::to_string(city)}, {"area_name", "区" + std::to_string(city + d)}});
      }
    }
    for (count = static_cast<int64_t>(list.size()); count < 3500; ++count)
      list.push_back({{"id", 990000 + count}, {"parent_id", 230000}, {"area_name", "县" + std::to_string(count)}});
    const std::string file = (dir / "areas.json").string();
    if (!foundation::paths::writeFileAtomically(file, list.dump())) std::abort();
    return file;
  }();
  return path;
}

constexpr int64_t kProvince = 230000;  // the 23rd province

void BM_ChildrenIndexed(benchmark::State& state) {
  auto table = RwAreaTable::load(regionFile());
  for (auto _ : state) {
    auto children = table->children(kProvince);
    benchmark::DoNotOptimize(children.data());
  }
  state.counters["children"] = static_cast<double>(table->children(kProvince).size());
}
BENCHMARK(BM_ChildrenIndexed);

void BM_ChildrenReadingTheFile(benchmark::State& state) {
  for (auto _ : state) {
    auto children = RwAreaTable::readChildren(regionFile(), kProvince);
    benchmark::DoNotOptimize(children.data());
  }
}
BENCHMARK(BM_ChildrenReadingTheFile);

// What the index costs once: reading and indexing the file.
void BM_LoadAndIndex(benchmark::State& state) {
  for (auto _ : state) {
    auto table = RwAreaTable::load(regionFile());
    benchmark::DoNotOptimize(table.get());
  }
}
BENCHMARK(BM_LoadAndIndex);

}  // namespace

// The screens register as in the program, the first time one is asked for.
const bool kInterfaceFilesInstalled = (ui::Nib::setRegistrations(&registerInterfaceFiles), true);

BENCHMARK_MAIN();

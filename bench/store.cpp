#include "platform/store/ObjectStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

const store::EntityDescription kMessage{"DSChatMessage",
                                        {{"msg_id", store::FieldType::Integer64},
                                         {"msg_content", store::FieldType::Text},
                                         {"sender_id", store::FieldType::Integer64},
                                         {"send_datetime", store::FieldType::Double}}};

std::string freshPath(const char* name) {
  auto dir = std::filesystem::temp_directory_path() / ("tvapp-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  auto path = dir / name;
  std::filesystem::remove(path);
  std::filesystem::remove(path.string() + "-wal");
  std::filesystem::remove(path.string() + "-shm");
  return path.string();
}

void fill(store::ObjectStore& s, int64_t first, int count) {
  for (int64_t i = first; i < first + count; ++i) {
    auto m = s.create(kMessage);
    m->setInteger("msg_id", 1700000000000 + i);
    m->setText("msg_content", "你好，这是第 " + std::to_string(i) + " 条消息");
    m->setInteger("sender_id", i % 50);
    m->setReal("send_datetime", 1700000000.0 + static_cast<double>(i));
  }
}

}  // namespace

// 1000 new rows created and written with one save.
static void BM_Insert1000AndSave(benchmark::State& state) {
  store::ObjectStore s;
  if (!s.open(freshPath("insert.sqlite"), {kMessage})) {
    state.SkipWithError("store did not open");
    return;
  }
  int64_t next = 0;
  for (auto _ : state) {
    fill(s, next, 1000);
    next += 1000;
    if (!s.saveAndWait()) state.SkipWithError("save failed");
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Insert1000AndSave)->Unit(benchmark::kMillisecond);

// The first row with a given field value (queryByMid:) in a store of 10,000 saved rows.
static void BM_FindFirstByField(benchmark::State& state) {
  store::ObjectStore s;
  if (!s.open(freshPath("find.sqlite"), {kMessage})) {
    state.SkipWithError("store did not open");
    return;
  }
  fill(s, 0, 10000);
  if (!s.saveAndWait()) state.SkipWithError("save failed");
  int64_t i = 0;
  for (auto _ : state) {
    auto found = s.findFirstByField(kMessage, "msg_id", 1700000000000 + (i++ * 7919) % 10000);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindFirstByField)->Unit(benchmark::kMicrosecond);

// All rows of one sender (findByField) in the same store: 200 of 10,000.
static void BM_FindAllByField(benchmark::State& state) {
  store::ObjectStore s;
  if (!s.open(freshPath("findall.sqlite"), {kMessage})) {
    state.SkipWithError("store did not open");
    return;
  }
  fill(s, 0, 10000);
  if (!s.saveAndWait()) state.SkipWithError("save failed");
  int64_t i = 0;
  for (auto _ : state) {
    auto found = s.findByField(kMessage, "sender_id", i++ % 50);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindAllByField)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("tvapp-bench-" + std::to_string(getpid())), ec);
  return 0;
}

// The object store against raw SQLite on the same schema, rows and indexes: each store benchmark
// has a raw twin (same name, "Raw" for "Store"), the two timed in interleaved rounds of a process a
// side, and the ratios are printed at the end. The raw side is what a hand-written DAO would do: one prepared
// statement, bound values, rows read into plain structs.
#include "platform/store/ObjectStore.h"

#include "Ratios.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <map>

namespace {

const store::EntityDescription kMessage{"DSChatMessage",
                                        {{"msg_id", store::FieldType::Integer64, store::kIndexed},
                                         {"msg_content", store::FieldType::Text},
                                         {"sender_id", store::FieldType::Integer64, store::kIndexed},
                                         {"send_datetime", store::FieldType::Double}}};

constexpr int kRows = 10000;
constexpr int kSenders = 50;

std::string freshPath(const char* name) {
  auto dir = std::filesystem::temp_directory_path() / ("tvapp-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  auto path = dir / name;
  std::filesystem::remove(path);
  std::filesystem::remove(path.string() + "-wal");
  std::filesystem::remove(path.string() + "-shm");
  return path.string();
}

std::string content(int64_t i) { return "你好，这是第 " + std::to_string(i) + " 条消息"; }

void fill(store::ObjectStore& s, int64_t first, int count) {
  for (int64_t i = first; i < first + count; ++i) {
    auto m = s.create(kMessage);
    m->setInteger("msg_id", 1700000000000 + i);
    m->setText("msg_content", content(i));
    m->setInteger("sender_id", i % kSenders);
    m->setReal("send_datetime", 1700000000.0 + static_cast<double>(i));
  }
}

bool openStore(store::ObjectStore& s, const char* name, int rows, benchmark::State& state) {
  if (!s.open(freshPath(name), {kMessage})) {
    state.SkipWithError("store did not open");
    return false;
  }
  fill(s, 0, rows);
  if (rows && !s.saveAndWait()) {
    state.SkipWithError("save failed");
    return false;
  }
  return true;
}

// The raw side: the table the store makes for kMessage, with the same indexes and settings.
class RawDb {
 public:
  explicit RawDb(const char* name) {
    // Opened as the store opens its file: one thread at a time, without SQLite's own lock.
    sqlite3_open_v2(freshPath(name).c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    exec(
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
        "CREATE TABLE m (_pk INTEGER PRIMARY KEY AUTOINCREMENT, msg_id INTEGER, msg_content TEXT,"
        " sender_id INTEGER, send_datetime REAL);"
        "CREATE INDEX m_msg_id ON m (msg_id); CREATE INDEX m_sender_id ON m (sender_id)");
    insert_ = prepare("INSERT INTO m (_pk, msg_id, msg_content, sender_id, send_datetime) VALUES (?, ?, ?, ?, ?)");
  }
  ~RawDb() {
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
  }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  void exec(const char* sql) { sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, sql, -1, &s, nullptr);
    return s;
  }
  void fill(int64_t first, int count) {
    exec("BEGIN IMMEDIATE");
    for (int64_t i = first; i < first + count; ++i) {
      std::string text = content(i);
      sqlite3_bind_int64(insert_, 1, i + 1);
      sqlite3_bind_int64(insert_, 2, 1700000000000 + i);
      sqlite3_bind_text(insert_, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
      sqlite3_bind_int64(insert_, 4, i % kSenders);
      sqlite3_bind_double(insert_, 5, 1700000000.0 + static_cast<double>(i));
      sqlite3_step(insert_);
      sqlite3_reset(insert_);
    }
    exec("COMMIT");
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
};

struct RawRow {
  int64_t id;
  int64_t msgId;
  std::string content;
  int64_t senderId;
  double sendTime;
};

RawRow readRow(sqlite3_stmt* s) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
  return {sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1),
          std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, 2))), sqlite3_column_int64(s, 3),
          sqlite3_column_double(s, 4)};
}

std::vector<RawRow> readAll(sqlite3_stmt* s) {
  std::vector<RawRow> rows;
  while (sqlite3_step(s) == SQLITE_ROW) rows.push_back(readRow(s));
  sqlite3_reset(s);
  return rows;
}

}  // namespace

// 1000 new rows created and written with one save.
static void BM_Insert1000AndSave_Store(benchmark::State& state) {
  store::ObjectStore s;
  if (!openStore(s, "insert.sqlite", 0, state)) return;
  int64_t next = 0;
  for (auto _ : state) {
    fill(s, next, 1000);
    next += 1000;
    if (!s.saveAndWait()) state.SkipWithError("save failed");
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

static void BM_Insert1000AndSave_Raw(benchmark::State& state) {
  RawDb db("insert-raw.sqlite");
  int64_t next = 0;
  for (auto _ : state) {
    db.fill(next, 1000);
    next += 1000;
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

// The first row with a given field value (queryByMid:) among 10,000 saved rows.
static void BM_FindFirstByField_Store(benchmark::State& state) {
  store::ObjectStore s;
  if (!openStore(s, "find.sqlite", kRows, state)) return;
  int64_t i = 0;
  for (auto _ : state) {
    auto found = s.findFirstByField(kMessage, "msg_id", 1700000000000 + (i++ * 7919) % kRows);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations());
}

static void BM_FindFirstByField_Raw(benchmark::State& state) {
  RawDb db("find-raw.sqlite");
  db.fill(0, kRows);
  sqlite3_stmt* s = db.prepare(
      "SELECT _pk, msg_id, msg_content, sender_id, send_datetime FROM m WHERE msg_id = ? ORDER BY _pk LIMIT 1");
  int64_t i = 0;
  for (auto _ : state) {
    sqlite3_bind_int64(s, 1, 1700000000000 + (i++ * 7919) % kRows);
    std::optional<RawRow> found;
    if (sqlite3_step(s) == SQLITE_ROW) found = readRow(s);
    sqlite3_reset(s);
    benchmark::DoNotOptimize(found);
  }
  sqlite3_finalize(s);
  state.SetItemsProcessed(state.iterations());
}

// All rows of one sender (findByField): 200 of 10,000, in insertion order.
static void BM_FindAllByField_Store(benchmark::State& state) {
  store::ObjectStore s;
  if (!openStore(s, "findall.sqlite", kRows, state)) return;
  int64_t i = 0;
  for (auto _ : state) {
    auto found = s.findByField(kMessage, "sender_id", i++ % kSenders);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations());
}

static void BM_FindAllByField_Raw(benchmark::State& state) {
  RawDb db("findall-raw.sqlite");
  db.fill(0, kRows);
  sqlite3_stmt* s =
      db.prepare("SELECT _pk, msg_id, msg_content, sender_id, send_datetime FROM m WHERE sender_id = ? ORDER BY _pk");
  int64_t i = 0;
  for (auto _ : state) {
    sqlite3_bind_int64(s, 1, i++ % kSenders);
    auto found = readAll(s);
    benchmark::DoNotOptimize(found);
  }
  sqlite3_finalize(s);
  state.SetItemsProcessed(state.iterations());
}

// The same sender's rows newest first: the sort is SQLite's on both sides.
static void BM_FindAllSorted_Store(benchmark::State& state) {
  store::ObjectStore s;
  if (!openStore(s, "sorted.sqlite", kRows, state)) return;
  int64_t i = 0;
  for (auto _ : state) {
    auto found = s.findAll(kMessage, store::Predicate::equal("sender_id", i++ % kSenders), {{"send_datetime", false}});
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations());
}

static void BM_FindAllSorted_Raw(benchmark::State& state) {
  RawDb db("sorted-raw.sqlite");
  db.fill(0, kRows);
  sqlite3_stmt* s = db.prepare(
      "SELECT _pk, msg_id, msg_content, sender_id, send_datetime FROM m WHERE sender_id = ? ORDER BY send_datetime "
      "DESC, _pk");
  int64_t i = 0;
  for (auto _ : state) {
    sqlite3_bind_int64(s, 1, i++ % kSenders);
    auto found = readAll(s);
    benchmark::DoNotOptimize(found);
  }
  sqlite3_finalize(s);
  state.SetItemsProcessed(state.iterations());
}

// Opening a store the last run closed cleanly, as every start does: empty, and holding 100,000 chat
// messages (about 10 MB). Whole files as this store left them are not read through at open, so the
// two should cost alike.
void BM_OpenClosedStore(benchmark::State& state) {
  const auto rows = static_cast<int>(state.range(0));
  const std::string name = "open-" + std::to_string(rows) + ".sqlite";
  std::string path;
  {
    store::ObjectStore s;
    if (!openStore(s, name.c_str(), rows, state)) return;
    path = s.path();
  }
  for (auto _ : state) {
    store::ObjectStore s;
    if (!s.open(path, {kMessage})) return state.SkipWithError("the store did not open again");
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_OpenClosedStore)->Arg(0)->Arg(100'000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  bench::compare("store: open with 100,000 messages / empty", "BM_OpenClosedStore/100000", "BM_OpenClosedStore/0", 1.5,
                 bench::Clock::Cpu);
  // Each store benchmark has a raw twin doing the same work with SQLite's own calls, reading the same
  // rows and columns, timed side by side in rounds (Ratios.h). A find is what a long chat waits on
  // at every page: within 1.5 times.
#define TVAPP_STORE_PAIR(name, goal)                                                           \
  bench::inRounds("store: " #name " / raw SQLite", {"BM_" #name "_Store", &BM_##name##_Store}, \
                  {"BM_" #name "_Raw", &BM_##name##_Raw}, goal, bench::Clock::Cpu)
  TVAPP_STORE_PAIR(Insert1000AndSave, 2.0);
  TVAPP_STORE_PAIR(FindFirstByField, 1.5);
  TVAPP_STORE_PAIR(FindAllByField, 1.5);
  TVAPP_STORE_PAIR(FindAllSorted, 1.5);
#undef TVAPP_STORE_PAIR
  const int status = bench::runMain(argc, argv);
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("tvapp-bench-" + std::to_string(getpid())), ec);
  return status;
}

// The store under faults of the disk, made as SQLite's own tests make them: a file layer (VFS)
// wrapped around the default one fails writes with "disk full" or an I/O error on demand.
#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/store/ObjectStore.h"
#include "platform/store/UnsavedChanges.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

using store::EntityDescription;
using store::FieldType;
using store::ObjectStore;

namespace {

const EntityDescription kMessage{"DSChatMessage", {{"msg_id", FieldType::Integer64}, {"msg_content", FieldType::Text}}};

// The code every write, truncation, sync and shared-memory mapping fails with; 0 lets them through.
std::atomic<int> g_failWith{0};

struct FaultFile {
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }

int faultClose(sqlite3_file* f) {
  int rc = realOf(f)->pMethods ? realOf(f)->pMethods->xClose(realOf(f)) : SQLITE_OK;
  sqlite3_free(realOf(f));
  return rc;
}
int faultRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
  return realOf(f)->pMethods->xRead(realOf(f), buf, n, at);
}
int faultWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
  if (int code = g_failWith.load()) return code;
  return realOf(f)->pMethods->xWrite(realOf(f), buf, n, at);
}
int faultTruncate(sqlite3_file* f, sqlite3_int64 size) {
  if (int code = g_failWith.load()) return code;
  return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int faultSync(sqlite3_file* f, int flags) {
  if (int code = g_failWith.load()) return code;
  return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int faultFileSize(sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
int faultLock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xLock(realOf(f), level); }
int faultUnlock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xUnlock(realOf(f), level); }
int faultCheckReservedLock(sqlite3_file* f, int* out) {
  return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int faultFileControl(sqlite3_file* f, int op, void* arg) {
  return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int faultSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int faultDeviceCharacteristics(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int faultShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  // Making the shared-memory file writes it too: a full disk refuses it.
  if (int code = g_failWith.load()) return code;
  return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
}
int faultShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void faultShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int faultShmUnmap(sqlite3_file* f, int deleteFlag) { return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag); }

const sqlite3_io_methods kFaultMethods = {
    2,
    faultClose,
    faultRead,
    faultWrite,
    faultTruncate,
    faultSync,
    faultFileSize,
    faultLock,
    faultUnlock,
    faultCheckReservedLock,
    faultFileControl,
    faultSectorSize,
    faultDeviceCharacteristics,
    faultShmMap,
    faultShmLock,
    faultShmBarrier,
    faultShmUnmap,
    nullptr,
    nullptr,
};

sqlite3_vfs* baseVfs() {
  static sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
  return base;
}

int faultOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* wrapper = reinterpret_cast<FaultFile*>(file);
  wrapper->base.pMethods = nullptr;
  wrapper->real = static_cast<sqlite3_file*>(sqlite3_malloc(baseVfs()->szOsFile));
  if (!wrapper->real) return SQLITE_NOMEM;
  std::memset(wrapper->real, 0, static_cast<size_t>(baseVfs()->szOsFile));
  int rc = baseVfs()->xOpen(baseVfs(), name, wrapper->real, flags, outFlags);
  if (rc != SQLITE_OK) {
    if (wrapper->real->pMethods) wrapper->real->pMethods->xClose(wrapper->real);
    sqlite3_free(wrapper->real);
    return rc;
  }
  wrapper->base.pMethods = &kFaultMethods;
  return SQLITE_OK;
}

// The default file layer with faultOpen in front; every store opened meanwhile goes through it.
class FaultVfs {
 public:
  FaultVfs() {
    vfs_ = *baseVfs();
    vfs_.zName = "fault";
    vfs_.szOsFile = static_cast<int>(sizeof(FaultFile));
    vfs_.xOpen = faultOpen;
    vfs_.pNext = nullptr;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~FaultVfs() {
    g_failWith = 0;
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(baseVfs(), 1);
  }

 private:
  sqlite3_vfs vfs_;
};

std::vector<std::string> contents(ObjectStore& store) {
  std::vector<std::string> out;
  for (const auto& row : store.findAll(kMessage).valueOr({})) out.push_back(row->text("msg_content").value_or(""));
  return out;
}

bool damagedCopyIn(const std::string& folder, const std::string& name) {
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(name + ".damaged-")) return true;
  return false;
}

}  // namespace

// A full disk or an I/O error at start says nothing about the file: it is not moved aside, the
// run goes on in memory, and once the fault is gone the next start finds every row again.
TEST(StoreFault, AFullDiskOrAnIoErrorAtStartLeavesTheStoreFileToBeUsedAgain) {
  FaultVfs vfs;
  struct Case {
    const char* what;
    int code;
    const char* said;
  };
  const std::vector<Case> cases = {{"disk full", SQLITE_FULL, "full"}, {"I/O error", SQLITE_IOERR_WRITE, "I/O"}};
  const std::string folder = foundation::paths::applicationSupport();
  for (const auto& c : cases) {
    const std::string name = std::string("Fault") + std::to_string(&c - cases.data()) + ".sqlite";
    const std::string path = foundation::paths::join(folder, name);
    ASSERT_TRUE(ObjectStore::setupDefaultStore(name, {kMessage})) << c.what;
    auto& store = ObjectStore::defaultStore();
    store.create(kMessage)->setText("msg_content", "聊天记录");
    ASSERT_TRUE(store.saveAndWait()) << c.what;

    // The disk fills while the program runs: the save fails, nothing is lost from memory, and it
    // goes through once there is room again.
    store.create(kMessage)->setText("msg_content", "收藏");
    g_failWith = c.code;
    {
      foundation::log::ScopedCapture log;
      auto saved = store.saveAndWait();
      EXPECT_FALSE(saved) << c.what;
      EXPECT_NE(saved.error().find(c.said), std::string::npos) << c.what << ": " << saved.error();
    }
    EXPECT_TRUE(store.hasChanges()) << c.what;
    g_failWith = 0;
    ASSERT_TRUE(store.saveAndWait()) << c.what;
    ObjectStore::cleanUpDefaultStore();

    std::string before;
    ASSERT_TRUE(foundation::paths::readFile(path, before));
    g_failWith = c.code;
    {
      foundation::log::ScopedCapture log;
      auto opened = ObjectStore::setupDefaultStore(name, {kMessage});
      EXPECT_FALSE(opened) << c.what;
      EXPECT_EQ(store.fileProblem(), ObjectStore::FileProblem::Unavailable) << c.what;
      EXPECT_TRUE(log.contains("left as it is")) << c.what << ": " << log.joined();
      EXPECT_FALSE(log.contains("moved aside")) << c.what << ": " << log.joined();
      // The run goes on in memory.
      store.create(kMessage)->setText("msg_content", "本次");
      EXPECT_EQ(contents(store), std::vector<std::string>{"本次"}) << c.what;
      EXPECT_FALSE(store.saveAndWait()) << c.what;
    }
    g_failWith = 0;
    EXPECT_FALSE(damagedCopyIn(folder, name)) << c.what;
    std::string after;
    ASSERT_TRUE(foundation::paths::readFile(path, after));
    EXPECT_EQ(after, before) << c.what;

    ASSERT_TRUE(ObjectStore::setupDefaultStore(name, {kMessage})) << c.what;
    EXPECT_EQ(store.fileProblem(), ObjectStore::FileProblem::None);
    EXPECT_EQ(contents(store), (std::vector<std::string>{"聊天记录", "收藏"})) << c.what;
    ObjectStore::cleanUpDefaultStore();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
  }
}

// A store file replaced by garbage is what SQLite calls not a database: it goes aside, kept as it
// was, and a fresh store takes its place. When it cannot be moved, the log says so, and it is
// neither reused nor overwritten.
TEST(StoreFault, AGarbageStoreFileGoesAsideAndAFailedMoveIsSaidAsSuch) {
  const std::string folder = foundation::paths::applicationSupport();
  const std::string path = foundation::paths::join(folder, "Garbage.sqlite");
  const std::string garbage(8192, '\x7f');
  foundation::ManualClock clock(1.8e9);
  foundation::Clock::install(&clock);

  // The name it would go aside to is taken by a folder with something in it: rename fails.
  const std::string aside = path + ".damaged-1800000000";
  std::filesystem::create_directories(aside + "/held");
  ASSERT_TRUE(foundation::paths::writeFileAtomically(path, garbage));
  {
    foundation::log::ScopedCapture log;
    EXPECT_FALSE(ObjectStore::setupDefaultStore("Garbage.sqlite", {kMessage}));
    EXPECT_EQ(ObjectStore::defaultStore().fileProblem(), ObjectStore::FileProblem::Damaged);
    EXPECT_TRUE(log.contains("could not be moved aside")) << log.joined();
    EXPECT_FALSE(log.contains("was moved aside")) << log.joined();
  }
  std::string bytes;
  ASSERT_TRUE(foundation::paths::readFile(path, bytes));
  EXPECT_EQ(bytes, garbage);
  std::filesystem::remove_all(aside);

  {
    foundation::log::ScopedCapture log;
    ASSERT_TRUE(ObjectStore::setupDefaultStore("Garbage.sqlite", {kMessage}));
    EXPECT_TRUE(log.contains("was moved aside to " + aside)) << log.joined();
  }
  ObjectStore::defaultStore().create(kMessage)->setText("msg_content", "新的");
  ASSERT_TRUE(ObjectStore::defaultStore().saveAndWait());
  ObjectStore::cleanUpDefaultStore();
  ASSERT_TRUE(foundation::paths::readFile(aside, bytes));
  EXPECT_EQ(bytes, garbage);
  foundation::Clock::install(nullptr);
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
  std::filesystem::remove(aside);
}

// A disk that fills while the program runs: the first failed save is told (once, however many
// saves fail after it), the changes stay in memory, and the save that works again is told too and
// writes them all. The tests' own fault (setSaveFaultForTesting) fails saves the same way.
TEST(StoreFault, ASaveFailingInUseIsToldOnceAndWhatItHeldIsWrittenWhenSavesWorkAgain) {
  FaultVfs vfs;
  testing_support::TempDir dir;
  struct Case {
    const char* what;
    std::function<void(ObjectStore&, bool)> fail;
  };
  const std::vector<Case> cases = {
      {"disk full", [](ObjectStore&, bool on) { g_failWith = on ? SQLITE_FULL : 0; }},
      {"test fault",
       [](ObjectStore& store, bool on) {
         store.setSaveFaultForTesting(on ? std::optional<std::string>("database or disk is full") : std::nullopt);
       }},
  };
  for (const auto& c : cases) {
    const std::string path = dir.file(std::string(c.what) + ".sqlite");
    ObjectStore store;
    ASSERT_TRUE(store.open(path, {kMessage})) << c.what;
    std::vector<std::string> heard;
    auto& centre = foundation::NotificationCenter::defaultCenter();
    for (const char* name : {store::kSaveFailedNotification, store::kSavedAgainNotification})
      centre.addObserver(
          name,
          [&heard, &store, name](const foundation::Notification& note) {
            if (note.sender == &store) heard.push_back(name);
          },
          &heard);

    store.create(kMessage)->setText("msg_content", "一");
    ASSERT_TRUE(store.saveAndWait()) << c.what;
    c.fail(store, true);
    {
      foundation::log::ScopedCapture quiet;
      for (const char* text : {"二", "三"}) {
        store.create(kMessage)->setText("msg_content", text);
        EXPECT_FALSE(store.saveAndWait()) << c.what;
        EXPECT_TRUE(store.isFailingToSaveForTesting()) << c.what;
      }
    }
    EXPECT_EQ(heard, std::vector<std::string>{store::kSaveFailedNotification}) << c.what;
    EXPECT_EQ(contents(store), (std::vector<std::string>{"一", "二", "三"})) << c.what;
    c.fail(store, false);
    ASSERT_TRUE(store.saveAndWait()) << c.what;
    EXPECT_FALSE(store.isFailingToSaveForTesting()) << c.what;
    EXPECT_EQ(heard, (std::vector<std::string>{store::kSaveFailedNotification, store::kSavedAgainNotification}))
        << c.what;
    centre.removeObserver(&heard);
    store.close();
    ASSERT_TRUE(store.open(path, {kMessage})) << c.what;
    EXPECT_EQ(contents(store), (std::vector<std::string>{"一", "二", "三"})) << c.what;
  }
}

// A disk full before an entity was ever used: its table cannot be made. That fails as a save
// fails: the objects are kept and found in memory, the failure is told once, and the first save
// that works makes the table and writes them, with the ids they were given.
TEST(StoreFault, ATableThatCannotBeMadeKeepsItsObjectsInMemoryUntilASaveCanMakeIt) {
  FaultVfs vfs;
  testing_support::TempDir dir;
  const EntityDescription kConversation{"DSConversation", {{"channel", FieldType::Integer64}}};
  struct Case {
    const char* what;
    std::function<void(ObjectStore&, bool)> fail;
  };
  const std::vector<Case> cases = {
      {"disk full", [](ObjectStore&, bool on) { g_failWith = on ? SQLITE_FULL : 0; }},
      {"test fault",
       [](ObjectStore& store, bool on) {
         store.setSaveFaultForTesting(on ? std::optional<std::string>("database or disk is full") : std::nullopt);
       }},
  };
  for (const auto& c : cases) {
    const std::string path = dir.file(std::string(c.what) + ".sqlite");
    ObjectStore store;
    // Another entity's table was made and saved to before the disk filled.
    ASSERT_TRUE(store.open(path, {kConversation})) << c.what;
    store.create(kConversation)->setInteger("channel", 7);
    ASSERT_TRUE(store.saveAndWait()) << c.what;
    int failedTold = 0;
    auto& centre = foundation::NotificationCenter::defaultCenter();
    centre.addObserver(
        store::kSaveFailedNotification,
        [&failedTold, &store](const foundation::Notification& note) { failedTold += note.sender == &store; },
        &failedTold);

    c.fail(store, true);
    {
      foundation::log::ScopedCapture log;
      auto first = store.create(kMessage);
      ASSERT_TRUE(first) << c.what;
      first->setText("msg_content", "第一条");
      EXPECT_TRUE(log.contains("kept in memory")) << c.what << ": " << log.joined();
      EXPECT_EQ(contents(store), std::vector<std::string>{"第一条"}) << c.what;
      EXPECT_EQ(store.findByObjectId(kMessage, first->objectId()).valueOr(nullptr), first) << c.what;
      EXPECT_FALSE(store.saveAndWait()) << c.what;
      store.create(kMessage)->setText("msg_content", "第二条");
      EXPECT_FALSE(store.saveAndWait()) << c.what;
    }
    EXPECT_EQ(failedTold, 1) << c.what;
    EXPECT_EQ(contents(store), (std::vector<std::string>{"第一条", "第二条"})) << c.what;

    c.fail(store, false);
    ASSERT_TRUE(store.saveAndWait()) << c.what;
    auto third = store.create(kMessage);
    third->setText("msg_content", "第三条");
    ASSERT_TRUE(store.saveAndWait()) << c.what;
    centre.removeObserver(&failedTold);
    store.close();

    ASSERT_TRUE(store.open(path, {kConversation, kMessage})) << c.what;
    EXPECT_EQ(contents(store), (std::vector<std::string>{"第一条", "第二条", "第三条"})) << c.what;
    EXPECT_EQ(store.findAll(kConversation).valueOr({}).size(), 1u) << c.what;
    // Ids go on after those given in memory: none is handed out twice.
    EXPECT_GT(store.create(kMessage)->objectId(), third->objectId()) << c.what;
  }
}

namespace store_test {

// Changes a save could not write, kept beside the file as the program ends: the next open takes
// them back as unsaved changes (created, changed and deleted rows alike, texts that are not UTF-8
// too), the save that works writes them and the side file goes. Taken back and then lost to a kill
// before a save, they are taken back again; taken back after a save that wrote them but left the
// side file, they are not made twice. A store that cannot be opened takes them back as well, and
// keeps them again with its own.
TEST(StoreFault, ChangesKeptAsideAtTheEndAreTakenBackAtTheNextOpen) {
  using store::EntityDescription;
  using store::FieldType;
  using store::ObjectStore;
  const EntityDescription message{"DSChatMessage",
                                  {{"msg_id", FieldType::Integer64}, {"msg_content", FieldType::Text}}};
  const EntityDescription other{"Other", {{"n", FieldType::Integer64}}};
  testing_support::TempDir dir;
  const std::string path = dir.file("kept.sqlite");
  auto texts = [&](ObjectStore& store) {
    std::vector<std::string> out;
    for (const auto& row : store.findAll(message).valueOr({})) out.push_back(row->text("msg_content").value_or(""));
    return out;
  };
  const std::string bytes("\xff\xfe 字", 5);
  {
    ObjectStore store;
    ASSERT_TRUE(store.open(path, {message}));
    for (const char* text : {"一", "二", "三"}) store.create(message)->setText("msg_content", text);
    ASSERT_TRUE(store.saveAndWait());
    store.setSaveFaultForTesting("database or disk is full");
    auto rows = store.findAll(message).valueOr({});
    rows[0]->setText("msg_content", "一改");
    store.remove(rows[1]);
    store.create(message)->setText("msg_content", bytes);
    store.create(other)->setInteger("n", 5);
    foundation::log::ScopedCapture quiet;
    EXPECT_FALSE(store.saveAndWait());
    ASSERT_TRUE(store.keepUnsavedChanges());
    store.close();
  }
  const std::vector<std::string> expected{"一改", "三", bytes};
  ObjectStore store;
  for (int run = 0; run < 2; ++run) {
    // The second run plays a kill after the first took them back: nothing was saved.
    ASSERT_TRUE(store.open(path, {message}));
    EXPECT_EQ(texts(store), expected) << run;
    EXPECT_TRUE(store.hasChanges()) << run;
    store.close();
  }
  ASSERT_TRUE(store.open(path, {message}));
  std::string keptFile;
  ASSERT_TRUE(foundation::paths::readFile(store.keptChangesPath(), keptFile));
  ASSERT_TRUE(store.saveAndWait());
  // The other entity was not used: the side file keeps it alone.
  ASSERT_TRUE(std::filesystem::exists(store.keptChangesPath()));
  store.close();
  // A save that wrote them, and an end before the side file went: not made twice.
  ASSERT_TRUE(foundation::paths::writeFileAtomically(store.keptChangesPath(), keptFile));
  ASSERT_TRUE(store.open(path, {message, other}));
  EXPECT_EQ(texts(store), expected);
  ASSERT_TRUE(store.saveAndWait());
  EXPECT_FALSE(std::filesystem::exists(store.keptChangesPath()));
  store.close();
  ASSERT_TRUE(store.open(path, {message, other}));
  EXPECT_EQ(texts(store), expected);
  auto others = store.findAll(other).valueOr({});
  ASSERT_EQ(others.size(), 1u);
  EXPECT_EQ(others[0]->integer("n"), 5);
  EXPECT_FALSE(store.hasChanges());
  store.close();

  // A store that cannot be opened (here: a folder where its file should be) runs in memory: what
  // was kept is seen, and kept again with this run's changes.
  const std::string blocked = dir.file("blocked.sqlite");
  std::filesystem::create_directories(blocked);
  ASSERT_TRUE(foundation::paths::writeFileAtomically(blocked + "-unsaved", keptFile));
  {
    foundation::log::ScopedCapture quiet;
    EXPECT_FALSE(store.open(blocked, {message}));
  }
  EXPECT_EQ(texts(store), (std::vector<std::string>{"一改", bytes}));
  store.create(message)->setText("msg_content", "四");
  ASSERT_TRUE(store.keepUnsavedChanges());
  store.close();
  {
    foundation::log::ScopedCapture quiet;
    EXPECT_FALSE(store.open(blocked, {message}));
  }
  EXPECT_EQ(texts(store), (std::vector<std::string>{"一改", bytes, "四"}));
  auto kept = store.findAll(other).valueOr({});
  ASSERT_EQ(kept.size(), 1u);
  store.close();
}

}  // namespace store_test

namespace store_test {

// Kept changes of an earlier run, taken back beside what the file got since: a kept row whose id
// the file now holds with other values (written by a run that did not see them) is added, never
// put over it; a change kept to a row the file still holds as it was is made to that row; a row
// the file holds as kept already is not made twice.
TEST(StoreFault, KeptChangesAreAddedBesideRowsWrittenSinceAndNeverReplaceThem) {
  using store::ObjectStore;
  const store::EntityDescription message{"DSChatMessage", {{"msg_content", store::FieldType::Text}}};
  testing_support::TempDir dir;
  const std::string path = dir.file("chat.sqlite");
  auto sorted = [](std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
  };
  auto texts = [&](ObjectStore& store) {
    std::vector<std::string> out;
    for (const auto& row : store.findAll(message).valueOr({})) out.push_back(row->text("msg_content").value_or(""));
    return sorted(out);
  };
  foundation::log::ScopedCapture quiet;
  ObjectStore store;
  ASSERT_TRUE(store.open(path, {message}));
  store.create(message)->setText("msg_content", "早先的消息");
  ASSERT_TRUE(store.saveAndWait());
  // A run whose saves fail: a new row, and a change to the saved one, kept at its end.
  store.setSaveFaultForTesting("database or disk is full");
  store.findAll(message).valueOr({})[0]->setText("msg_content", "早先的消息（改）");
  store.create(message)->setText("msg_content", "满盘退出的消息Q1");
  ASSERT_TRUE(store.keepUnsavedChanges());
  std::string kept;
  ASSERT_TRUE(foundation::paths::readFile(store.keptChangesPath(), kept));
  store.close();
  store.setSaveFaultForTesting(std::nullopt);

  struct Case {
    const char* what;
    std::function<void(ObjectStore&)> since;  // what a later run wrote before the file was read
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"nothing written since", [](ObjectStore&) {}, {"早先的消息（改）", "满盘退出的消息Q1"}},
      {"the kept row's id taken by a row written since",
       [&](ObjectStore& s) { s.create(message)->setText("msg_content", "发送中应用被杀的消息K9"); },
       {"发送中应用被杀的消息K9", "早先的消息（改）", "满盘退出的消息Q1"}},
      {"the changed row changed since",
       [&](ObjectStore& s) { s.findAll(message).valueOr({})[0]->setText("msg_content", "后来改的"); },
       {"后来改的", "早先的消息（改）", "满盘退出的消息Q1"}},
      {"both written already (a save, then an end before the file went)",
       [&](ObjectStore& s) {
         s.findAll(message).valueOr({})[0]->setText("msg_content", "早先的消息（改）");
         s.create(message)->setText("msg_content", "满盘退出的消息Q1");
       },
       {"早先的消息（改）", "满盘退出的消息Q1"}},
  };
  std::string start;
  ASSERT_TRUE(foundation::paths::readFile(path, start));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The store as the kept run left it, and a later run that did not take the changes back.
    for (const char* suffix : {"-wal", "-shm", "-closed", "-unsaved"}) std::filesystem::remove(path + suffix);
    ASSERT_TRUE(foundation::paths::writeFileAtomically(path, start));
    ASSERT_TRUE(store.open(path, {message}));
    c.since(store);
    ASSERT_TRUE(store.saveAndWait());
    store.close();
    ASSERT_TRUE(foundation::paths::writeFileAtomically(store.keptChangesPath(), kept));
    ASSERT_TRUE(store.open(path, {message}));
    EXPECT_EQ(texts(store), sorted(c.expected));
    ASSERT_TRUE(store.saveAndWait());
    store.close();
    ASSERT_TRUE(store.open(path, {message}));
    EXPECT_EQ(texts(store), sorted(c.expected));
    EXPECT_FALSE(std::filesystem::exists(store.keptChangesPath()));
    store.close();
  }
}

// Kept changes that cannot be read (cut short, overwritten, or a line that does not match what
// follows) are moved aside, kept for a person to look at, and told once; the next start finds
// nothing.
TEST(StoreFault, ADamagedKeptChangesFileIsMovedAsideAndTold) {
  using store::ObjectStore;
  const std::string folder = foundation::paths::applicationSupport();
  const std::string name = "damaged-kept.sqlite";
  const std::string path = foundation::paths::join(folder, name);
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"cut", "{\"DSChatMessage\": {\"rows\": [{\"id\""},
      {"not JSON", std::string("\x01\x02\x03", 3)},
      {"empty", ""},
      {"a line that does not match", "kept 12 00000000deadbeef\n{\"A\": {}}   "},
  };
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    ObjectStore::cleanUpDefaultStore();
    ASSERT_TRUE(foundation::paths::writeFileAtomically(path + "-unsaved", text));
    {
      foundation::log::ScopedCapture quiet;
      ASSERT_TRUE(ObjectStore::setupDefaultStore(name));
    }
    EXPECT_TRUE(ObjectStore::defaultStore().damagedAtStart().keptChangesDamaged);
    EXPECT_FALSE(ObjectStore::defaultStore().damagedAtStart().found);
    EXPECT_FALSE(std::filesystem::exists(path + "-unsaved"));
    int aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string file = entry.path().filename().string();
      if (!file.starts_with(name + "-unsaved.damaged-")) continue;
      std::string kept;
      EXPECT_TRUE(foundation::paths::readFile(entry.path().string(), kept));
      EXPECT_EQ(kept, text);
      std::filesystem::remove(entry.path());
      ++aside;
    }
    EXPECT_EQ(aside, 1);
    ObjectStore::cleanUpDefaultStore();
    ASSERT_TRUE(ObjectStore::setupDefaultStore(name));
    EXPECT_FALSE(ObjectStore::defaultStore().damagedAtStart().keptChangesDamaged);
  }
  ObjectStore::cleanUpDefaultStore();
}

}  // namespace store_test

namespace store_test {

// The chat's conversations and messages as the store keeps them: a message names its conversation,
// whose sender it is read by.
struct ChatRows {
  const store::EntityDescription conversation{"DSConversation", {{"sender_id", store::FieldType::Integer64}}};
  const store::EntityDescription message{
      "DSChatMessage",
      {{"msg_content", store::FieldType::Text},
       {"conversation", store::FieldType::Integer64, store::kIndexed, "", "DSConversation"}}};

  // A message in a conversation of its own from `sender`.
  void add(store::ObjectStore& store, int64_t sender, const std::string& text) const {
    auto c = store.create(conversation);
    c->setInteger("sender_id", sender);
    auto m = store.create(message);
    m->setText("msg_content", text);
    m->setInteger("conversation", c->objectId());
  }
  // Each message's text, by the sender of the conversation it names.
  std::map<int64_t, std::vector<std::string>> bySender(store::ObjectStore& store) const {
    std::map<int64_t, std::vector<std::string>> out;
    for (const auto& m : store.findAll(message).valueOr({})) {
      auto c = store.findByObjectId(conversation, m->integer("conversation").value_or(-1)).valueOr(nullptr);
      out[c ? c->integer("sender_id").value_or(-1) : -1].push_back(m->text("msg_content").value_or(""));
    }
    return out;
  }
};

// A kept row taken back under a new id (the file holds another row under its own, written by a run
// that did not see it) is followed by the kept rows that point at it: a kept message stays in its
// own conversation, never the one that took its id. Whichever entity is used first; and where the
// messages wait unused while the conversation moves and everything is kept again.
TEST(StoreFault, KeptRowsThatPointAtAMovedRowMoveWithIt) {
  using store::EntityDescription;
  using store::FieldType;
  using store::ObjectStore;
  const ChatRows rows;
  const auto& conversation = rows.conversation;
  const auto& message = rows.message;
  testing_support::TempDir dir;
  const std::string path = dir.file("chat.sqlite");
  foundation::log::ScopedCapture quiet;
  ObjectStore store;
  auto chat = [&](int64_t sender, const std::string& text) { rows.add(store, sender, text); };
  // Signed out (sender 0) on a full disk: kept at the end.
  ASSERT_TRUE(store.open(path, {conversation, message}));
  store.setSaveFaultForTesting("database or disk is full");
  chat(0, "满盘退出的消息Q1");
  ASSERT_TRUE(store.keepUnsavedChanges());
  std::string kept;
  ASSERT_TRUE(foundation::paths::readFile(store.keptChangesPath(), kept));
  store.close();
  store.setSaveFaultForTesting(std::nullopt);
  std::filesystem::remove(store.keptChangesPath());
  // Another account's chat, written by a run that did not see them: the same ids.
  ASSERT_TRUE(store.open(path, {conversation, message}));
  chat(1002, "王小二的消息");
  ASSERT_TRUE(store.saveAndWait());
  store.close();
  std::string written;
  ASSERT_TRUE(foundation::paths::readFile(path, written));

  auto chats = [&] { return rows.bySender(store); };
  const std::map<int64_t, std::vector<std::string>> expected{{0, {"满盘退出的消息Q1"}}, {1002, {"王小二的消息"}}};
  struct Case {
    const char* what;
    std::vector<EntityDescription> order;
    bool keptAgainWithMessagesUnused;
  };
  const Case cases[] = {{"the conversations used first", {conversation, message}, false},
                        {"the messages used first", {message, conversation}, false},
                        {"kept again before the messages were used", {conversation}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* suffix : {"-wal", "-shm", "-closed"}) std::filesystem::remove(path + suffix);
    ASSERT_TRUE(foundation::paths::writeFileAtomically(path, written));
    ASSERT_TRUE(foundation::paths::writeFileAtomically(store.keptChangesPath(), kept));
    ASSERT_TRUE(store.open(path, c.order));
    if (c.keptAgainWithMessagesUnused) {
      store.setSaveFaultForTesting("database or disk is full");
      EXPECT_FALSE(store.saveAndWait());
      ASSERT_TRUE(store.keepUnsavedChanges());
      store.close();
      store.setSaveFaultForTesting(std::nullopt);
      ASSERT_TRUE(store.open(path, {conversation, message}));
    }
    EXPECT_EQ(chats(), expected);
    ASSERT_TRUE(store.saveAndWait());
    store.close();
    ASSERT_TRUE(store.open(path, {conversation, message}));
    EXPECT_EQ(chats(), expected);
    EXPECT_FALSE(std::filesystem::exists(store.keptChangesPath()));
    store.close();
  }
}

// A kept removal (one row, or every row) removes the row it was made for as it was then, and never
// a row written since under the same id by a run that did not see it; removals kept without a
// record of their rows (as earlier versions kept them) are not made.
TEST(StoreFault, KeptRemovalsRemoveOnlyTheRowsTheyWereMadeFor) {
  using store::ObjectStore;
  const store::EntityDescription item{"MenuRssStore", {{"name", store::FieldType::Text}}};
  testing_support::TempDir dir;
  const std::string path = dir.file("menu.sqlite");
  foundation::log::ScopedCapture quiet;
  ObjectStore store;
  auto names = [&] {
    std::vector<std::string> out;
    for (const auto& row : store.findAll(item).valueOr({})) out.push_back(row->text("name").value_or(""));
    return out;
  };
  // A file holding two rows under ids 1 and 2.
  auto fileWith = [&](const char* first, const char* second) {
    for (const char* suffix : {"", "-wal", "-shm", "-closed", "-unsaved"}) std::filesystem::remove(path + suffix);
    EXPECT_TRUE(store.open(path, {item}));
    store.create(item)->setText("name", first);
    store.create(item)->setText("name", second);
    EXPECT_TRUE(store.saveAndWait());
    store.close();
    std::string bytes;
    EXPECT_TRUE(foundation::paths::readFile(path, bytes));
    return bytes;
  };
  const std::string older = fileWith("旧一", "旧二");
  const std::string newer = fileWith("新一", "新二");
  struct Case {
    const char* what;
    std::function<void()> removal;  // made on a full disk in the older file, kept at the end
    std::vector<std::string> leftOfOlder;
  };
  const Case cases[] = {
      {"one row", [&] { store.remove(store.findAll(item).valueOr({})[0]); }, {"旧二"}},
      {"every row", [&] { ASSERT_TRUE(store.removeAll(item)); }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(foundation::paths::writeFileAtomically(path, older));
    ASSERT_TRUE(store.open(path, {item}));
    store.setSaveFaultForTesting("database or disk is full");
    c.removal();
    ASSERT_TRUE(store.keepUnsavedChanges());
    std::string kept;
    ASSERT_TRUE(foundation::paths::readFile(store.keptChangesPath(), kept));
    store.close();
    store.setSaveFaultForTesting(std::nullopt);
    for (const auto& [file, left] : {std::pair{older, c.leftOfOlder}, {newer, {"新一", "新二"}}}) {
      for (const char* suffix : {"-wal", "-shm", "-closed"}) std::filesystem::remove(path + suffix);
      ASSERT_TRUE(foundation::paths::writeFileAtomically(path, file));
      ASSERT_TRUE(foundation::paths::writeFileAtomically(store.keptChangesPath(), kept));
      ASSERT_TRUE(store.open(path, {item}));
      EXPECT_EQ(names(), left);
      ASSERT_TRUE(store.saveAndWait());
      store.close();
      ASSERT_TRUE(store.open(path, {item}));
      EXPECT_EQ(names(), left);
      store.close();
    }
  }
  // As earlier versions kept them: ids alone.
  for (const char* kept : {R"({"MenuRssStore":{"removed":[1],"removedBelow":0,"rows":[]}})",
                           R"({"MenuRssStore":{"removed":[],"removedBelow":3,"rows":[]}})"}) {
    SCOPED_TRACE(kept);
    for (const char* suffix : {"-wal", "-shm", "-closed"}) std::filesystem::remove(path + suffix);
    ASSERT_TRUE(foundation::paths::writeFileAtomically(path, newer));
    ASSERT_TRUE(foundation::paths::writeFileAtomically(store.keptChangesPath(), kept));
    ASSERT_TRUE(store.open(path, {item}));
    EXPECT_EQ(names(), (std::vector<std::string>{"新一", "新二"}));
    store.close();
  }
}

}  // namespace store_test

namespace store_test {

// An end between the write of kept changes into the room and its rename leaves them whole in the
// room: the next start takes them back from there, and sets the room aside again once they are
// saved. A room whose write was cut short is only room.
TEST(StoreFault, KeptChangesLeftWholeInTheRoomAreTakenBack) {
  using store::ObjectStore;
  const std::string name = "room-kept.sqlite";
  const std::string path = foundation::paths::join(foundation::paths::applicationSupport(), name);
  foundation::log::ScopedCapture quiet;
  auto& store = ObjectStore::defaultStore();
  for (const bool whole : {true, false}) {
    SCOPED_TRACE(whole ? "written whole" : "cut short");
    ObjectStore::cleanUpDefaultStore();
    for (const char* suffix : {"", "-wal", "-shm", "-closed", "-unsaved", "-room"})
      std::filesystem::remove(path + suffix);
    ASSERT_TRUE(ObjectStore::setupDefaultStore(name, {kMessage}));
    ASSERT_TRUE(std::filesystem::exists(path + "-room"));
    store.setSaveFaultForTesting("database or disk is full");
    store.create(kMessage)->setText("msg_content", "杀在改名前的消息");
    EXPECT_FALSE(store.saveAndWait());
    ASSERT_TRUE(store.keepUnsavedChanges());
    store.setSaveFaultForTesting(std::nullopt);
    ObjectStore::cleanUpDefaultStore();
    // The room, written and not renamed.
    std::filesystem::rename(path + "-unsaved", path + "-room");
    if (!whole) {
      std::fstream room(path + "-room", std::ios::in | std::ios::out | std::ios::binary);
      room.seekp(40);
      room.write("\0\0\0\0", 4);
    }
    ASSERT_TRUE(ObjectStore::setupDefaultStore(name, {kMessage}));
    EXPECT_FALSE(store.damagedAtStart().keptChangesDamaged);
    EXPECT_EQ(contents(store), whole ? std::vector<std::string>{"杀在改名前的消息"} : std::vector<std::string>{});
    ASSERT_TRUE(store.saveAndWait());
    EXPECT_FALSE(std::filesystem::exists(path + "-unsaved"));
    EXPECT_EQ(std::filesystem::file_size(path + "-room"), store::UnsavedChanges::kRoomBytes);
    ObjectStore::cleanUpDefaultStore();
    ASSERT_TRUE(ObjectStore::setupDefaultStore(name, {kMessage}));
    EXPECT_EQ(contents(store), whole ? std::vector<std::string>{"杀在改名前的消息"} : std::vector<std::string>{});
    EXPECT_FALSE(store.hasChanges());
  }
  ObjectStore::cleanUpDefaultStore();
}

}  // namespace store_test

namespace store_test {

// The sentences the store has a listener say when less is kept than it promised, counted.
class CannotKeepHeard {
 public:
  explicit CannotKeepHeard(const ObjectStore& store) {
    foundation::NotificationCenter::defaultCenter().addObserver(
        store::kCannotKeepNotification,
        [this, &store](const foundation::Notification& note) {
          if (note.sender == &store) ++count;
        },
        this);
  }
  ~CannotKeepHeard() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }
  CannotKeepHeard(const CannotKeepHeard&) = delete;
  CannotKeepHeard& operator=(const CannotKeepHeard&) = delete;
  int count = 0;
};

// On a disk that stays full, a draft is begun, then texts are sent until they outgrow the room set
// aside (said once, at the crossing), then the draft grows by far more than the room holds. What
// was promised is kept: every text before the crossing, once, and the draft as it was when the
// promise was made; what was typed after it (into the draft begun earlier too) is what goes.
TEST(StoreFault, WhatWasPromisedIsKeptWhateverGrowsAfterIt) {
  if (!testing_support::onSmallDisk()) return testing_support::runOnSmallDisk(4 << 20);
  const EntityDescription draft{"Draft", {{"title", FieldType::Text}, {"body", FieldType::Text}}};
  testing_support::TempDir dir;
  testing_support::placeOnSmallDisk(dir.file("disk"));
  const std::string path = dir.file("disk") + "/promise.sqlite";
  foundation::log::ScopedCapture quiet;
  ObjectStore store;
  ASSERT_TRUE(store.open(path, {draft, kMessage}));
  store::UnsavedChanges(path).setAsideRoom();
  testing_support::leaveFree(0);
  CannotKeepHeard told(store);
  store.setSaveFaultForTesting("database or disk is full");
  auto manuscript = store.create(draft);
  manuscript->setText("title", "满盘时的标题");
  EXPECT_FALSE(store.saveAndWait());
  EXPECT_EQ(store.unsavedKeeping(), ObjectStore::Keeping::All);
  // Some 15 KB a text as it is kept: the room holds a little more than a dozen.
  std::string filler;
  for (int i = 0; i < 1250; ++i) filler += "满盘";
  auto text = [&](int n) { return "第" + std::to_string(n) + "条" + filler; };
  int crossing = 0;
  for (int n = 1; n <= 40 && !crossing; ++n) {
    store.create(kMessage)->setText("msg_content", text(n));
    EXPECT_FALSE(store.saveAndWait());
    if (store.unsavedKeeping() != ObjectStore::Keeping::All) crossing = n;
  }
  ASSERT_GT(crossing, 5);
  EXPECT_EQ(told.count, 1);
  // Typed into the draft after the crossing: half as much again as the room holds.
  for (int part = 1; part <= 4; ++part) {
    manuscript->setText("body", std::string(part * 30000, 'x'));
    EXPECT_FALSE(store.saveAndWait());
  }
  EXPECT_EQ(told.count, 1);
  EXPECT_EQ(store.unsavedKeeping(), ObjectStore::Keeping::Part);
  auto kept = store.keepUnsavedChanges();
  ASSERT_TRUE(kept);
  EXPECT_GT(*kept, 0u);
  store.close();
  store.setSaveFaultForTesting(std::nullopt);
  testing_support::giveBackRoom();

  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start ? "started again after the save" : "the start with room back");
    ASSERT_TRUE(store.open(path, {draft, kMessage}));
    const auto texts = contents(store);
    for (int n = 1; n <= crossing; ++n)
      EXPECT_EQ(std::count(texts.begin(), texts.end(), text(n)), n < crossing ? 1 : 0) << n;
    auto drafts = store.findAll(draft).valueOr({});
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts[0]->text("title").value_or(""), "满盘时的标题");
    EXPECT_EQ(drafts[0]->text("body").value_or(""), "");
    ASSERT_TRUE(store.saveAndWait());
    store.close();
  }
}

// The room set aside, cut short while the program runs (here to 1,000 bytes): what it can still
// keep is what the screen is told and what the quit keeps, by one rule; a start on the disk still
// full, taking back what it kept, is told the same again.
TEST(StoreFault, ARoomCutShortKeepsWhatItSaysItKeeps) {
  if (!testing_support::onSmallDisk()) return testing_support::runOnSmallDisk(4 << 20);
  testing_support::TempDir dir;
  testing_support::placeOnSmallDisk(dir.file("disk"));
  const std::string path = dir.file("disk") + "/cut.sqlite";
  foundation::log::ScopedCapture quiet;
  ObjectStore store;
  ASSERT_TRUE(store.open(path, {kMessage}));
  store::UnsavedChanges(path).setAsideRoom();
  testing_support::leaveFree(0);
  CannotKeepHeard told(store);
  store.setSaveFaultForTesting("database or disk is full");
  store.create(kMessage)->setText("msg_content", "第一条");
  EXPECT_FALSE(store.saveAndWait());
  std::filesystem::resize_file(path + "-room", 1000);
  // What the cut gave back to the disk is taken too: it stays full.
  testing_support::leaveFree(0);
  store.create(kMessage)->setText("msg_content", "第二条");
  EXPECT_FALSE(store.saveAndWait());
  EXPECT_EQ(store.unsavedKeeping(), ObjectStore::Keeping::All);
  EXPECT_EQ(told.count, 0);
  const std::string tooLong(2000, 'x');
  store.create(kMessage)->setText("msg_content", tooLong);
  EXPECT_FALSE(store.saveAndWait());
  EXPECT_EQ(store.unsavedKeeping(), ObjectStore::Keeping::Part);
  EXPECT_EQ(told.count, 1);
  auto kept = store.keepUnsavedChanges();
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, 1u);
  store.close();

  // Started again with the disk still full: what was kept fits where it was kept, and is said so.
  ASSERT_TRUE(store.open(path, {kMessage}));
  EXPECT_EQ(contents(store), (std::vector<std::string>{"第一条", "第二条"}));
  EXPECT_FALSE(store.saveAndWait());
  EXPECT_EQ(store.unsavedKeeping(), ObjectStore::Keeping::All);
  EXPECT_EQ(told.count, 1);
  kept = store.keepUnsavedChanges();
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, 0u);
  store.close();
  store.setSaveFaultForTesting(std::nullopt);
  testing_support::giveBackRoom();
  ASSERT_TRUE(store.open(path, {kMessage}));
  EXPECT_EQ(contents(store), (std::vector<std::string>{"第一条", "第二条"}));
  ASSERT_TRUE(store.saveAndWait());
  store.close();

  // Each size of room: what room() says fits is what write() takes in place (the file no larger
  // than the room, and read back whole), and a byte more is not (written as a new file, the room
  // left as it was).
  for (const size_t size : {size_t{0}, size_t{24}, size_t{40}, size_t{1000}, size_t{99999}, size_t{100040}}) {
    SCOPED_TRACE(size);
    const std::string sized = dir.file("sized-" + std::to_string(size) + ".sqlite");
    store::UnsavedChanges file(sized);
    auto makeRoom = [&] {
      std::filesystem::remove(file.path());
      std::ofstream(file.roomPath(), std::ios::binary) << std::string(size, '\0');
    };
    makeRoom();
    const size_t room = file.room();
    EXPECT_EQ(room, store::UnsavedChanges::textRoom(size));
    std::string back;
    if (room > 0) {
      const std::string fits(room, 'x');
      ASSERT_TRUE(file.write(fits));
      EXPECT_FALSE(std::filesystem::exists(file.roomPath()));
      EXPECT_EQ(std::filesystem::file_size(file.path()), size);
      ASSERT_EQ(file.read(back), store::UnsavedChanges::Found::Kept);
      EXPECT_EQ(back, fits);
    }
    makeRoom();
    const std::string over(room + 1, 'y');
    ASSERT_TRUE(file.write(over));
    EXPECT_EQ(std::filesystem::file_size(file.roomPath()), size);
    EXPECT_EQ(std::filesystem::file_size(file.path()), over.size());
    ASSERT_EQ(file.read(back), store::UnsavedChanges::Found::Kept);
    EXPECT_EQ(back, over);
  }
}

// The program ended at each step of taking kept changes back (the kept text's id and its
// conversation's had been taken by a run that did not see them, so they move to new ids): after
// the save that wrote them and before their file went, or after the file, made from the room, was
// emptied and before it became room again. The next start shows each text once, in its own
// conversation, says nothing of damage, and has its room again.
TEST(StoreFault, AnEndAtEachStepOfTakingKeptChangesBackStoresEachRowOnce) {
  const ChatRows rows;
  const auto& conversation = rows.conversation;
  const auto& message = rows.message;
  const std::string name = "end-at-take-back.sqlite";
  const std::string path = foundation::paths::join(foundation::paths::applicationSupport(), name);
  foundation::log::ScopedCapture quiet;
  auto& store = ObjectStore::defaultStore();
  auto chat = [&](int64_t sender, const std::string& text) { rows.add(store, sender, text); };
  auto chats = [&] { return rows.bySender(store); };
  auto start = [&] {
    ObjectStore::cleanUpDefaultStore();
    ASSERT_TRUE(ObjectStore::setupDefaultStore(name, {conversation, message}));
  };
  const std::map<int64_t, std::vector<std::string>> expected{{0, {"满盘退出的消息Q1"}}, {1002, {"王小二的消息"}}};
  struct Case {
    const char* what;
    // What the end left of the files, the save having written the kept rows.
    std::function<void(const std::string& kept)> leftBy;
  };
  const Case cases[] = {
      {"an end before the kept file went",
       [&](const std::string& kept) {
         std::filesystem::remove(path + "-room");
         ASSERT_TRUE(foundation::paths::writeFileAtomically(path + "-unsaved", kept));
       }},
      {"an end after the kept file was emptied, before it became room again",
       [&](const std::string&) {
         ASSERT_EQ(std::filesystem::file_size(path + "-room"), store::UnsavedChanges::kRoomBytes);
         std::filesystem::rename(path + "-room", path + "-unsaved");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ObjectStore::cleanUpDefaultStore();
    for (const char* suffix : {"", "-wal", "-shm", "-closed", "-unsaved", "-room"})
      std::filesystem::remove(path + suffix);
    // Signed out on a full disk: kept at the end, in the room.
    start();
    store.setSaveFaultForTesting("database or disk is full");
    chat(0, "满盘退出的消息Q1");
    ASSERT_TRUE(store.keepUnsavedChanges());
    store.setSaveFaultForTesting(std::nullopt);
    ObjectStore::cleanUpDefaultStore();
    std::string kept;
    ASSERT_TRUE(foundation::paths::readFile(path + "-unsaved", kept));
    // Another account's chat, written by a run that did not find them: the same ids.
    std::filesystem::rename(path + "-unsaved", path + "-away");
    start();
    chat(1002, "王小二的消息");
    ASSERT_TRUE(store.saveAndWait());
    ObjectStore::cleanUpDefaultStore();
    std::filesystem::rename(path + "-away", path + "-unsaved");

    start();
    EXPECT_EQ(chats(), expected);
    ASSERT_TRUE(store.saveAndWait());
    ObjectStore::cleanUpDefaultStore();
    c.leftBy(kept);

    for (int again = 0; again < 2; ++again) {
      SCOPED_TRACE(again ? "and once more" : "the start after the end");
      start();
      EXPECT_FALSE(store.damagedAtStart().keptChangesDamaged);
      EXPECT_EQ(chats(), expected);
      EXPECT_FALSE(std::filesystem::exists(path + "-unsaved"));
      EXPECT_EQ(std::filesystem::file_size(path + "-room"), store::UnsavedChanges::kRoomBytes);
      ASSERT_TRUE(store.saveAndWait());
    }
  }
  ObjectStore::cleanUpDefaultStore();
}

}  // namespace store_test

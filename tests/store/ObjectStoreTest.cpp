/*
 * Drives the object store through its public calls and checks each result from two sides: the live
 * objects it hands out and the SQLite file beneath them. The usual path is to open with entity
 * descriptions, create or fetch objects, change them, save, and look again through a second store
 * or a raw sqlite3 connection. Inner blocks end a store's life before its file is opened again, so
 * what the later store answers can only come from disk. Test files go into a temporary folder,
 * except in the two tests of the default store, which write to the application support folder and
 * remove their database afterwards.
 */
#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/ObjectStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>

using store::EntityDescription;
using store::FieldType;
using store::ObjectRef;
using store::ObjectStore;
using store::Predicate;
using store::Value;

namespace {

// The helper below that adds rows never sets "fixed", so that field stays unset in every test and
// can stand for a column without a value.
const EntityDescription kChannel{"MenuRssStore",
                                 {{"rss_id", FieldType::Text},
                                  {"name", FieldType::Text},
                                  {"fixed", FieldType::Text},
                                  {"sort", FieldType::Integer32}}};

// Looked up by user and state, as the upload queue does: those fetches go through indexes.
const EntityDescription kTask{"UploadFileStoreModel",
                              {{"taskId", FieldType::Text},
                               {"userId", FieldType::Text, store::kIndexed},
                               {"status", FieldType::Integer32, store::kIndexed},
                               {"time", FieldType::Integer64},
                               {"percent", FieldType::Float},
                               {"isBackSend", FieldType::Boolean}}};

// Keeps the order of the objects, so comparing the result with a list checks order as well as
// content. An unset field becomes "<unset>", which keeps it apart from a field holding empty text.
std::vector<std::string> texts(const std::vector<ObjectRef>& objects, const std::string& field) {
  std::vector<std::string> out;
  for (const auto& o : objects) out.push_back(o->text(field).value_or("<unset>"));
  return out;
}

// A fetch that fails reads as an empty list here, so tests about refused queries call findAll
// themselves and look at its error.
std::vector<std::string> allNames(ObjectStore& s) { return texts(s.findAll(kChannel).valueOr({}), "name"); }

// Only creates the row in memory; it reaches the file when the caller saves. Passing no sort
// leaves that field unset, which is not the same as 0. Callers may drop the returned reference,
// because the store holds on to an unsaved object.
ObjectRef addChannel(ObjectStore& s, const std::string& id, const std::string& name, std::optional<int64_t> sort) {
  auto row = s.create(kChannel);
  row->setText("rss_id", id);
  row->setText("name", name);
  if (sort) row->setInteger("sort", *sort);
  return row;
}

// Rows written straight into the file, as another program (or an older version) would have.
int64_t countRows(const std::string& path, const std::string& table) {
  // A read-only connection of its own sees only what has been committed, never the store's unsaved
  // objects, and it cannot create the file if it is missing.
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  // A table name cannot be bound as a parameter, so it is put into the statement between double
  // quotes.
  sqlite3_prepare_v2(db, ("SELECT count(*) FROM \"" + table + "\"").c_str(), -1, &s, nullptr);
  // A failed prepare leaves the statement null, and stepping null returns an error code instead of
  // a row. A missing table therefore gives -1, which cannot be mistaken for the 0 of an empty one.
  int64_t n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
  sqlite3_finalize(s);
  sqlite3_close(db);
  return n;
}

// The names of a table's indexes in the file, sorted.
std::vector<std::string> indexesOf(const std::string& path, const std::string& table) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? ORDER BY name", -1, &s,
                     nullptr);
  // Here the table name is a value compared with a column, so it can be bound. SQLITE_TRANSIENT
  // makes SQLite take its own copy of the text.
  sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  // Each name is copied into a string at once, since the pointer SQLite returns for a column stops
  // being valid at the next step.
  std::vector<std::string> names;
  while (sqlite3_step(s) == SQLITE_ROW) names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  sqlite3_finalize(s);
  sqlite3_close(db);
  return names;
}

}  // namespace

// The name is cut at the first underscore, not the last: "Velmora_iPhone_3" gives "Velmora".
// Without an underscore the whole name stays, and a leading one leaves an empty prefix, so "_x"
// becomes just ".sqlite".
TEST(ObjectStore, StoreFileNameIsTheUserAgentPrefix) {
  EXPECT_EQ(ObjectStore::storeFileName("Velmora_iPhone_3"), "Velmora.sqlite");
  EXPECT_EQ(ObjectStore::storeFileName("Velmora"), "Velmora.sqlite");
  EXPECT_EQ(ObjectStore::storeFileName("_x"), ".sqlite");
}

// The default store is shared by the whole process, so the test has to take it down again. After
// the cleanup defaultStore() can still be called and answers with a store that is not open.
TEST(ObjectStore, DefaultStoreLivesInApplicationSupportAndRefusesAPathAsName) {
  ASSERT_TRUE(ObjectStore::setupDefaultStore("Velmora.sqlite", {kChannel}));
  std::string path = foundation::paths::applicationSupport() + "/Velmora.sqlite";
  EXPECT_EQ(ObjectStore::defaultStore().path(), path);
  addChannel(ObjectStore::defaultStore(), "1", "要闻", 1);
  ASSERT_TRUE(ObjectStore::defaultStore().saveAndWait());
  EXPECT_EQ(countRows(path, "MenuRssStore"), 1);
  ObjectStore::cleanUpDefaultStore();
  EXPECT_FALSE(ObjectStore::defaultStore().isOpen());
  // A name that climbs out of the folder is refused, so the default store cannot be placed
  // elsewhere through its name.
  EXPECT_FALSE(ObjectStore::setupDefaultStore("../escape.sqlite"));
  // This folder is not a temporary one: a database left here would still hold its row on the next
  // run, and the count of 1 above would become 2.
  std::filesystem::remove(path);
}

// Objects a caller keeps may outlive the store that handed them out, or leave it while it stands
// (a created one whose changes were discarded): changed and let go afterwards, they reach nothing of
// it, and the store still finds what its file holds.
TEST(ObjectStore, ObjectsKeptPastTheirStoreOrDiscardedReachNothingOfIt) {
  testing_support::TempDir dir;
  const std::string path = dir.file("Velmora.sqlite");
  // Declared outside the block so that both references are still held when the store inside it is
  // destroyed.
  ObjectRef found, discarded;
  {
    ObjectStore s;
    ASSERT_TRUE(s.open(path, {kChannel}));
    addChannel(s, "1", "要闻", 1);
    ASSERT_TRUE(s.saveAndWait());
    // at(0) throws if the fetch failed or found nothing, so the test cannot go on with a null
    // object.
    found = s.findAll(kChannel).valueOr({}).at(0);
    discarded = addChannel(s, "2", "体育", 2);
    ASSERT_TRUE(s.discardChanges(kChannel));
    EXPECT_EQ(allNames(s), std::vector<std::string>{"要闻"});
  }
  // The object carries its own values, so setting and reading still work once its store is
  // destroyed. The new name stays in the object, and the reopened file below still says otherwise.
  EXPECT_TRUE(found->setText("name", "财经"));
  EXPECT_EQ(found->text("name"), "财经");
  EXPECT_TRUE(discarded->setText("name", "娱乐"));
  // Letting go is part of the test: an object that still reported to its store on release would
  // reach into one that no longer exists.
  found.reset();
  discarded.reset();
  ObjectStore again;
  ASSERT_TRUE(again.open(path, {kChannel}));
  EXPECT_EQ(allNames(again), std::vector<std::string>{"要闻"});
}

TEST(ObjectStore, SavedRowsSurviveReopenInInsertionOrderWithUnsetApartFromZero) {
  testing_support::TempDir dir;
  std::string path = dir.file("Velmora.sqlite");
  // Kept beyond the first store so that the id given before the save can be compared with the one
  // read back from the file.
  int64_t firstId = 0;
  {
    ObjectStore s;
    ASSERT_TRUE(s.open(path, {kChannel, kTask}));
    // Names out of alphabetical and sort order: only insertion order may come back.
    firstId = addChannel(s, "30", "体育", 3)->objectId();
    addChannel(s, "10", "本地", 0);
    // The row before this one has sort 0 and this one has none. After the reopen the first must
    // read as 0 and the second as no value.
    addChannel(s, "20", "要闻", std::nullopt);
    auto task = s.create(kTask);
    task->setText("taskId", "1700000000123456");
    // 0.25 has an exact binary form, so the value read back can be compared for equality. The time
    // below does not fit in 32 bits and would come back changed if it were narrowed.
    task->setReal("percent", 0.25);
    task->setBooleanForTesting("isBackSend", false);
    task->setInteger("time", 1700000000123LL);
    ASSERT_TRUE(s.saveAndWait());
    EXPECT_FALSE(s.hasChanges());
  }
  ObjectStore s;
  // Opened without any descriptions this time: the entity is made known by the description passed
  // to each fetch.
  ASSERT_TRUE(s.open(path));
  auto rows = s.findAll(kChannel);
  ASSERT_TRUE(rows && rows->size() == 3);
  // Ids given at creation stay the rows' ids in the file, so other rows can refer to them.
  EXPECT_EQ((*rows)[0]->objectId(), firstId);
  ASSERT_TRUE(rows);
  EXPECT_EQ(texts(*rows, "name"), (std::vector<std::string>{"体育", "本地", "要闻"}));
  EXPECT_EQ((*rows)[0]->integer("sort"), 3);
  EXPECT_EQ((*rows)[1]->integer("sort"), 0);
  EXPECT_EQ((*rows)[2]->integer("sort"), std::nullopt);
  EXPECT_FALSE((*rows)[2]->has("sort"));
  EXPECT_FALSE((*rows)[0]->has("fixed"));
  // Ids rise in the order of creation, which is what lets insertion order be recovered from the
  // file.
  EXPECT_LT((*rows)[0]->objectId(), (*rows)[1]->objectId());

  auto task = s.findFirstByField(kTask, "taskId", "1700000000123456");
  ASSERT_TRUE(task && *task);
  EXPECT_EQ((*task)->real("percent"), 0.25);
  EXPECT_EQ((*task)->boolean("isBackSend"), false);
  EXPECT_EQ((*task)->integer("time"), 1700000000123LL);
  EXPECT_FALSE((*task)->has("status"));
}

TEST(ObjectStore, UnsavedChangesAreSeenByLaterReadsAndLostWithoutASave) {
  testing_support::TempDir dir;
  std::string path = dir.file("s.sqlite");
  {
    ObjectStore s;
    ASSERT_TRUE(s.open(path, {kChannel}));
    addChannel(s, "1", "A", 1);
    addChannel(s, "2", "B", 2);
    ASSERT_TRUE(s.saveAndWait());
  }
  {
    ObjectStore s;
    ASSERT_TRUE(s.open(path, {kChannel}));
    auto a = *s.findFirstByField(kChannel, "rss_id", "1");
    // Two stores in turn leave their changes unsaved below, and the last block then proves that
    // the file still holds A and B as first written.
    ASSERT_TRUE(a);
    // One live object per row: a second fetch hands back the same object.
    EXPECT_EQ(a, *s.findFirstByField(kChannel, "name", "A"));
    a->setText("name", "A2");
    a.reset();  // the store keeps a changed object alive by itself
    auto b = *s.findFirstByField(kChannel, "rss_id", "2");
    // Removal only marks the object until the next save. The row is still in the file, yet fetches
    // through this store must leave it out.
    s.remove(b);
    EXPECT_TRUE(b->isDeleted());
    addChannel(s, "3", "C", 3);
    EXPECT_TRUE(s.hasChanges());
    EXPECT_EQ(allNames(s), (std::vector<std::string>{"A2", "C"}));
    // Predicates see the unsaved values, not the file's.
    EXPECT_EQ(texts(*s.findByField(kChannel, "name", "A"), "name"), std::vector<std::string>{});
    EXPECT_EQ(texts(*s.findByField(kChannel, "name", "A2"), "rss_id"), std::vector<std::string>{"1"});
    // The file alone would answer B, whose sort is 2. B is marked as removed, A2 has 1, which is
    // not greater than 1, and the unsaved C has 3, so only C is left.
    EXPECT_EQ(texts(*s.findAll(kChannel, Predicate::greater("sort", 1)), "name"), std::vector<std::string>{"C"});
    EXPECT_EQ(countRows(path, "MenuRssStore"), 2);  // nothing reached the file
  }
  {
    // A changed row that now matches comes first when it is older than the saved matches.
    ObjectStore s;
    ASSERT_TRUE(s.open(path, {kChannel}));
    (*s.findFirstByField(kChannel, "rss_id", "1"))->setInteger("sort", 0);
    // Row 1 now holds 0 in memory while the file still says 1, so SQL alone would return it. As 0
    // is not greater than 0, the first match has to be row 2.
    EXPECT_EQ((*s.findFirst(kChannel, Predicate::greater("sort", 0)))->text("rss_id"), "2");
    (*s.findFirstByField(kChannel, "rss_id", "1"))->setInteger("sort", 5);
    EXPECT_EQ((*s.findFirst(kChannel, Predicate::greater("sort", 0)))->text("rss_id"), "1");
  }
  {
    ObjectStore s;
    ASSERT_TRUE(s.open(path, {kChannel}));
    EXPECT_EQ(allNames(s), (std::vector<std::string>{"A", "B"}));
    // The same changes, saved this time.
    (*s.findFirstByField(kChannel, "rss_id", "1"))->setText("name", "A2");
    s.remove(*s.findFirstByField(kChannel, "rss_id", "2"));
    addChannel(s, "3", "C", 3);
    ASSERT_TRUE(s.saveAndWait());
  }
  ObjectStore s;
  ASSERT_TRUE(s.open(path, {kChannel}));
  EXPECT_EQ(allNames(s), (std::vector<std::string>{"A2", "C"}));
}

TEST(ObjectStore, RemoveAllThenRefillKeepsOnlyTheNewRowsAndNeverReusesIds) {
  testing_support::TempDir dir;
  std::string path = dir.file("s.sqlite");
  int64_t lastOldId = 0;
  {
    ObjectStore s;
    ASSERT_TRUE(s.open(path, {kChannel}));
    addChannel(s, "1", "A", 1);
    lastOldId = addChannel(s, "2", "B", 2)->objectId();
    ASSERT_TRUE(s.saveAndWait());
    auto held = *s.findFirstByField(kChannel, "rss_id", "1");
    // Held objects of both kinds, one already in the file and one never saved, must learn that
    // removeAll took them.
    auto unsaved = addChannel(s, "9", "Z", 9);
    ASSERT_TRUE(s.removeAll(kChannel));
    EXPECT_TRUE(held->isDeleted());
    EXPECT_TRUE(unsaved->isDeleted());
    EXPECT_TRUE(allNames(s).empty());
    // The emptied table is saved before the refill, so the new rows go into a table that holds
    // nothing.
    ASSERT_TRUE(s.saveAndWait());
    addChannel(s, "3", "C", 3);
    addChannel(s, "4", "D", 4);
    ASSERT_TRUE(s.saveAndWait());
    EXPECT_EQ(allNames(s), (std::vector<std::string>{"C", "D"}));
  }
  ObjectStore s;
  ASSERT_TRUE(s.open(path, {kChannel}));
  auto rows = *s.findAll(kChannel);
  EXPECT_EQ(texts(rows, "name"), (std::vector<std::string>{"C", "D"}));
  // The table is emptied and saved once more, so the file has no row from which a highest id could
  // be read. The next id must still be above every earlier one, or a reference kept to an old row
  // would point at a new one.
  ASSERT_TRUE(s.removeAll(kChannel));
  ASSERT_TRUE(s.saveAndWait());
  ObjectStore again;
  ASSERT_TRUE(again.open(path, {kChannel}));
  EXPECT_GT(addChannel(again, "5", "E", 5)->objectId(), std::max(lastOldId, rows.back()->objectId()));
}

// The same query over the same data must answer alike whether the rows sit in the file (SQL) or
// are still unsaved (matched in memory).
TEST(ObjectStore, PredicatesAnswerAlikeFromTheFileAndFromUnsavedObjects) {
  // An absent userId or status means the field is never set. An empty string is a real value, so
  // t4 and t5 must be told apart by every query.
  struct Row {
    const char* taskId;
    std::optional<std::string> userId;
    std::optional<int64_t> status;
    int64_t time;
  };
  const std::vector<Row> data = {{"t1", "u1", 1, 100},         {"t2", "u1", 4, 300}, {"t3", "u2", 2, 200},
                                 {"t4", std::nullopt, 3, 400}, {"t5", "", 1, 50},    {"t6", "u1", std::nullopt, 250},
                                 {"t7", "u1", 3, 150}};
  struct Case {
    const char* what;
    Predicate predicate;
    std::vector<store::SortDescriptor> sort;
    std::vector<std::string> expected;
  };
  // Expected lists follow from the data above. The first case keeps t1 and t7, since t2 has status
  // 4 and t6 has none, and puts t7 first because 150 is later than 100. Plain SQL would lose unset
  // fields in two cases: comparing NULL with <> or negating such a comparison gives NULL, not
  // true. So t4 must be kept by notEqual, and t6 by the negated ordering.
  const std::vector<Case> cases = {
      {"status IN {1,2,3} and userId = u1, newest first",
       Predicate::in("status", {1, 2, 3}) && Predicate::equal("userId", "u1"),
       {{"time", false}},
       {"t7", "t1"}},
      {"an unset user id matches only rows without one", Predicate::equal("userId", Value()), {}, {"t4"}},
      {"an empty user id is a value of its own", Predicate::equal("userId", ""), {}, {"t5"}},
      {"notEqual includes unset", Predicate::notEqual("userId", "u1"), {}, {"t3", "t4", "t5"}},
      {"ordering is false for unset", Predicate::lessOrEqualForTesting("status", 1), {}, {"t1", "t5"}},
      {"not of an ordering includes unset", !Predicate::greater("status", 1), {}, {"t1", "t5", "t6"}},
      {"in with an empty list", Predicate::in("status", {}), {}, {}},
      {"or, sorted by status (unset first) then insertion",
       Predicate::equal("userId", "u2") || Predicate::equal("userId", "u1"),
       {{"status", true}},
       {"t6", "t1", "t3", "t7", "t2"}},
      {"a float compared with an integer", Predicate::less("time", 150.5), {}, {"t1", "t5", "t7"}},
      {"a quote in a value is only a value", Predicate::equal("userId", "u1' OR '1'='1"), {}, {}},
      {"everything", Predicate(), {}, {"t1", "t2", "t3", "t4", "t5", "t6", "t7"}},
  };
  testing_support::TempDir dir;
  std::string path = dir.file("s.sqlite");
  auto fill = [&](ObjectStore& s) {
    for (const auto& r : data) {
      auto o = s.create(kTask);
      o->setText("taskId", r.taskId);
      if (r.userId) o->setText("userId", *r.userId);
      if (r.status) o->setInteger("status", *r.status);
      o->setInteger("time", r.time);
    }
  };
  // Never saved, so all of its answers come from matching objects in memory.
  ObjectStore unsaved;
  ASSERT_TRUE(unsaved.open(dir.file("unsaved.sqlite"), {kTask}));
  fill(unsaved);
  {
    // Filled and saved by a store that ends here, so the one opened next starts with no live
    // objects and has to query the file.
    ObjectStore s;
    ASSERT_TRUE(s.open(path, {kTask}));
    fill(s);
    ASSERT_TRUE(s.saveAndWait());
  }
  ObjectStore saved;
  ASSERT_TRUE(saved.open(path, {kTask}));
  // Part in the file, part unsaved, one saved row changed (to the value it had): the file's sorted
  // rows and the unsaved ones sorted in memory must merge into the one order.
  ObjectStore mixed;
  ASSERT_TRUE(mixed.open(dir.file("mixed.sqlite"), {kTask}));
  fill(mixed);
  // After this save the file holds t1 to t3 only. Comparing the ids as text works because each
  // ends in a single digit.
  for (const auto& o : mixed.findAll(kTask).valueOr({}))
    if (o->text("taskId") >= "t4") mixed.remove(o);
  ASSERT_TRUE(mixed.saveAndWait());
  // t4 to t7 are made again in the order of the data, so insertion order over saved and unsaved
  // rows is the same as in the other two stores.
  for (const auto& r : data) {
    if (std::string(r.taskId) < "t4") continue;
    auto o = mixed.create(kTask);
    o->setText("taskId", r.taskId);
    if (r.userId) o->setText("userId", *r.userId);
    if (r.status) o->setInteger("status", *r.status);
    o->setInteger("time", r.time);
  }
  (*mixed.findFirstByField(kTask, "taskId", "t2"))->setInteger("time", 300);
  for (const auto& c : cases) {
    auto fromFile = saved.findAll(kTask, c.predicate, c.sort);
    auto fromMemory = unsaved.findAll(kTask, c.predicate, c.sort);
    auto fromBoth = mixed.findAll(kTask, c.predicate, c.sort);
    ASSERT_TRUE(fromFile && fromMemory && fromBoth) << c.what;
    EXPECT_EQ(texts(*fromFile, "taskId"), c.expected) << c.what << " (saved)";
    EXPECT_EQ(texts(*fromMemory, "taskId"), c.expected) << c.what << " (unsaved)";
    EXPECT_EQ(texts(*fromBoth, "taskId"), c.expected) << c.what << " (saved and unsaved)";
    // Finding the first must agree with the head of the full list, also when the earliest match is
    // split between file and memory.
    auto firstOfBoth = mixed.findFirst(kTask, c.predicate, c.sort);
    ASSERT_TRUE(firstOfBoth) << c.what;
    // There are two layers to look through: an outer false means the query failed, while an inner
    // null means it ran and matched nothing, shown here as "none".
    EXPECT_EQ(*firstOfBoth ? *(*firstOfBoth)->text("taskId") : std::string("none"),
              c.expected.empty() ? "none" : c.expected[0])
        << c.what << " (first of saved and unsaved)";
    auto first = saved.findFirst(kTask, c.predicate, c.sort);
    ASSERT_TRUE(first) << c.what;
    EXPECT_EQ(*first ? *(*first)->text("taskId") : std::string("none"), c.expected.empty() ? "none" : c.expected[0])
        << c.what;
  }
}

TEST(ObjectStore, MigrationAddsANewFieldAtOpenAndKeepsOldRows) {
  testing_support::TempDir dir;
  std::string path = dir.file("s.sqlite");
  // Both descriptions share one entity name and differ only by the added "channel", so opening
  // with the second has to extend the table that the first one made.
  const EntityDescription v1{"DSConversation", {{"sender_id", FieldType::Integer64}, {"sender_name", FieldType::Text}}};
  const EntityDescription v2{
      "DSConversation",
      {{"sender_id", FieldType::Integer64}, {"sender_name", FieldType::Text}, {"channel", FieldType::Integer32}}};
  {
    ObjectStore s;
    ASSERT_TRUE(s.open(path, {v1}));
    auto o = s.create(v1);
    o->setInteger("sender_id", 42);
    o->setText("sender_name", "小明");
    ASSERT_TRUE(s.saveAndWait());
  }
  {
    foundation::log::ScopedCapture log;
    ObjectStore s;
    ASSERT_TRUE(s.open(path, {v2}));
    EXPECT_TRUE(log.contains("added field DSConversation.channel"));
    // A row written before the field existed must read as unset, not as 0, so comparing "channel"
    // with an empty Value has to find it.
    auto o = *s.findFirst(v2, Predicate::equal("sender_id", 42) && Predicate::equal("channel", Value()));
    ASSERT_TRUE(o);
    EXPECT_EQ(o->text("sender_name"), "小明");
    EXPECT_FALSE(o->has("channel"));
    // Writing to the new field and reopening shows that the column is really in the file, not only
    // in the description.
    o->setInteger("channel", 7);
    ASSERT_TRUE(s.saveAndWait());
  }
  ObjectStore s;
  ASSERT_TRUE(s.open(path, {v2}));
  auto o = *s.findFirst(v2, Predicate::equal("sender_id", 42) && Predicate::equal("channel", 7));
  ASSERT_TRUE(o);
  EXPECT_EQ(o->integer("channel"), 7);
}

TEST(ObjectStore, UnknownFieldsAndMismatchedValuesAreRefusedWithALogLine) {
  testing_support::TempDir dir;
  ObjectStore s;
  ASSERT_TRUE(s.open(dir.file("s.sqlite"), {kChannel}));
  addChannel(s, "1", "A", 1);
  ASSERT_TRUE(s.saveAndWait());
  foundation::log::ScopedCapture log;
  struct Case {
    const char* what;
    Predicate predicate;
    std::vector<store::SortDescriptor> sort;
    const char* logged;
  };
  // Field names become part of the SQL text and cannot be bound like values, so each must be one
  // the entity declares. The check covers the whole tree and the sort list, and the compared value
  // must fit the field's type.
  const std::vector<Case> cases = {
      {"unknown field", Predicate::equal("nope", 1), {}, "has no field \"nope\""},
      {"SQL in a field name", Predicate::equal("name\" OR 1=1 --", "x"), {}, "has no field"},
      {"unknown field deep in the tree",
       Predicate::equal("name", "A") && !Predicate::in("bad", {1}),
       {},
       "has no field \"bad\""},
      {"a number for a text field", Predicate::equal("name", 5), {}, "cannot be compared"},
      {"a text for a number field", Predicate::less("sort", "3"), {}, "cannot be compared"},
      {"unknown sort field", Predicate(), {{"nope", true}}, "sorted by the unknown field"},
  };
  for (const auto& c : cases) {
    auto r = s.findAll(kChannel, c.predicate, c.sort);
    EXPECT_FALSE(r) << c.what;
    EXPECT_NE(r.error().find(c.logged), std::string::npos) << c.what << ": " << r.error();
    EXPECT_TRUE(log.contains(c.logged)) << c.what;
  }
  auto row = *s.findFirstByField(kChannel, "rss_id", "1");
  // A refused set returns false and leaves both the old value and the change flag alone, so there
  // is nothing to save afterwards.
  EXPECT_FALSE(row->setInteger("name", 3));
  EXPECT_FALSE(row->setText("nope", "x"));
  EXPECT_EQ(row->text("name"), "A");
  EXPECT_FALSE(s.hasChanges());
  const EntityDescription badName{"Bad\"Name", {{"x", FieldType::Text}}};
  // An entity name with a quote in it yields no object at all, and a description naming one field
  // twice cannot be declared even when the types differ.
  EXPECT_EQ(s.create(badName), nullptr);
  EXPECT_FALSE(s.declare(EntityDescription{"Twice", {{"x", FieldType::Text}, {"x", FieldType::Integer32}}}));
}

TEST(ObjectStore, DamagedFilesAreNotOpenedLeftUntouchedAndTheStoreWorksInMemory) {
  testing_support::TempDir dir;
  std::string good = dir.file("good.sqlite");
  {
    ObjectStore s;
    ASSERT_TRUE(s.open(good, {kChannel}));
    // 300 rows of 200 characters make at least 60,000 bytes, so the file spans many pages and the
    // cuts and overwrites below hit real rows.
    for (int i = 0; i < 300; ++i) addChannel(s, std::to_string(i), std::string(200, 'x'), i);
    ASSERT_TRUE(s.saveAndWait());
    s.close();
  }
  std::string goodBytes;
  ASSERT_TRUE(foundation::paths::readFile(good, goodBytes));
  ASSERT_GT(goodBytes.size(), 8192u);
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The last case keeps the first 4096 bytes, so the file still begins like a database and the
  // damage shows only further in.
  const std::vector<Case> cases = {
      {"truncated to half", goodBytes.substr(0, goodBytes.size() / 2)},
      {"header only", goodBytes.substr(0, 100)},
      {"not a database", std::string(4096, 'g')},
      {"scrambled pages", goodBytes.substr(0, 4096) + std::string(goodBytes.size() - 4096, '\x5a')},
  };
  for (const auto& c : cases) {
    // The position of the case in the list gives each one its own file: bad-0.sqlite, bad-1.sqlite
    // and so on.
    std::string path = dir.file(std::string("bad-") + std::to_string(&c - cases.data()) + ".sqlite");
    ASSERT_TRUE(foundation::paths::writeFileAtomically(path, c.bytes));
    foundation::log::ScopedCapture log;
    ObjectStore s;
    auto opened = s.open(path, {kChannel});
    EXPECT_FALSE(opened) << c.what;
    EXPECT_FALSE(s.isOpen()) << c.what;
    EXPECT_TRUE(log.contains("damaged or not a store")) << c.what << ": " << log.joined();
    // The caller's failure path: nothing to read, new rows live in memory, saving fails.
    EXPECT_TRUE(s.findAll(kChannel)->empty()) << c.what;
    addChannel(s, "1", "A", 1);
    EXPECT_EQ(allNames(s), std::vector<std::string>{"A"}) << c.what;
    auto saved = s.saveAndWait();
    EXPECT_FALSE(saved) << c.what;
    EXPECT_NE(saved.error().find("not open"), std::string::npos) << c.what;
    std::string after;
    ASSERT_TRUE(foundation::paths::readFile(path, after));
    // A failed open must not repair, shorten or replace the file, and neither may the rows added
    // and the save tried after it.
    EXPECT_EQ(after, c.bytes) << c.what;
  }
}

// The full check is skipped only for a file as this store's own clean close left it: damage done
// to the file after that close is still found at the next open.
TEST(ObjectStore, DamageDoneAfterACleanCloseIsFoundAtTheNextOpen) {
  testing_support::TempDir dir;
  struct Case {
    const char* what;
    std::function<void(const std::string& path, const std::string& bytes)> damage;
  };
  // The first case puts another file of the same length in place, so size alone does not give it
  // away. The second shortens the existing file where it lies.
  const std::vector<Case> cases = {
      {"pages scrambled by another writer",
       [](const std::string& path, const std::string& bytes) {
         ASSERT_TRUE(foundation::paths::writeFileAtomically(
             path, bytes.substr(0, 4096) + std::string(bytes.size() - 4096, '\x5a')));
       }},
      {"cut to half in place",
       [](const std::string& path, const std::string& bytes) { std::filesystem::resize_file(path, bytes.size() / 2); }},
  };
  for (const auto& c : cases) {
    const std::string path = dir.file(std::string("s-") + std::to_string(&c - cases.data()) + ".sqlite");
    {
      ObjectStore s;
      ASSERT_TRUE(s.open(path, {kChannel}));
      for (int i = 0; i < 300; ++i) addChannel(s, std::to_string(i), std::string(200, 'x'), i);
      ASSERT_TRUE(s.saveAndWait());
    }
    // The note appears when the store in the block above is destroyed, which closes it. The
    // reopening below closes the same way, so the damage is done to a file noted as whole.
    ASSERT_TRUE(foundation::paths::exists(path + "-closed")) << c.what;
    {
      // Reopened as it was left: whole, and its rows are there.
      ObjectStore s;
      ASSERT_TRUE(s.open(path, {kChannel})) << c.what;
      EXPECT_EQ(allNames(s).size(), 300u) << c.what;
    }
    std::string bytes;
    ASSERT_TRUE(foundation::paths::readFile(path, bytes));
    ASSERT_GT(bytes.size(), 8 * 4096u);
    c.damage(path, bytes);
    foundation::log::ScopedCapture log;
    ObjectStore s;
    EXPECT_FALSE(s.open(path, {kChannel})) << c.what;
    EXPECT_EQ(s.fileProblem(), ObjectStore::FileProblem::Damaged) << c.what;
    EXPECT_TRUE(log.contains("damaged or not a store")) << c.what << ": " << log.joined();
    // Closing after a failed open must not write the note, or the next open would skip the full
    // check on a damaged file.
    s.close();
    EXPECT_FALSE(foundation::paths::exists(path + "-closed")) << c.what << ": a damaged file is never noted as whole";
  }
}

// The note of a clean close stays beside the file while it is open again, so a run that ends
// without closing leaves it there: damage such a run did to its file is found at the next open
// all the same, and damage met during a run takes the note away at once.
TEST(ObjectStore, ARunThatEndsWithoutClosingLeavesNoDamageUnfound) {
  testing_support::TempDir dir;
  const std::string path = dir.file("s.sqlite");
  const std::string note = path + "-closed";
  auto fill = [&] {
    // The test fills the same path twice, so the side files and the note of the earlier round go
    // too. Removing a file that is not there is no error.
    for (const char* suffix : {"", "-wal", "-shm", "-closed"}) std::filesystem::remove(path + suffix);
    ObjectStore s;
    ASSERT_TRUE(s.open(path, {kChannel}));
    for (int i = 0; i < 300; ++i) addChannel(s, std::to_string(i), std::string(200, 'x'), i);
    ASSERT_TRUE(s.saveAndWait());
  };
  // The pages after the first two written over in place, as a write cut short leaves them.
  auto scramble = [&] {
    // Opening for both reading and writing keeps the content; writing alone would empty the file
    // first. The junk covers bytes 8192 to 40959, well inside more than 60,000, so the length
    // stays the same.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(2 * 4096);
    const std::string junk(8 * 4096, '\x5a');
    file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  };

  fill();
  ASSERT_TRUE(foundation::paths::exists(note));
  // The body runs in a child process. _Exit skips destructors, so the store there is never closed,
  // and code 0 is reached only if the open succeeded and the note was still present.
  EXPECT_EXIT(
      {
        ObjectStore s;
        if (!s.open(path, {kChannel}) || !foundation::paths::exists(note)) std::_Exit(1);
        scramble();
        std::_Exit(0);  // killed: the store is never closed
      },
      ::testing::ExitedWithCode(0), "");
  {
    foundation::log::ScopedCapture log;
    ObjectStore s;
    EXPECT_FALSE(s.open(path, {kChannel}));
    EXPECT_EQ(s.fileProblem(), ObjectStore::FileProblem::Damaged);
    EXPECT_FALSE(foundation::paths::exists(note));
  }

  fill();
  ObjectStore s;
  ASSERT_TRUE(s.open(path, {kChannel}));
  ASSERT_TRUE(foundation::paths::exists(note));
  // The damage is done under an open store that has not fetched a row yet. The fetch below is made
  // only to run into it, so its result is dropped.
  scramble();
  foundation::log::ScopedCapture log;
  (void)s.findAll(kChannel);
  EXPECT_FALSE(foundation::paths::exists(note)) << "the run may end before it closes the store";
}

TEST(ObjectStore, SaveAsyncWritesAndAnswersOnceOnTheMainLoop) {
  // The loop is never handed to the store, which finds it by itself. Answers arrive only when
  // drain runs what is queued, so the test decides when the callback is called.
  foundation::ManualClock clock;
  foundation::RunLoop loop(clock);
  testing_support::TempDir dir;
  std::string path = dir.file("s.sqlite");
  ObjectStore s;
  ASSERT_TRUE(s.open(path, {kChannel}));
  addChannel(s, "1", "A", 1);
  int calls = 0;
  bool success = false;
  s.saveAsync([&](bool ok, const std::string&) {
    ++calls;
    success = ok;
  });
  EXPECT_EQ(calls, 0);  // never inside the caller's turn
  loop.drain();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(success);
  EXPECT_EQ(countRows(path, "MenuRssStore"), 1);

  // This store was never opened, yet it accepts a new row. Its failure must come by the same route
  // as a success: later, through the loop, and once, taking the count from 1 to 2.
  ObjectStore closed;
  addChannel(closed, "2", "B", 2);
  std::string error;
  closed.saveAsync([&](bool ok, const std::string& e) {
    ++calls;
    success = ok;
    error = e;
  });
  loop.drain();
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(success);
  EXPECT_NE(error.find("not open"), std::string::npos);
}

TEST(ObjectStore, DroppedObjectsAreReadAgainFromTheFile) {
  testing_support::TempDir dir;
  ObjectStore s;
  ASSERT_TRUE(s.open(dir.file("s.sqlite"), {kChannel}));
  // The returned references are dropped at once, so after the save no caller holds any of these
  // 2000 objects.
  for (int i = 0; i < 2000; ++i) addChannel(s, std::to_string(i), "n" + std::to_string(i), i);
  ASSERT_TRUE(s.saveAndWait());
  for (int round = 0; round < 3; ++round) {
    // Sort values 1990 to 1999 give 10 rows. The list is let go at the end of each round, so the
    // next round has to produce the objects anew with the same values.
    auto rows = *s.findAll(kChannel, Predicate::greaterOrEqualForTesting("sort", 1990));
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows.front()->text("name"), "n1990");
  }
  // While one reference is held, finding the row through another field must give that same object,
  // not a second copy of it.
  auto held = *s.findFirstByField(kChannel, "sort", 5);
  EXPECT_EQ(held, *s.findFirstByField(kChannel, "rss_id", "5"));
}

TEST(ObjectStore, AFailedSaveWritesNothingAndKeepsTheChangesPending) {
  testing_support::TempDir dir;
  std::string path = dir.file("s.sqlite");
  ObjectStore s;
  ASSERT_TRUE(s.open(path, {kChannel, kTask}));
  addChannel(s, "1", "A", 1);
  ASSERT_TRUE(s.saveAndWait());
  // Another program drops one table behind the store's back: the save touching both must fail whole.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "DROP TABLE \"UploadFileStoreModel\"", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  auto a = *s.findFirstByField(kChannel, "rss_id", "1");
  a->setText("name", "A2");
  // The change to the channel could be written by itself, but this new row has no table to go to.
  // Both belong to one save, so neither may reach the file.
  s.create(kTask)->setText("taskId", "t1");
  foundation::log::ScopedCapture log;
  auto saved = s.saveAndWait();
  EXPECT_FALSE(saved);
  EXPECT_TRUE(log.contains("could not save"));
  // The changes stay pending, so they are not lost and a later save can try them again. The store
  // keeps showing A2, while a fresh one on the same file shows A.
  EXPECT_TRUE(s.hasChanges());
  EXPECT_TRUE(a->hasChanges());
  EXPECT_EQ(allNames(s), std::vector<std::string>{"A2"});
  ObjectStore fresh;
  ASSERT_TRUE(fresh.open(path, {kChannel}));
  EXPECT_EQ(allNames(fresh), std::vector<std::string>{"A"});
}

TEST(ObjectStore, TheApplicationsDamagedStoreIsMovedAsideAndAFreshOneMade) {
  std::string folder = foundation::paths::applicationSupport();
  std::string path = folder + "/Broken.sqlite";
  ASSERT_TRUE(foundation::paths::writeFileAtomically(path, std::string(4096, 'x')));
  // Unlike a plain open, setting up the default store succeeds on a damaged file: the file is
  // renamed and an empty store takes its place.
  ASSERT_TRUE(ObjectStore::setupDefaultStore("Broken.sqlite", {kChannel}));
  addChannel(ObjectStore::defaultStore(), "1", "要闻", 1);
  ASSERT_TRUE(ObjectStore::defaultStore().saveAndWait());
  ObjectStore::cleanUpDefaultStore();
  // Counts the files set aside, which must be exactly one. Each is deleted after its bytes are
  // checked, so a later run finds only its own.
  int kept = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().starts_with("Broken.sqlite.damaged-")) {
      std::string bytes;
      ASSERT_TRUE(foundation::paths::readFile(entry.path().string(), bytes));
      EXPECT_EQ(bytes, std::string(4096, 'x'));  // the old file is kept as it was
      ++kept;
      std::filesystem::remove(entry.path());
    }
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(countRows(path, "MenuRssStore"), 1);
  std::filesystem::remove(path);
}

TEST(ObjectStore, IndexesFollowTheDescriptionAtOpenAndOthersAreLeftAlone) {
  testing_support::TempDir dir;
  std::string path = dir.file("s.sqlite");
  // The two descriptions have the same fields and types and differ only in which one is indexed,
  // so opening with the second changes indexes and no columns.
  const EntityDescription v1{"DSChatMessage",
                             {{"msg_id", FieldType::Integer64, store::kIndexed},
                              {"sender_id", FieldType::Integer64},
                              {"msg_content", FieldType::Text}}};
  const EntityDescription v2{"DSChatMessage",
                             {{"msg_id", FieldType::Integer64},
                              {"sender_id", FieldType::Integer64, store::kIndexed},
                              {"msg_content", FieldType::Text}}};
  {
    foundation::log::ScopedCapture log;
    ObjectStore s;
    ASSERT_TRUE(s.open(path, {v1}));
    EXPECT_TRUE(log.contains("indexed field DSChatMessage.msg_id"));
    for (int64_t i = 0; i < 20; ++i) {
      auto m = s.create(v1);
      m->setInteger("msg_id", 1700000000000 + i);
      // Senders repeat 0, 1, 2, so sender 1 gets the messages numbered 1, 4, 7, 10, 13, 16 and 19.
      // That is the 7 rows expected below, starting with 1700000000001.
      m->setInteger("sender_id", i % 3);
    }
    ASSERT_TRUE(s.saveAndWait());
  }
  EXPECT_EQ(indexesOf(path, "DSChatMessage"), std::vector<std::string>{"_ix_DSChatMessage.msg_id"});
  // An index some other program made is not the store's to drop.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "CREATE INDEX by_content ON DSChatMessage (msg_content)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(other);

  ObjectStore s;
  ASSERT_TRUE(s.open(path, {v2}));
  // The index on msg_id is dropped and one on sender_id is made, while by_content stays. The
  // underscore sorts before the letter b, hence this order.
  EXPECT_EQ(indexesOf(path, "DSChatMessage"), (std::vector<std::string>{"_ix_DSChatMessage.sender_id", "by_content"}));
  auto bySender = *s.findByField(v2, "sender_id", 1);
  ASSERT_EQ(bySender.size(), 7u);
  EXPECT_EQ(bySender.front()->integer("msg_id"), 1700000000001);
  // A field that has lost its index can still be searched. Message 19 belongs to sender 1, as 19 %
  // 3 is 1.
  EXPECT_EQ((*s.findFirstByField(v2, "msg_id", 1700000000019))->integer("sender_id"), 1);
  // A description used with another index flag than it was declared with is a different shape.
  foundation::log::ScopedCapture log;
  EXPECT_FALSE(s.findAll(v1));
}

TEST(ObjectStore, DiscardedChangesReadAsTheFileHasThemAgain) {
  testing_support::TempDir dir;
  std::string path = dir.file("s.sqlite");
  ObjectStore s;
  ASSERT_TRUE(s.open(path, {kChannel}));
  auto a = addChannel(s, "1", "A", 1);
  auto b = addChannel(s, "2", "B", 2);
  auto gone = addChannel(s, "3", "gone", 3);
  ASSERT_TRUE(s.saveAndWait());
  // This deletion is saved before anything is discarded, so the row has left the file and the
  // discard below must not bring it back.
  s.remove(gone);
  ASSERT_TRUE(s.saveAndWait());

  a->setText("name", "A2");
  s.remove(b);
  auto d = addChannel(s, "4", "D", 4);
  ASSERT_TRUE(s.discardChanges(kChannel));
  EXPECT_FALSE(s.hasChanges());
  EXPECT_EQ(allNames(s), (std::vector<std::string>{"A", "B"}));
  // Discarding restores the object the caller already holds, so no new fetch is needed to see the
  // old name. The removed b returns in the same way, while d was never in the file and stays
  // deleted.
  EXPECT_EQ(a->text("name"), "A");
  EXPECT_FALSE(b->isDeleted());
  EXPECT_EQ(b, *s.findFirstByField(kChannel, "rss_id", "2")) << "still one object per row";
  EXPECT_TRUE(d->isDeleted());
  EXPECT_TRUE(gone->isDeleted()) << "deleted by an earlier save";

  // A pending removeAll can be taken back as well: A and B return, and E, added after it,
  // disappears.
  ASSERT_TRUE(s.removeAll(kChannel));
  addChannel(s, "5", "E", 5);
  ASSERT_TRUE(s.discardChanges(kChannel));
  EXPECT_EQ(allNames(s), (std::vector<std::string>{"A", "B"}));
  EXPECT_FALSE(a->isDeleted());
  // Nothing discarded comes back with a later save.
  a->setText("name", "A3");
  // If the removal or E were still queued somewhere, this save would write them. The fresh store
  // must find only the renamed A3 and B.
  ASSERT_TRUE(s.saveAndWait());
  ObjectStore fresh;
  ASSERT_TRUE(fresh.open(path, {kChannel}));
  EXPECT_EQ(allNames(fresh), (std::vector<std::string>{"A3", "B"}));
}

// Every shape of query is a statement of its own; past the cache's bound they must still answer.
TEST(ObjectStore, ManyQueryShapesKeepAnswering) {
  testing_support::TempDir dir;
  ObjectStore s;
  ASSERT_TRUE(s.open(dir.file("s.sqlite"), {kTask}));
  for (int64_t i = 1; i <= 5; ++i) s.create(kTask)->setInteger("status", i);
  ASSERT_TRUE(s.saveAndWait());
  // A list of n values makes a query of a different shape for each n, so the loop runs through 300
  // of them on one store.
  for (int64_t n = 1; n <= 300; ++n) {
    std::vector<Value> statuses;
    for (int64_t i = 1; i <= n; ++i) statuses.emplace_back(i);
    auto found = s.findAll(kTask, Predicate::in("status", statuses), {{"status", false}});
    ASSERT_TRUE(found);
    // Only statuses 1 to 5 exist, so n = 3 finds 3 rows and n = 200 finds 5. Sorted downwards, the
    // first row holds that same number.
    ASSERT_EQ(found->size(), static_cast<size_t>(std::min<int64_t>(n, 5))) << n;
    EXPECT_EQ(found->front()->integer("status"), std::min<int64_t>(n, 5));
    if (n % 50 == 0) {
      // The status is negative and the lists hold only 1 to n, so the expected counts do not
      // change.
      s.create(kTask)->setInteger("status", -n);  // a write between the reads, never matched
      ASSERT_TRUE(s.saveAndWait());
    }
  }
}

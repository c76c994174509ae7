/*
 * Exercises MenuRssStoreService on a real SQLite file: saving a channel list, merging it with the
 * server's catalogue, and a save that fails halfway. The fixture opens the default ObjectStore on
 * a fresh file, and the service works through that shared store. Where a test must know what the
 * file itself holds, it closes the store and sets it up again before reading, so that no object in
 * memory can answer for the file.
 */
#include "lib/DataCenter/MenuRssStoreService.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Builds a channel from JSON with the numbers as strings, so a test can also pass text that is no
// number. With no typeData the "type_data" key is left out altogether rather than set to null.
std::shared_ptr<RssCateModel> channel(const std::string& id, bool fixed, const std::string& sort = "0",
                                      Json typeData = nullptr) {
  Json d = {{"rss_id", id},     {"name", "频道" + id},        {"cate_id", "c" + id},
            {"isdefault", "1"}, {"fixed", fixed ? "1" : "0"}, {"sort", sort}};
  if (!typeData.is_null()) d["type_data"] = typeData;
  return BaseModel::make<RssCateModel>(d);
}

// Gives the ids in the order the service returns the rows, which is what the tests compare. A row
// without an id shows as "?" instead of being skipped, so it still breaks the comparison.
std::vector<std::string> storedIds() {
  std::vector<std::string> ids;
  for (const auto& row : MenuRssStoreService::sharedInstance().fetchAllLocalRss())
    ids.push_back(row.rss_id().value_or("?"));
  return ids;
}

class SubscriptionStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before the store is opened: a file from an earlier run could still hold its rows,
    // or the refuse_y trigger if that run stopped before dropping it.
    foundation::paths::removePath(foundation::paths::join(foundation::paths::applicationSupport(), kFile));
    ASSERT_TRUE(store::ObjectStore::setupDefaultStore(kFile, {MenuRssStore::entity()}));
  }
  void TearDown() override { store::ObjectStore::cleanUpDefaultStore(); }
  static constexpr const char* kFile = "subscriptions-test.sqlite";
};

TEST_F(SubscriptionStoreTest, SavedChannelsComeBackInOrderWithTheirNumbersAcrossARestart) {
  auto& service = MenuRssStoreService::sharedInstance();
  // The odd values pin down how text becomes a number: "15x" is read up to the first non-digit and
  // gives 15, while "abc" has no leading digits and gives 0.
  service.saveRss({channel("A", true, "3", {{"type_id", "2"}, {"catid", "15x"}, {"banner_catid", "16"}}),
                   channel("B", false, "abc"), channel("C", false, "12")});
  // Reopened, as at the next launch.
  store::ObjectStore::cleanUpDefaultStore();
  ASSERT_TRUE(store::ObjectStore::setupDefaultStore(kFile, {MenuRssStore::entity()}));
  auto rows = service.fetchAllLocalRss();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(storedIds(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(rows[0].name(), "频道A");
  EXPECT_EQ(rows[0].fixed(), "1");
  EXPECT_EQ(rows[0].type_id(), 2);
  EXPECT_EQ(rows[0].catid(), 15);
  EXPECT_EQ(rows[0].banner_catid(), 16);
  EXPECT_EQ(rows[0].sort(), 3);
  EXPECT_EQ(rows[1].sort(), 0) << "a sort that is no number";
  EXPECT_EQ(rows[1].type_id(), 0) << "no type_data";
  EXPECT_EQ(rows[2].sort(), 12);

  // Saving replaces the whole list, so an empty one clears the store.
  service.saveRss({});
  EXPECT_TRUE(service.fetchAllLocalRss().empty());
}

TEST_F(SubscriptionStoreTest, MergeWithTheServerCatalogue) {
  struct Case {
    const char* title;
    std::vector<std::shared_ptr<RssCateModel>> stored, server;
    std::vector<std::string> expected;
  };
  // The rule behind the cases: a stored channel missing from the catalogue goes, the others keep
  // their order, and a new channel comes in only if it is fixed. In the first case C is dropped
  // and D goes in behind the fixed A, giving A, D, B. G and X are new but not fixed, so they stay
  // out.
  const std::vector<Case> cases = {
      {"dropped channel goes, new fixed one after the stored fixed ones",
       {channel("A", true), channel("B", false), channel("C", false)},
       {channel("A", true), channel("B", false), channel("D", true)},
       {"A", "D", "B"}},
      {"no stored fixed channel: the new one goes first",
       {channel("B", false), channel("C", false)},
       {channel("B", false), channel("C", false), channel("D", true)},
       {"D", "B", "C"}},
      {"only fixed channels stored: the new one goes last",
       {channel("A", true)},
       {channel("A", true), channel("E", true)},
       {"A", "E"}},
      {"nothing new: the user's order stays",
       {channel("C", false), channel("A", true), channel("B", false)},
       {channel("A", true), channel("B", false), channel("C", false), channel("X", false)},
       {"C", "A", "B"}},
      {"empty catalogue: everything goes", {channel("A", true), channel("B", false)}, {}, {}},
      {"nothing stored: new fixed channels in the server's order",
       {},
       {channel("F", true), channel("G", false), channel("H", true)},
       {"F", "H"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // Replaces what the previous case left, so the cases don't depend on each other.
    MenuRssStoreService::sharedInstance().saveRss(c.stored);
    MenuRssStoreService::sharedInstance().mergeLocalRssWithServerRss(c.server);
    EXPECT_EQ(storedIds(), c.expected);
  }
}

TEST_F(SubscriptionStoreTest, MergeTakesTheServersValuesIncludingSort) {
  auto& service = MenuRssStoreService::sharedInstance();
  service.saveRss({channel("A", true, "1"), channel("B", false, "2")});
  // Same rss_id as the stored B but other values: the merge pairs channels by id, so this updates
  // B instead of adding a channel.
  auto renamed = channel("B", false, "7", {{"type_id", "4"}, {"catid", "40"}, {"banner_catid", "41"}});
  renamed->name = "新闻B";
  service.mergeLocalRssWithServerRss({channel("A", true, "5"), renamed, channel("N", true, "9", {{"catid", "90"}})});
  auto rows = service.fetchAllLocalRss();
  // The sorts are now 5, 9 and 7 in this order, so sort is stored as a value and does not decide
  // the position.
  ASSERT_EQ(storedIds(), (std::vector<std::string>{"A", "N", "B"}));
  EXPECT_EQ(rows[0].sort(), 5);
  EXPECT_EQ(rows[1].sort(), 9);
  EXPECT_EQ(rows[1].catid(), 90);
  EXPECT_EQ(rows[2].name(), "新闻B");
  EXPECT_EQ(rows[2].sort(), 7);
  EXPECT_EQ(rows[2].catid(), 40);
  EXPECT_EQ(rows[2].banner_catid(), 41);
}

// The file takes the delete and the first new row, then refuses the next one (as a full disk
// would): the old list must stay whole, in the file and in what the service reads back.
TEST_F(SubscriptionStoreTest, ASaveThatFailsMidwayKeepsTheOldList) {
  auto& service = MenuRssStoreService::sharedInstance();
  service.saveRss({channel("A", true), channel("B", false), channel("C", false)});
  // Kept across the failing save, to check afterwards that the service returns the same objects
  // and not new copies of the rows.
  auto held = service.fetchAllLocalRss();
  ASSERT_EQ(held.size(), 3u);

  std::string path = foundation::paths::join(foundation::paths::applicationSupport(), kFile);
  // Works on the file through a connection of its own, beside the store's. It is closed after each
  // statement, so it can't hold a lock when the service writes next.
  auto sql = [&](const char* statement) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, statement, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
    sqlite3_close(other);
  };
  // ABORT undoes only the refused insert and leaves the transaction open. The delete and the row
  // for X are therefore taken back only if the store rolls back itself, which is what the test is
  // after.
  sql("CREATE TRIGGER refuse_y BEFORE INSERT ON MenuRssStore WHEN NEW.rss_id = 'Y' "
      "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
  {
    foundation::log::ScopedCapture log;
    service.saveRss({channel("X", true), channel("Y", false), channel("Z", false)});
    EXPECT_TRUE(log.contains("the channel subscriptions could not be saved; the stored list is kept"));
  }
  EXPECT_EQ(storedIds(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(service.fetchAllLocalRss()[0].object(), held[0].object()) << "the rows held before are the rows again";
  EXPECT_FALSE(held[0].object()->isDeleted());
  store::ObjectStore::cleanUpDefaultStore();
  ASSERT_TRUE(store::ObjectStore::setupDefaultStore(kFile, {MenuRssStore::entity()}));
  EXPECT_EQ(storedIds(), (std::vector<std::string>{"A", "B", "C"}));

  // Once the file takes writes again, the next list is saved whole and nothing of the failed one.
  sql("DROP TRIGGER refuse_y");
  // Y is accepted now, and X and Z must not turn up with it, as they would if rows of the failed
  // save were still pending. The fixed A stays behind Y: a save keeps the order it is given.
  service.saveRss({channel("Y", false), channel("A", true)});
  store::ObjectStore::cleanUpDefaultStore();
  ASSERT_TRUE(store::ObjectStore::setupDefaultStore(kFile, {MenuRssStore::entity()}));
  EXPECT_EQ(storedIds(), (std::vector<std::string>{"Y", "A"}));
}

}  // namespace

#include "lib/DataCenter/MenuRssStoreService.h"
#include "platform/foundation/Paths.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<RssCateModel> channel(const std::string& id, bool fixed, const std::string& sort = "0",
                                      Json typeData = nullptr) {
  Json d = {{"rss_id", id}, {"name", "频道" + id}, {"cate_id", "c" + id}, {"isdefault", "1"},
            {"fixed", fixed ? "1" : "0"}, {"sort", sort}};
  if (!typeData.is_null()) d["type_data"] = typeData;
  return BaseModel::make<RssCateModel>(d);
}

std::vector<std::string> storedIds() {
  std::vector<std::string> ids;
  for (const auto& row : MenuRssStoreService::sharedInstance().fetchAllLocalRss()) ids.push_back(row.rss_id().value_or("?"));
  return ids;
}

class SubscriptionStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    foundation::paths::removePath(foundation::paths::join(foundation::paths::applicationSupport(), kFile));
    ASSERT_TRUE(store::ObjectStore::setupDefaultStore(kFile, {MenuRssStore::entity()}));
  }
  void TearDown() override { store::ObjectStore::cleanUpDefaultStore(); }
  static constexpr const char* kFile = "subscriptions-test.sqlite";
};

TEST_F(SubscriptionStoreTest, SavedChannelsComeBackInOrderWithTheirNumbersAcrossARestart) {
  auto& service = MenuRssStoreService::sharedInstance();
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

  service.saveRss({});
  EXPECT_TRUE(service.fetchAllLocalRss().empty());
}

TEST_F(SubscriptionStoreTest, MergeWithTheServerCatalogue) {
  struct Case {
    const char* title;
    std::vector<std::shared_ptr<RssCateModel>> stored, server;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"dropped channel goes, new fixed one after the stored fixed ones",
       {channel("A", true), channel("B", false), channel("C", false)},
       {channel("A", true), channel("B", false), channel("D", true)},
       {"A", "D", "B"}},
      {"no stored fixed channel: the new one goes first",
       {channel("B", false), channel("C", false)},
       {channel("B", false), channel("C", false), channel("D", true)},
       {"D", "B", "C"}},
      {"only fixed channels stored: the new one goes last", {channel("A", true)}, {channel("A", true), channel("E", true)},
       {"A", "E"}},
      {"nothing new: the user's order stays",
       {channel("C", false), channel("A", true), channel("B", false)},
       {channel("A", true), channel("B", false), channel("C", false), channel("X", false)},
       {"C", "A", "B"}},
      {"empty catalogue: everything goes", {channel("A", true), channel("B", false)}, {}, {}},
      {"nothing stored: new fixed channels in the server's order", {}, {channel("F", true), channel("G", false), channel("H", true)},
       {"F", "H"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    MenuRssStoreService::sharedInstance().saveRss(c.stored);
    MenuRssStoreService::sharedInstance().mergeLocalRssWithServerRss(c.server);
    EXPECT_EQ(storedIds(), c.expected);
  }
}

TEST_F(SubscriptionStoreTest, MergeTakesTheServersValuesIncludingSort) {
  auto& service = MenuRssStoreService::sharedInstance();
  service.saveRss({channel("A", true, "1"), channel("B", false, "2")});
  auto renamed = channel("B", false, "7", {{"type_id", "4"}, {"catid", "40"}, {"banner_catid", "41"}});
  renamed->name = "新闻B";
  service.mergeLocalRssWithServerRss({channel("A", true, "5"), renamed, channel("N", true, "9", {{"catid", "90"}})});
  auto rows = service.fetchAllLocalRss();
  ASSERT_EQ(storedIds(), (std::vector<std::string>{"A", "N", "B"}));
  EXPECT_EQ(rows[0].sort(), 5);
  EXPECT_EQ(rows[1].sort(), 9);
  EXPECT_EQ(rows[1].catid(), 90);
  EXPECT_EQ(rows[2].name(), "新闻B");
  EXPECT_EQ(rows[2].sort(), 7);
  EXPECT_EQ(rows[2].catid(), 40);
  EXPECT_EQ(rows[2].banner_catid(), 41);
}

}  // namespace

// The station's sample files: one shared parse per file, served to every request without a copy,
// and read again when the file changes.
#include "platform/foundation/Paths.h"
#include "station/Station.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

TEST(StationData, OneSharedParseUntilTheFileChanges) {
  testing_support::TempDir dir;
  station::Station::Options options;
  options.dataDir = dir.path();
  station::Station station(options);
  const std::string file = dir.file("lists.json");
  ASSERT_TRUE(foundation::paths::writeFileAtomically(file, R"({"12": [{"id": "1", "url": "{{mob}}a"}]})"));

  const auto first = station.sample("lists");
  ASSERT_TRUE(first);
  EXPECT_EQ(station.sample("lists").get(), first.get());  // the same parse, not a copy
  EXPECT_EQ((*first)["12"][0]["url"], station.hostUrl("mob") + "a");

  // A changed file is parsed again; what an earlier request holds stays readable.
  ASSERT_TRUE(foundation::paths::writeFileAtomically(file, R"({"12": []})"));
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(2));
  const auto second = station.sample("lists");
  ASSERT_TRUE(second);
  EXPECT_NE(second.get(), first.get());
  EXPECT_TRUE((*second)["12"].empty());
  EXPECT_EQ((*first)["12"].size(), 1u);

  EXPECT_FALSE(station.sample("missing"));
  EXPECT_TRUE(station.data("missing").is_null());
  ASSERT_TRUE(foundation::paths::writeFileAtomically(dir.file("broken.json"), "{"));
  EXPECT_TRUE(station.data("broken").is_null());
}

}  // namespace

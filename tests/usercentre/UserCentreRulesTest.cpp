// The user centre's rules as tables: the menu of each edition, the balance text, the header's
// scroll effects, the cache size and which files count, the about pages' ids, the history rows'
// heights and the delete request's id list.
#include "support/TempDir.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/models/store/MymoneyModel.h"
#include "view/user/AboutController.h"
#include "view/user/FavListController.h"
#include "view/user/HistoryListController.h"
#include "view/user/SettingController.h"
#include "view/user/UserCenterController.h"

#include "platform/foundation/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace usercentre_rules_test {
namespace {

// Keeps the rows in menu order, so comparing the result with a literal list checks the titles,
// their order and that no row is missing or extra.
std::vector<std::string> titles(const std::vector<UserCenterController::MenuRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.title);
  return out;
}

TEST(UserCentreRules, TheCityEditionHasTwoSectionsTheOthersOneOfFive) {
  const auto city = UserCenterController::menuFor(1);
  // An assertion rather than an expectation, because the lines below index both sections and must
  // not run when one is missing.
  ASSERT_EQ(city.size(), 2u);
  EXPECT_EQ(titles(city[0]), (std::vector<std::string>{"我的奖品", "我的收货地址"}));
  // The user's own submissions head the section of the user's own pages.
  EXPECT_EQ(titles(city[1]), (std::vector<std::string>{"我的随手拍", "浏览历史", "我的收藏", "关于我们", "系统设置"}));
  // A row's label is separate from its title: here it lacks the leading 我的, while the first row of
  // the second section uses the same text for both. The fields are C strings, so STREQ compares
  // characters, not pointers.
  EXPECT_STREQ(city[0][1].label, "收货地址");
  EXPECT_STREQ(city[1][0].label, "我的随手拍");
  EXPECT_STREQ(city[0][0].image, "uc_l2.png");
  EXPECT_STREQ(city[1][4].image, "uc_l7.png");
  // These editions lose the section with the prizes and the delivery address, and their single
  // section must equal the city edition's second one.
  for (int32_t edition : {2, 3, 4, 5, 6, 7}) {
    const auto menu = UserCenterController::menuFor(edition);
    ASSERT_EQ(menu.size(), 1u) << edition;
    EXPECT_EQ(titles(menu[0]), titles(city[1])) << edition;
  }
  // Only the user's own pages ask for a sign-in.
  for (const auto& section : city)
    for (const auto& row : section)
      EXPECT_EQ(row.needsLogin, std::string(row.title) != "关于我们" && std::string(row.title) != "系统设置")
          << row.title;
}

TEST(UserCentreRules, BalanceTextAndScrollEffects) {
  // The amount arrives as a JSON string, and an empty account list must still give a readable
  // zero.
  auto account = BaseModel::make<MymoneyModel>(Json{{"fum_gold", "120"}});
  EXPECT_EQ(UserCenterController::goldText({account}), "120 个");
  EXPECT_EQ(UserCenterController::goldText({}), "0 个");

  struct Case {
    double y, stretch, alpha;
  };
  // A negative offset is a pull down: -40 stretches the header by 40 and leaves the alpha at 0.
  // Scrolling up never stretches; the alpha grows as y / 300, so 60 gives 0.2, and it stops at 1/3
  // from 100 on, which is why 150 gives the same value.
  for (auto c : {Case{-40, 40, 0}, Case{0, 0, 0}, Case{60, 0, 0.2}, Case{100, 0, 1.0 / 3}, Case{150, 0, 1.0 / 3}}) {
    EXPECT_DOUBLE_EQ(UserCenterController::headerStretch(c.y), c.stretch) << c.y;
    EXPECT_DOUBLE_EQ(UserCenterController::buttonAlpha(c.y), c.alpha) << c.y;
  }
}

TEST(UserCentreRules, CacheSizeFormsAroundOneMegabyte) {
  struct Case {
    int64_t bytes;
    const char* text;
  };
  // Exactly 1048576 bytes still reads as KB, 1048576 / 1024 = 1024.0; one byte more changes the
  // unit, and 1048577 / 1048576 rounds to 1.0M.
  for (auto c : {Case{0, "0.0KB"}, Case{1536, "1.5KB"}, Case{1048576, "1024.0KB"}, Case{1048577, "1.0M"},
                 Case{5 * 1048576 + 524288, "5.5M"}})
    EXPECT_EQ(SettingController::cacheSizeText(c.bytes), c.text) << c.bytes;
}

TEST(UserCentreRules, OnlyDirectLowerCasePicturesCount) {
  testing_support::TempDir dir;
  // The stream is a temporary, so the file is closed and its full size is on disk when the
  // statement ends. It creates no directories, so sub has to exist before its picture is written.
  auto write = [](const std::string& path, size_t size) {
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
  };
  // Only this file and the next count: 1048000 + 576 = 1048576. Each of the others has 999 bytes,
  // so wrongly including one would change the sum.
  write(dir.path() + "/a.jpg", 1048000);
  write(dir.path() + "/b.png", 576);
  write(dir.path() + "/C.JPG", 999);
  write(dir.path() + "/d.jpeg", 999);
  write(dir.path() + "/e.txt", 999);
  std::filesystem::create_directories(dir.path() + "/sub");
  write(dir.path() + "/sub/f.jpg", 999);
  EXPECT_EQ(SettingController::cachedPictureBytes(dir.path()), 1048576);
  // A folder that does not exist counts as empty.
  EXPECT_EQ(SettingController::cachedPictureBytes(dir.path() + "/missing"), 0);
  // The last name has no dot, so ending in the letters jpg is not enough.
  for (auto [name, counts] : std::initializer_list<std::pair<const char*, bool>>{
           {"x.jpg", true}, {"x.png", true}, {"x.JPG", false}, {"x.Png", false}, {"x.jpeg", false}, {"jpg", false}})
    EXPECT_EQ(SettingController::isCachedPicture(name), counts) << name;
}

TEST(UserCentreRules, AboutPageIdsByEdition) {
  struct Case {
    int32_t edition;
    std::optional<std::string> notes, about, legal;
  };
  // Editions 0 and 8 have no pages and must give no id, rather than fall back to another
  // edition's.
  for (const auto& c :
       {Case{1, "43", "45", "42"}, Case{2, "43", "45", "42"}, Case{4, "224", "226", "223"}, Case{6, "43", "45", "42"},
        Case{7, "215", "217", "224"}, Case{0, std::nullopt, std::nullopt, std::nullopt},
        Case{8, std::nullopt, std::nullopt, std::nullopt}}) {
    EXPECT_EQ(AboutController::pageIdFor(c.edition, 0), c.notes) << c.edition;
    EXPECT_EQ(AboutController::pageIdFor(c.edition, 1), c.about) << c.edition;
    EXPECT_EQ(AboutController::pageIdFor(c.edition, 3), c.legal) << c.edition;
    // Row 2 has no page id in any edition tested here, though rows on both sides of it do.
    EXPECT_EQ(AboutController::pageIdFor(c.edition, 2), std::nullopt) << c.edition;
  }
  EXPECT_EQ(AboutController::catidFor(0), "1142");
  EXPECT_EQ(AboutController::catidFor(1), "914");
  EXPECT_EQ(AboutController::catidFor(3), "910");
}

TEST(UserCentreRules, HistoryRowsFitPictureSetsToTheScreen) {
  auto set = BaseModel::make<ContentModel>(Json{{"id", "1"}, {"contenttype", "3"}});
  auto article = BaseModel::make<ContentModel>(Json{{"id", "2"}, {"contenttype", "2"}});
  // Both heights fit width / 4 + 42.5: 320 gives 80 + 42.5 and 375 gives 93.75 + 42.5. An article
  // stays at 89 whatever the flag for history rows would allow a picture set.
  EXPECT_DOUBLE_EQ(UserContentListController::rowHeight(*set, 320, true), 122.5);
  EXPECT_DOUBLE_EQ(UserContentListController::rowHeight(*set, 375, true), 136.25);
  EXPECT_DOUBLE_EQ(UserContentListController::rowHeight(*article, 375, true), 89);
  // The favourites keep one row design for everything.
  EXPECT_DOUBLE_EQ(UserContentListController::rowHeight(*set, 375, false), 89);

  // The ids keep the order given, with no sorting and no trailing comma.
  EXPECT_EQ(UserContentListController::joinedIds({"12", "7", "30"}), "12,7,30");
  EXPECT_EQ(UserContentListController::joinedIds({"5"}), "5");
  EXPECT_EQ(UserContentListController::joinedIds({}), "");
}

}  // namespace
}  // namespace usercentre_rules_test

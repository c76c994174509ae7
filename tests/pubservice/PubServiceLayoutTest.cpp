// The public-service list rules as pure functions: list style, banner, row kinds and heights, the
// whole-number list heights, the collection's table height and the hub's dots and grids.
#include "lib/DataCenter/CategoryModel.h"
#include "lib/DataCenter/ContentModel.h"
#include "view/common/PubServiceListLayout.h"
#include "view/services/PubServiceCenterController.h"
#include "view/services/PubServiceCollectController.h"
#include "view/services/PubServiceMenuBar.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace pubservice_layout_test {
namespace {

using Layout = PubServiceListLayout;

// Checks the list geometry and option parsing by calling static functions with small models,
// without a window, a station or an event loop. The helpers build those models from JSON the way
// replies would, and the expected numbers are written out so that a change in rounding shows up.
// Widths are passed in, so no test depends on the current screen.
std::shared_ptr<ContentModel> item(int contenttype) {
  return BaseModel::make<ContentModel>(Json{{"id", "1"}, {"title", "t"}, {"contenttype", std::to_string(contenttype)}});
}

// Index i of the result has the i-th type. All items share one id and title, so tests tell them
// apart by pointer.
Layout::Items items(std::initializer_list<int> types) {
  Layout::Items out;
  for (int t : types) out.push_back(item(t));
  return out;
}

std::shared_ptr<CategoryModel> category(Json options) {
  return BaseModel::make<CategoryModel>(Json{{"catid", "1"}, {"catname", "c"}, {"itv_other", std::move(options)}});
}

TEST(PubServiceLayout, RowHeightsByScreenWidth) {
  struct Case {
    double w, twoUp, pictures;
  };
  // The figures fit straight lines in the width: two-up is 0.375 * w + 55.75 (320 gives 120 +
  // 55.75) and picture sets are 0.25 * w + 42.5 (320 gives 80 + 42.5). A plain row stays at 89 for
  // each width.
  for (auto c : std::initializer_list<Case>{{320, 175.75, 122.5}, {375, 196.375, 136.25}, {414, 211, 146}}) {
    EXPECT_DOUBLE_EQ(Layout::twoUpRowHeight(c.w), c.twoUp) << c.w;
    EXPECT_DOUBLE_EQ(Layout::pictureSetRowHeight(c.w), c.pictures) << c.w;
    EXPECT_DOUBLE_EQ(Layout::rowHeight(items({2}), false, 0, c.w), 89) << c.w;
  }
  EXPECT_DOUBLE_EQ(Layout::bannerHeight(375), 100);
}

TEST(PubServiceLayout, WholeNumberListHeights) {
  // Three items make two rows, and 2 * 175.75 + 18 = 369.5 loses its fraction only once, at the
  // end.
  EXPECT_EQ(Layout::listHeight(items({2, 2, 2}), true, 320), 369);
  EXPECT_EQ(Layout::listHeight(items({2}), false, 320), 89);
  EXPECT_EQ(Layout::listHeight(items({2, 3}), false, 320), 211);
  // Here the fraction is lost row by row: 89 + 122.5 becomes 211, then 211 + 122.5 becomes 333. A
  // single cut at the end would give 334.
  EXPECT_EQ(Layout::listHeight(items({2, 3, 3}), false, 320), 333);
  EXPECT_EQ(Layout::listHeight({}, true, 320), 18);
  EXPECT_EQ(Layout::listHeight({}, false, 320), 0);
}

TEST(PubServiceLayout, RowsAndKinds) {
  auto five = items({2, 3, 2, 2, 2});
  EXPECT_EQ(Layout::rowCount(five.size(), true), 3);
  EXPECT_EQ(Layout::rowCount(five.size(), false), 5);
  EXPECT_EQ(Layout::rowKind(five, false, 1), Layout::RowKind::PictureSet);
  EXPECT_EQ(Layout::rowKind(five, false, 0), Layout::RowKind::Plain);
  // The list style wins over the item type: index 1 is a picture set in the plain list above, yet
  // the same call on a two-up list gives TwoUp.
  EXPECT_EQ(Layout::rowKind(five, true, 1), Layout::RowKind::TwoUp);
  EXPECT_STREQ(Layout::reuseIdentifier(Layout::RowKind::TwoUp), "SpecialVideoCellIndentifier");
  EXPECT_STREQ(Layout::reuseIdentifier(Layout::RowKind::PictureSet), "NewsContentListImagesCellIdentifier");
  EXPECT_STREQ(Layout::reuseIdentifier(Layout::RowKind::Plain), "NewsContentListCellIdentifier");
  // A two-up row stands for two items, so a row index alone selects none; a row past the end also
  // gives null.
  EXPECT_EQ(Layout::selectedItem(five, true, 0), nullptr);
  EXPECT_EQ(Layout::selectedItem(five, false, 9), nullptr);
  EXPECT_EQ(Layout::selectedItem(five, false, 2), five[2]);
  EXPECT_DOUBLE_EQ(Layout::headerHeight(true), 14);
  EXPECT_DOUBLE_EQ(Layout::headerHeight(false), 0);
}

TEST(PubServiceLayout, ListStyleByIntegerValue) {
  struct Case {
    const char* value;
    bool twoUp;
  };
  // The leading integer has to equal 1, so a space, a fraction or a leading zero does not matter,
  // while "true" does not count as 1.
  for (auto c : std::initializer_list<Case>{
           {"1", true}, {" 1", true}, {"1.5", true}, {"2", false}, {"true", false}, {"", false}, {"01", true}}) {
    auto cat = category(Json::array({{{"type", "list_style"}, {"value", c.value}}}));
    EXPECT_EQ(Layout::isTwoUp(cat.get()), c.twoUp) << '"' << c.value << '"';
  }
  // The first "list_style" option decides.
  auto first = category(Json::array({{{"type", "banner"}, {"value", "1"}},
                                     {{"type", "list_style"}, {"value", "2"}},
                                     {{"type", "list_style"}, {"value", "1"}}}));
  EXPECT_FALSE(Layout::isTwoUp(first.get()));
  EXPECT_FALSE(Layout::isTwoUp(nullptr));
}

TEST(PubServiceLayout, BannerFromTheFirstOption) {
  auto only = category(Json::array({{{"type", "list_style"}, {"value", "1"}, {"icon", "http://h/b.png"}}}));
  // The icon is read from the first option whatever its type, so one option can set both the list
  // style and the banner.
  EXPECT_EQ(Layout::bannerUrl(only.get()), "http://h/b.png");
  EXPECT_TRUE(Layout::isTwoUp(only.get()));
  auto noIcon = category(Json::array({{{"type", "list_style"}, {"value", "1"}}}));
  EXPECT_EQ(Layout::bannerUrl(noIcon.get()), "");
  // No options at all gives nullopt, which is a different result from an option that has no icon.
  EXPECT_EQ(Layout::bannerUrl(category(Json::array()).get()), std::nullopt);
  EXPECT_EQ(Layout::bannerUrl(nullptr), std::nullopt);
}

TEST(PubServiceLayout, CollectionTableHeight) {
  std::vector<std::shared_ptr<CategoryModel>> three;
  for (int i = 0; i < 3; ++i)
    three.push_back(BaseModel::make<CategoryModel>(
        Json{{"catid", std::to_string(i)}, {"lists", Json::array({{{"id", "1"}}, {{"id", "2"}}})}}));
  // Each section is a 36 header and two plain rows, 36 + 2 * 89 = 214, and three of them make 642.
  EXPECT_EQ(PubServiceCollectController::sectionsHeight(three, 320), 642);
  EXPECT_EQ(PubServiceCollectController::sectionsHeight({}, 320), 0);
}

TEST(PubServiceLayout, BarColumnsAndHubGeometry) {
  // Column widths are whole numbers: 320 / 3 = 106.67 is cut to 106.
  EXPECT_DOUBLE_EQ(PubServiceMenuBar::columnWidth(320, 3), 106);
  EXPECT_DOUBLE_EQ(PubServiceMenuBar::columnWidth(375, 1), 375);
  EXPECT_DOUBLE_EQ(PubServiceCenterController::firstDotX(320, 5), 125);
  // Six items take half the screen width, 160 of 320 and 187.5 of 375; unlike the column width,
  // the fraction is kept.
  EXPECT_DOUBLE_EQ(PubServiceCenterController::gridHeight(6, 320), 160);
  EXPECT_DOUBLE_EQ(PubServiceCenterController::gridHeight(6, 375), 187.5);
  EXPECT_DOUBLE_EQ(PubServiceCenterController::gridHeight(0, 375), 0);
}

}  // namespace
}  // namespace pubservice_layout_test

// The list rows: badges and their places, the date rule and the picture slots.
#include "lib/DataCenter/ContentModel.h"
#include "view/common/DateTool.h"
#include "view/common/NewsContentListCell.h"
#include "view/common/NewsContentListImagesCell.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Nib.h"

#include <gtest/gtest.h>

namespace news_cell_test {
namespace {

std::shared_ptr<NewsContentListCell> standardCell() {
  return ui::Nib::loadFirst<NewsContentListCell>(NewsContentListCell::kInterfaceFile);
}

// The x of each shown badge, in the order picture set, video, audio; -1 for a hidden one.
std::vector<double> badgePlaces(const NewsContentListCell& cell) {
  std::vector<double> out;
  // A badge counts as hidden when its container is, whatever its own flag says.
  for (auto* badge : {cell.tjBsView.get(), cell.spBsView.get(), cell.ypBsView.get()})
    out.push_back(badge->isHidden() || cell.bsView->isHidden() ? -1 : badge->frame().x());
  return out;
}

TEST(NewsContentListCellTest, BadgesByKindOfItem) {
  struct Case {
    const char* name;
    Json item;
    std::vector<double> places;
  };
  const Json pictures = Json::array({{{"url", "p1"}}});
  // Shown badges are packed from the left in steps of 22 and a hidden one leaves no gap, so audio
  // stands at 22 beside pictures alone but at 44 after pictures and video. For type 2 the item's
  // fields decide. A type 1 jump shows the video badge unless it leads to a url, even if it
  // carries audio. Types 3 and 4 go by the type alone: a videourl adds nothing to a picture set,
  // and audio needs no audiourl.
  for (const Case& c : std::initializer_list<Case>{
           {"pictures and audio", {{"contenttype", "2"}, {"pictureurls", pictures}, {"audiourl", "a"}}, {0, -1, 22}},
           {"video only", {{"contenttype", "2"}, {"videourl", "v"}}, {-1, 0, -1}},
           {"all three",
            {{"contenttype", "2"}, {"pictureurls", pictures}, {"videourl", "v"}, {"audiourl", "a"}},
            {0, 22, 44}},
           {"plain article", {{"contenttype", "2"}}, {-1, -1, -1}},
           {"jump to a page", {{"contenttype", "1"}, {"switch_type", "url"}}, {-1, -1, -1}},
           {"jump with audio", {{"contenttype", "1"}, {"switch_type", "new"}, {"audiourl", "a"}}, {-1, 0, -1}},
           {"jump to on-demand", {{"contenttype", "1"}, {"switch_type", "vod"}}, {-1, 0, -1}},
           {"jump without type", {{"contenttype", "1"}}, {-1, 0, -1}},
           {"audio", {{"contenttype", "4"}}, {-1, -1, 0}},
           {"picture set", {{"contenttype", "3"}, {"videourl", "v"}}, {-1, -1, -1}},
       }) {
    // A new cell for each case, so no badge is left over from the one before; reuse has its own
    // test.
    auto cell = standardCell();
    ASSERT_TRUE(cell);
    cell->updateCell(BaseModel::make<ContentModel>(c.item));
    EXPECT_EQ(badgePlaces(*cell), c.places) << c.name;
  }
}

TEST(NewsContentListCellTest, DateFollowsTheBadgesAndTheThumbnail) {
  auto cell = standardCell();
  ASSERT_TRUE(cell);
  cell->updateCell(BaseModel::make<ContentModel>(Json{{"contenttype", "2"}, {"videourl", "v"}, {"thumb", "t.png"}}));
  // Beside a thumbnail the line starts at 111; the single video badge pushes the date on by its
  // width and a gap of 3.
  EXPECT_DOUBLE_EQ(cell->dateLabel->frame().x(), 111 + NewsContentListCell::kBadgeWidth + 3);
  EXPECT_FALSE(cell->imgView->isHidden());
  // Reused for an item without a thumbnail or badges: title and date back at 15.
  cell->updateCell(BaseModel::make<ContentModel>(Json{{"contenttype", "2"}, {"title", "无图"}}));
  EXPECT_TRUE(cell->imgView->isHidden());
  EXPECT_DOUBLE_EQ(cell->titLabel->frame().x(), 15);
  EXPECT_DOUBLE_EQ(cell->dateLabel->frame().x(), 15);
  EXPECT_EQ(cell->titLabel->text(), "无图");
}

TEST(NewsContentListCellTest, DateRule) {
  struct Case {
    int64_t adddate, inputtime, updatetime, shown;
  };
  // A positive adddate wins even when it is the oldest, as 5 does against 100 and 200. With 0 or a
  // negative value the later of the other two is shown, so -1, 100, 50 gives 100.
  for (const Case& c : std::initializer_list<Case>{
           {5, 100, 200, 5}, {0, 100, 200, 200}, {0, 300, 200, 300}, {0, 300, 300, 300}, {-1, 100, 50, 100}}) {
    ContentModel item;
    item.adddate = c.adddate;
    item.inputtime = c.inputtime;
    item.updatetime = c.updatetime;
    EXPECT_EQ(NewsContentListCell::rowDate(item), c.shown) << c.adddate << "/" << c.inputtime << "/" << c.updatetime;
  }
  foundation::ManualClock clock{1.7e9};
  foundation::RunLoop loop{clock};
  auto cell = standardCell();
  const int64_t now = static_cast<int64_t>(clock.now());
  // There is no adddate, so the later updatetime is used: 1200 seconds before now reads as 20
  // minutes. Taking inputtime would give an age of three hours.
  cell->updateCell(BaseModel::make<ContentModel>(
      Json{{"contenttype", "2"}, {"inputtime", now - 3 * 3600}, {"updatetime", now - 20 * 60}}));
  EXPECT_EQ(cell->dateLabel->text(), "20分钟前");
}

TEST(NewsContentListImagesCellTest, FirstThreePicturesFillTheSlots) {
  auto cell = ui::Nib::loadFirst<NewsContentListImagesCell>(NewsContentListImagesCell::kInterfaceFile);
  ASSERT_TRUE(cell);
  // One more picture than there are slots, so the fourth has to be dropped without harm.
  const Json four = Json::array({{{"url", "a"}}, {{"url", "b"}}, {{"url", "c"}}, {{"url", "d"}}});
  cell->updateCell(BaseModel::make<ContentModel>(Json{{"contenttype", "3"}, {"pictureurls", four}}));
  EXPECT_EQ(cell->fisImageView->subviews().size(), 1u);
  EXPECT_EQ(cell->thirImageView->subviews().size(), 1u);
  // Reused for a set of one: the other slots are emptied.
  cell->updateCell(BaseModel::make<ContentModel>(
      Json{{"contenttype", "3"}, {"title", "一张"}, {"pictureurls", Json::array({{{"url", "a"}}})}}));
  // Still one subview: the picture from the first update was replaced, not covered by another.
  EXPECT_EQ(cell->fisImageView->subviews().size(), 1u);
  EXPECT_TRUE(cell->secImageView->subviews().empty());
  EXPECT_TRUE(cell->thirImageView->subviews().empty());
  // A row 375 wide less 15 at each side leaves three slots of 115, so the second starts at 130 and
  // each is 86.25 high.
  const double c = (375.0 - 30) / 3;
  EXPECT_DOUBLE_EQ(cell->secImageView->frame().x(), c + 15);
  EXPECT_DOUBLE_EQ(cell->thirImageView->frame().height(), 0.75 * c);
}

}  // namespace
}  // namespace news_cell_test

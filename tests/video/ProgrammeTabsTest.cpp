// The details and episode tabs of the on-demand pages: the time and source line, the header, the
// favourite against the station (signed in, and signed out through the login screen), the redraw
// on the full-screen player's change, and the episode grid and list.
#include "VideoWorld.h"

#include "lib/DataCenter/FavouriteService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "lib/DataCenter/models/media/SeriesModel.h"
#include "view/common/PzNavigationController.h"
#include "view/media/MediaContentInfoController.h"
#include "view/media/MediaEpisodeController.h"
#include "view/media/VideoFullScreenView.h"
#include "view/user/LoginController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"

namespace programme_tabs_test {
namespace {

using video_test::VideoWorld;

// Keeps the indexes in the order they arrive, so a test can check both which episode was reported
// and that nothing was reported at all. The tests pass its address to a controller declared after
// it, so it outlives that controller.
struct Chosen : MediaEpisodeDelegate {
  std::vector<int64_t> indexes;
  void onManualTouchEpisode(int64_t index) override { indexes.push_back(index); }
};

// Titles count from 1 and addresses from 0: the first entry is 第1集 with ep0.mp4. With a count of 0
// the list is empty.
std::vector<std::shared_ptr<SeriesModel>> episodeList(int count) {
  std::vector<std::shared_ptr<SeriesModel>> out;
  for (int i = 0; i < count; ++i)
    out.push_back(BaseModel::make<SeriesModel>(
        Json{{"title", "第" + std::to_string(i + 1) + "集"}, {"url", "http://h/ep" + std::to_string(i) + ".mp4"}}));
  return out;
}

class ProgrammeTabsTest : public VideoWorld {
 protected:
  void TearDown() override {
    // The signed-in user lives in a shared instance and would otherwise carry over into the next
    // test, where a signed-out case would then start signed in.
    UserService::sharedInstance().removeUserInfo();
    VideoWorld::TearDown();
  }
  // Makes the tab the root of a navigation controller in the window, because the signed-out
  // favourite needs somewhere to show the login screen. The loop is drained and the layout forced
  // before returning, so callers can read texts and measured heights straight away.
  std::shared_ptr<MediaContentInfoController> infoTab(const std::shared_ptr<ContentModel>& item) {
    auto tab = std::make_shared<MediaContentInfoController>();
    tab->setContentModel(item);
    // The favourite request is expected to carry these two values, as "catid" and "id".
    tab->setCatid("12");
    tab->setContentid("88");
    nav = std::make_shared<PzNavigationController>(tab);
    sb.window->setRootViewController(nav);
    sb.loop.drain();
    sb.window->layoutIfNeeded();
    return tab;
  }
  // Gives an empty name when the button has no image, so a comparison fails with a readable text
  // instead of a null access.
  static std::string favImage(MediaContentInfoController& tab) {
    auto image = tab.favBtn()->imageForState(ui::ControlStateNormal);
    return image ? image->name() : "";
  }
};

// The three cases put the later time in updatetime, in both, and in inputtime. The later one is
// always 300 seconds back, hence 5 minutes; picking the 7200 would give another text. Without a
// source the two spaces after the time remain.
TEST_F(ProgrammeTabsTest, TimeAndSourceTakeTheLaterTimeAndAnOptionalSource) {
  const int64_t now = static_cast<int64_t>(sb.clock.now());
  struct Case {
    int64_t input, update;
    const char* from;
    std::string expected;
  };
  for (const auto& c : std::vector<Case>{{now - 7200, now - 300, "城市频道", "5分钟前  来源：城市频道"},
                                         {now - 300, now - 300, "", "5分钟前  "},
                                         {now - 300, now - 7200, "", "5分钟前  "}}) {
    SCOPED_TRACE(c.expected);
    auto item = content({{"copyfrom", c.from}});
    item->inputtime = c.input;
    item->updatetime = c.update;
    EXPECT_EQ(MediaContentInfoController::timeAndSource(*item), c.expected);
  }
}

TEST_F(ProgrammeTabsTest, TheDetailsTabShowsTheItemAndKeepsAShortHeader) {
  auto item = content({{"copyfrom", "城市频道"}, {"description", "讲述这座城市百年变迁的纪录片。"}});
  // 600 seconds back reads as 10 minutes, which holds only while the item's updatetime is not
  // later than this.
  item->inputtime = static_cast<int64_t>(sb.clock.now()) - 600;
  auto tab = infoTab(item);
  EXPECT_EQ(tab->titLabel()->text(), "纪录片");
  EXPECT_EQ(tab->copyform()->text(), "10分钟前  来源：城市频道");
  // 66 is the header's height with a title of one line, and 21 is that line's own share, as the
  // comparison after the long title uses them.
  EXPECT_EQ(tab->topViewHeightConstraint(), 66);
  EXPECT_GT(tab->textViewHeightConstraint(), 5);
  EXPECT_FALSE(tab->textView()->isEditableForTesting());
  EXPECT_EQ(tab->favBtn()->currentTitle(), "收藏");
  // A long title grows the header by what the title needs beyond its one line.
  auto longer = content({{"title", std::string(40, 'W') + " 一个很长很长的节目标题需要换行显示才能看全"}});
  tab->loadInfoWithContent(longer);
  EXPECT_GT(tab->topViewHeightConstraint(), 66);
  // Header and title must grow by the same amount: a title needing 63 would add 42 and make the
  // header 108.
  EXPECT_EQ(tab->topViewHeightConstraint() - 66, tab->titHeightConstraint() - 21);
  // The full-screen player's change redraws the button.
  longer->ifinfavorite = "7";
  // The post names no item, so the tab has to read the record again from the model it was given.
  // The loop is not drained before the checks, so the redraw must be finished when post returns.
  foundation::NotificationCenter::defaultCenter().post(VideoFullScreenView::kVideoFullFavNotification);
  EXPECT_EQ(tab->favBtn()->currentTitle(), "已收藏");
  EXPECT_EQ(favImage(*tab), "video_fav_h");
}

// ifinfavorite carries two meanings: "0" is no favourite, and a positive number is the station's
// record of it. Adding sends the content's id and stores the record that comes back; removing
// sends that record, not the content's id.
TEST_F(ProgrammeTabsTest, FavouriteSignedInAddsThenRemoves) {
  // Must come before the tap, since a signed-out tap leads to the login screen and sends no add
  // request.
  signInAtStation();
  auto item = content({{"ifinfavorite", "0"}});
  auto tab = infoTab(item);
  tab->fav();
  waitForRequests(FavouriteService::kAddAction, 1);
  auto sent = requests(FavouriteService::kAddAction)[0].params;
  EXPECT_EQ(sent["id"], "88");
  EXPECT_EQ(sent["catid"], "12");
  // Copied now because the removal sets the field back to "0", and the removal request is compared
  // with the old value.
  const std::string record = item->ifinfavorite.value_or("");
  // atoi gives 0 for an empty or non-numeric text, so this also rejects a missing record.
  EXPECT_GE(std::atoi(record.c_str()), 1);
  EXPECT_EQ(tab->favBtn()->currentTitle(), "已收藏");
  EXPECT_EQ(favImage(*tab), "video_fav_h");
  tab->fav();
  waitForRequests(FavouriteService::kRemoveAction, 1);
  EXPECT_EQ(requests(FavouriteService::kRemoveAction)[0].params["id"], record);
  EXPECT_EQ(item->ifinfavorite.value_or(""), "0");
  EXPECT_EQ(tab->favBtn()->currentTitle(), "收藏");
  EXPECT_TRUE(sb.driver.isShowing("取消收藏成功"));
  // A second tap adds again.
  tab->fav();
  // The requests are counted from the start of the test, so the second add is awaited as 2, not 1.
  waitForRequests(FavouriteService::kAddAction, 2);
  EXPECT_EQ(tab->favBtn()->currentTitle(), "已收藏");
}

// Signed out, the login screen comes first; after the login the favourite is added without a
// further tap.
TEST_F(ProgrammeTabsTest, FavouriteSignedOutLogsInFirst) {
  auto item = content({{"ifinfavorite", "0"}});
  auto tab = infoTab(item);
  tab->fav();
  sb.loop.drain();
  // The cast gives null when another screen is on top, which the assertion below turns into a
  // clean stop before login is used.
  auto* login = dynamic_cast<LoginController*>(nav->topViewController());
  ASSERT_TRUE(login);
  EXPECT_TRUE(requests(FavouriteService::kAddAction).empty());
  // The login form is not filled in. The user is signed in directly and the screen's success block
  // is then called by hand, in that order, because the block continues with the favourite and
  // needs a signed-in user.
  signInAtStation();
  ASSERT_TRUE(login->loginSuccessBlock());
  login->loginSuccessBlock()();
  waitForRequests(FavouriteService::kAddAction, 1);
  EXPECT_GE(std::atoi(item->ifinfavorite.value_or("").c_str()), 1);
  EXPECT_EQ(tab->favBtn()->currentTitle(), "已收藏");
}

// The height is 50 for each full row plus one more row: 12 gives 2 + 1 rows, so 150, and 10 also
// gives 2 + 1, the last row being empty. A single episode gives 0 + 1, so 50.
TEST_F(ProgrammeTabsTest, TheEpisodeGridHoldsFivePerRowAndAnEmptyRowAfterAFullOne) {
  // Rounded down to whole points, so five cells can leave a few points free at the right: a width
  // of 414 gives cells of 82 and leaves 4.
  const double w = std::floor(ui::Screen::mainBounds().width() / 5);
  struct Case {
    int count;
    double holder;
  };
  for (auto c : {Case{10, 150}, Case{12, 150}, Case{5, 100}, Case{1, 50}}) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(MediaEpisodeController::holderHeight(static_cast<size_t>(c.count)), c.holder);
    auto tab = std::make_shared<MediaEpisodeController>();
    tab->setEpisodes(episodeList(c.count));
    tab->view();
    EXPECT_EQ(tab->tableView(), nullptr);
    ASSERT_TRUE(tab->episodeView());
    EXPECT_EQ(tab->episodeView()->frame().height(), c.holder);
    const auto& cells = tab->episodeView()->subviews();
    ASSERT_EQ(cells.size(), static_cast<size_t>(c.count));
    const auto& last = cells.back();
    const int i = c.count - 1;
    // For 12 episodes the last index is 11, in column 1 and row 2, so its cell starts at (w, 100).
    // i / 5 has to stay an integer division, or the cell would land between rows.
    EXPECT_EQ(last->frame(), ui::Rect(w * (i % 5), 50.0 * (i / 5), w, 50));
    auto* button = dynamic_cast<ui::Button*>(last->subviews().front().get());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->currentTitle(), std::to_string(c.count));
    // An inset of 10 on each side of a cell 50 high leaves 30 for the button.
    EXPECT_EQ(button->frame(), ui::Rect(10, 10, w - 20, 30));
  }
}

// Episode 0 counts as playing from the start, so touching it reports nothing, while touching
// another one moves the selection and reports it once. The list follows the same rule as the grid.
TEST_F(ProgrammeTabsTest, ChoosingAnEpisodeTellsThePageUnlessItIsPlaying) {
  Chosen chosen;
  auto grid = std::make_shared<MediaEpisodeController>();
  grid->setEpisodes(episodeList(12));
  grid->setDelegate(&chosen);
  grid->view();
  ASSERT_TRUE(grid->titleLabel());
  EXPECT_EQ(grid->titleLabel()->text(), "剧集");
  // Looks the button up again on each call, so the checks hold even if the cells are rebuilt when
  // the selection moves.
  auto button = [&](int i) {
    return dynamic_cast<ui::Button*>(grid->episodeView()->subviews()[static_cast<size_t>(i)]->subviews()[0].get());
  };
  const auto blue = ui::Color::rgb255(65, 94, 168);
  EXPECT_EQ(button(0)->titleColorForState(ui::ControlStateNormal), blue);
  grid->touchEpisode(0);
  EXPECT_TRUE(chosen.indexes.empty());
  grid->touchEpisode(3);
  EXPECT_EQ(chosen.indexes, std::vector<int64_t>{3});
  EXPECT_EQ(grid->selectIndex(), 3);
  EXPECT_EQ(button(3)->titleColorForState(ui::ControlStateNormal), blue);
  EXPECT_EQ(button(0)->titleColorForState(ui::ControlStateNormal), ui::Color::rgb255(143, 143, 143));
  // The page marks the next episode itself without being told back.
  grid->refrshViewWithIndex(4);
  EXPECT_EQ(grid->selectIndex(), 4);
  EXPECT_EQ(chosen.indexes.size(), 1u);

  Chosen listed;
  auto list = std::make_shared<MediaEpisodeController>();
  list->setEpisodes(episodeList(4));
  // Set before the view is first asked for. Type 1 gives a table and leaves the grid's holder
  // without cells; the default used above gives the grid and no table.
  list->setSeriesType(1);
  list->setDelegate(&listed);
  list->view();
  ASSERT_TRUE(list->tableView());
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 4);
  EXPECT_TRUE(list->episodeView()->subviews().empty());
  list->tableViewDidSelectRowAtIndexPath(*list->tableView(), ui::IndexPath::forRow(0, 0));
  EXPECT_TRUE(listed.indexes.empty());
  list->tableViewDidSelectRowAtIndexPath(*list->tableView(), ui::IndexPath::forRow(2, 0));
  EXPECT_EQ(listed.indexes, std::vector<int64_t>{2});
  EXPECT_EQ(list->selectIndex(), 2);
}

}  // namespace
}  // namespace programme_tabs_test

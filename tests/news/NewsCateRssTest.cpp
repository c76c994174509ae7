// The subscription editor through the UI driver: taps remove and add, a long-press drag swaps,
// the fixed channel stays where it is, and closing tells the news home only after a change.
#include "NewsFixture.h"

#include "lib/DataCenter/MenuRssStoreService.h"
#include "lib/DataCenter/NotificationNames.h"
#include "support/StandInController.h"
#include "view/news/NewsCateRssController.h"

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace news_test {
namespace {

// Names a channel after its id, so "12" reads 频道12 and the driver can find it by that text. Each
// gets sort 7, which is no position in these short lists, so a sort that came from the store can
// be told from one counted afresh.
std::shared_ptr<RssCateModel> rssChannel(const std::string& id, bool fixed) {
  return BaseModel::make<RssCateModel>(Json{{"rss_id", id},
                                            {"name", "频道" + id},
                                            {"cate_id", "11"},
                                            {"isdefault", "1"},
                                            {"fixed", fixed ? "1" : "0"},
                                            {"sort", "7"},
                                            {"type_data", {{"type_id", "1"}, {"catid", id}, {"banner_catid", "0"}}}});
}

// Reads the store and not the screen, so a test sees what was saved. A row without a name turns up
// as "?" and fails the comparison instead of being skipped.
std::vector<std::string> storedNames() {
  std::vector<std::string> out;
  for (const auto& row : MenuRssStoreService::sharedInstance().fetchAllLocalRss())
    out.push_back(row.name().value_or("?"));
  return out;
}

class NewsCateRssTest : public NewsWorld {
 protected:
  void SetUp() override {
    NewsWorld::SetUp();
    auto catalogue = std::make_shared<RssModel>();
    // The back test expects this number in the user defaults after the editor closes.
    catalogue->lastadd = 1234;
    auto group = std::make_shared<RssListModel>();
    group->name = "新闻";
    // One group of five, of which only 12 is fixed. The tests choose the subscribed ones through
    // open().
    for (const char* id : {"12", "13", "14", "15", "16"})
      group->lists.push_back(rssChannel(id, std::string(id) == "12"));
    catalogue->lists.push_back(group);
    MenuService::sharedInstance().setRss(catalogue);
    updates = foundation::NotificationCenter::defaultCenter().addObserver(
        notifications::kUpdateRssMenuNotification, [this](const foundation::Notification&) { ++posted; });
  }
  void TearDown() override {
    // The callback holds this fixture's pointer, so it must be gone before the fixture is
    // destroyed.
    foundation::NotificationCenter::defaultCenter().removeObserver(updates);
    NewsWorld::TearDown();
  }
  // The editor pushed over a root screen, on a store holding these channels.
  std::shared_ptr<NewsCateRssController> open(const std::vector<std::shared_ptr<RssCateModel>>& stored) {
    // Saved before the editor exists, so the channels are there whenever it first reads the store.
    MenuRssStoreService::sharedInstance().saveRss(stored);
    auto root = std::make_shared<StandInController>("", "根");
    nav = showInNavigation(root);
    auto editor = std::make_shared<NewsCateRssController>();
    nav->pushViewController(editor, false);
    sb.loop.drain();
    sb.window->layoutIfNeeded();
    return editor;
  }
  // Gives the centre in window coordinates, which touches use. A missing text is reported and
  // yields the origin, since a fatal assertion cannot be used in a function that returns a value.
  ui::Point centreOf(const std::string& text) {
    auto* view = sb.driver.find(text);
    EXPECT_TRUE(view) << text;
    if (!view) return {};
    return view->convertPointToView({view->bounds().midX(), view->bounds().midY()}, nullptr);
  }
  // A long press on one channel, then a drag to another's place, then the finger lifts.
  void dragOnto(const std::string& from, const std::string& to) {
    // Both places are taken before the touch, because cells may move during the drag.
    const ui::Point a = centreOf(from), b = centreOf(to);
    ASSERT_TRUE(sb.window->touchDown(a));
    // The finger rests before it moves; without this pause the gesture would be a plain drag and
    // not a long press.
    sb.driver.wait(0.8);
    // Eight equal steps: from x 40 to x 200 each is 20 wide, and the eighth lands exactly on the
    // target.
    for (int i = 1; i <= 8; ++i) sb.window->touchMove({a.x + (b.x - a.x) * i / 8, a.y + (b.y - a.y) * i / 8});
    sb.window->touchUp(b);
    sb.loop.drain();
    sb.window->layoutIfNeeded();
  }

  foundation::ObserverToken updates;
  int posted = 0;
};

TEST_F(NewsCateRssTest, TapsRemoveAndAddButNeverTheFixedChannel) {
  auto editor = open({rssChannel("12", true), rssChannel("13", false), rssChannel("14", false)});
  EXPECT_TRUE(sb.driver.isShowing("频道订阅"));
  EXPECT_EQ(editor->catalogueSections().size(), 1u);
  // The tap itself must succeed; that it changes nothing is what the next two checks show.
  ASSERT_TRUE(sb.driver.tap("频道12"));
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"频道12", "频道13", "频道14"}));
  EXPECT_FALSE(editor->isChange());

  ASSERT_TRUE(sb.driver.tap("频道13"));
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"频道12", "频道14"}));
  // The catalogue lists what is not subscribed: five less 12, 13 and 14 left two, and removing 13
  // makes three.
  ASSERT_EQ(editor->catalogueSections()[0].sectionData.size(), 3u) << "13 is back in its group";

  ASSERT_TRUE(sb.driver.tap("频道16"));
  // An added channel goes to the end of the subscriptions and leaves its group.
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"频道12", "频道14", "频道16"}));
  for (const auto& channel : editor->catalogueSections()[0].sectionData) EXPECT_NE(channel->rss_id, "16");
  // The store's sort goes with a channel that came from it.
  EXPECT_EQ(MenuRssStoreService::sharedInstance().fetchAllLocalRss()[1].sort(), 7);
  EXPECT_TRUE(editor->isChange());
}

TEST_F(NewsCateRssTest, DraggingTheThirdOntoTheFirstSwapsThem) {
  auto editor = open({rssChannel("13", false), rssChannel("14", false), rssChannel("15", false)});
  dragOnto("频道15", "频道13");
  // A swap, not an insertion: moving 15 to the front and shifting the rest would give 15, 13, 14.
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"频道15", "频道14", "频道13"}));
  // The path remembered for the lifted cell is cleared once the finger is up.
  EXPECT_FALSE(editor->fromIndexPath());
  // The cells show the saved order.
  EXPECT_LT(centreOf("频道15").x, centreOf("频道14").x);
  EXPECT_LT(centreOf("频道14").x, centreOf("频道13").x);
}

TEST_F(NewsCateRssTest, TheFixedChannelIsNeitherLiftedNorReplaced) {
  auto editor = open({rssChannel("12", true), rssChannel("13", false), rssChannel("14", false)});
  // Taken before both drags, to compare with the place after them.
  const ui::Point fixedPlace = centreOf("频道12");
  dragOnto("频道12", "频道14");
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"频道12", "频道13", "频道14"}));
  // The first drag has the fixed channel as its source, this one as its target; each must be
  // refused.
  dragOnto("频道14", "频道12");
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"频道12", "频道13", "频道14"}));
  EXPECT_EQ(centreOf("频道12"), fixedPlace) << "the collection snaps back";
  EXPECT_FALSE(editor->isChange());
}

TEST_F(NewsCateRssTest, BackTellsTheNewsHomeOnlyAfterAChange) {
  open({rssChannel("12", true), rssChannel("13", false)});
  nav->topViewController();
  auto* editor = dynamic_cast<NewsCateRssController*>(nav->topViewController());
  ASSERT_TRUE(editor);
  editor->backBtnPre(nullptr);
  sb.loop.drain();
  EXPECT_EQ(posted, 0);
  // The catalogue's lastadd is recorded even though nothing was changed.
  EXPECT_EQ(foundation::UserDefaults::standard().integerForKey("rssLocalLastUpdateKey"), 1234);

  open({rssChannel("12", true), rssChannel("13", false)});
  ASSERT_TRUE(sb.driver.tap("频道15"));
  auto* second = dynamic_cast<NewsCateRssController*>(nav->topViewController());
  ASSERT_TRUE(second);
  second->backBtnPre(nullptr);
  sb.loop.drain();
  // The counter runs on from the first editor, which left it at 0, so 1 is the second closing
  // alone.
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"频道12", "频道13", "频道15"}));
}

TEST_F(NewsCateRssTest, EmptyStoreAndNoCatalogue) {
  // Cleared before the editor is made, undoing the catalogue from SetUp.
  MenuService::sharedInstance().setRss(nullptr);
  auto editor = open({});
  ASSERT_TRUE(editor->topCollectionView());
  // With nothing stored the section remains, with no items, and its heading still shows.
  EXPECT_EQ(editor->topCollectionView()->numberOfSections(), 1);
  EXPECT_EQ(editor->topCollectionView()->numberOfItemsInSection(0), 0);
  EXPECT_TRUE(sb.driver.findContaining("已订阅栏目"));
}

}  // namespace
}  // namespace news_test

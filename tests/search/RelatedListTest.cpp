// The related-content list: its order on the wire, its first page as it loads, and who opens a
// tapped item.
#include "SearchWorld.h"

#include "lib/DataCenter/ContentModel.h"
#include "view/news/SearchRelatonController.h"

#include "platform/ui/NavigationController.h"

namespace related_list_test {
namespace {

using search_test::kSearchAction;
using search_test::SearchWorld;

// Opens SearchRelatonController against the sample station and checks what it asks for, the rows
// it keeps and where a tapped row leads. Each test goes through openList, then reads the station's
// request log and the list's datas(). Told plays the delegate and records the items handed to it;
// without one, the result shows in the navigation stack.
struct Told : SearchDelegate {
  std::vector<std::shared_ptr<ContentModel>> items;
  void onDidTouchSearchContent(const std::shared_ptr<ContentModel>& item) override { items.push_back(item); }
};

class RelatedListTest : public SearchWorld {
 protected:
  // Order, keywords and delegate are set before the push, because the first request leaves as the
  // view loads and takes its parameters from them. The plain root below gives the list a
  // navigation stack on which a tap can open a screen.
  std::shared_ptr<SearchRelatonController> openList(int32_t order, const std::string& keywords, SearchDelegate* told) {
    auto list = std::make_shared<SearchRelatonController>();
    list->setOrder(order);
    list->setKeywords(keywords);
    list->setDelegate(told);
    root = std::make_shared<BaseViewController>();
    nav = showInNavigation(root);
    nav->pushViewController(list, false);
    settle();
    return list;
  }
  std::shared_ptr<BaseViewController> root;
};

TEST_F(RelatedListTest, TheOrderChoosesTheSortAndTheFirstPageLoadsWithTheView) {
  struct Case {
    int32_t order;
    const char* sort;  // null: not sent
  };
  for (const Case& c :
       {Case{0, nullptr}, Case{1, "views"}, Case{2, "comment"}, Case{3, "id"}, Case{4, nullptr}, Case{-1, nullptr}}) {
    // The station is shared by all the cases, so without this the count of one request would fail
    // from the second case on.
    station.clearRequestLog();
    auto list = openList(c.order, "公交", nullptr);
    auto sent = requests(kSearchAction);
    ASSERT_EQ(sent.size(), 1u) << c.order;
    Json expected = {{"q", "公交"}, {"page", 1}, {"pagesize", 15}, {"_sk", "*"}};
    // The whole object is compared, so for orders 0, 4 and -1 a stray "s_order" would fail the
    // case too.
    if (c.sort) expected["s_order"] = c.sort;
    EXPECT_EQ(own(sent[0]), expected) << c.order;
    EXPECT_EQ(list->datas().size(), 15u) << c.order;
    EXPECT_TRUE(sb.driver.isShowing("查询结果"));
  }
  // The station's orders: most viewed first, then newest first.
  auto byViews = openList(1, "公交", nullptr);
  ASSERT_FALSE(byViews->datas().empty());
  EXPECT_EQ(byViews->datas()[0]->title.value_or(""), "夜班公交");
  auto byId = openList(3, "公交", nullptr);
  ASSERT_FALSE(byId->datas().empty());
  EXPECT_EQ(byId->datas()[0]->id.value_or(""), "13203");
}

TEST_F(RelatedListTest, EmptyKeywordsStillAsk) {
  auto list = openList(3, "", nullptr);
  auto sent = requests(kSearchAction);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params["q"], "");
  // The parameters are fixed at loading: a later change sends nothing new.
  list->setKeywords("地铁");
  list->setOrder(1);
  EXPECT_EQ(list->param()["q"], "");
  EXPECT_EQ(list->param()["s_order"], "id");
}

TEST_F(RelatedListTest, ATapGoesToTheDelegateMarkedAsRelatedElseThroughTheDispatcher) {
  Told told;
  auto list = openList(3, "公交都市", &told);
  ASSERT_EQ(list->datas().size(), 1u);
  ASSERT_TRUE(sb.driver.tap(list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0))));
  settle();
  ASSERT_EQ(told.items.size(), 1u);
  EXPECT_TRUE(told.items[0]->isRelation);
  EXPECT_EQ(told.items[0]->id.value_or(""), "9003");
  EXPECT_EQ(nav->topViewController(), list.get());

  auto plain = openList(3, "公交都市", nullptr);
  ASSERT_EQ(plain->datas().size(), 1u);
  ASSERT_TRUE(sb.driver.tap(plain->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0))));
  settle();
  ASSERT_NE(nav->topViewController(), plain.get());
  EXPECT_EQ(nav->topViewController()->nibName(), "MediaContentVideoController");
  // The mark is set on this path too, with no delegate to receive the item.
  EXPECT_TRUE(plain->datas()[0]->isRelation);
}

}  // namespace
}  // namespace related_list_test

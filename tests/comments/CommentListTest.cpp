// The comment list page against the sample station: paging, the no-comments picture, nested quote
// boxes, the height rule, the debate sides, replies, and the failure paths; the recent block.
#include "CommentsFixture.h"

#include "lib/DataCenter/models/content/CommentModel.h"
#include "view/comments/CommentCell.h"
#include "view/comments/CommentController.h"
#include "view/comments/CommentPublishView.h"
#include "view/content/CommentView.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"

#include <cmath>

namespace comments_test {
namespace {

class CommentListTest : public CommentsWorld {
 protected:
  std::shared_ptr<CommentController> openList(const std::string& thread, bool topic = false, int32_t a = 0,
                                              int32_t b = 0) {
    auto list = std::make_shared<CommentController>();
    list->setCommentid(thread);
    list->setIsTopic(topic);
    list->setZheng_per(a);
    list->setFan_per(b);
    list->setIsShowWhiteStyle(true);
    showInNavigation(list);
    settle();
    return list;
  }
  // The boxes of a row's parts area, and the texts of their floor labels.
  static std::vector<ui::View*> boxesOf(CommentCell& cell) {
    std::vector<ui::View*> out;
    for (auto& sub : cell.commentCollView->subviews())
      if (!dynamic_cast<ui::Label*>(sub.get())) out.push_back(sub.get());
    return out;
  }
};

TEST_F(CommentListTest, PagesOfTheThread) {
  auto list = openList(kSetThread);
  auto sent = requests(kPageAction);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sentParams(sent[0]), (Json{{"commentid", kSetThread}, {"page", 1}, {"pagesize", 15}}));
  EXPECT_EQ(list->comments().size(), 15u);
  EXPECT_TRUE(sb.driver.isShowing("评论"));
  EXPECT_TRUE(sb.driver.isShowing(list->comments()[0]->username.value_or("?")));
  for (int i = 0; i < 3; ++i) {
    list->footerRereshing();
    settle();
  }
  EXPECT_EQ(list->comments().size(), 40u);
  EXPECT_EQ(list->currentPage(), 4) << "an empty page still counts";
  list->footerRereshing();
  settle();
  EXPECT_EQ(requests(kPageAction).back().params["page"], 5);
  // A refresh starts over at page 1.
  list->loadHistory();
  settle();
  EXPECT_EQ(list->currentPage(), 1);
  EXPECT_EQ(list->comments().size(), 15u);
}

// A further page goes in under the rows shown; every row has its own comment's height, and a refresh
// that brings other comments to the same rows measures them.
TEST_F(CommentListTest, AFurtherPageGoesUnderTheRowsShownAndEachRowKeepsItsCommentsHeight) {
  auto list = openList(kSetThread);
  auto table = list->tableView.lock();
  ASSERT_TRUE(table);
  auto rowsMatchTheirComments = [&] {
    const auto& rows = list->comments();
    EXPECT_EQ(table->numberOfRowsInSection(0), static_cast<int64_t>(rows.size()));
    double y = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
      const auto rect = table->rectForRow({0, static_cast<int64_t>(r)});
      EXPECT_DOUBLE_EQ(rect.y(), y) << "row " << r;
      EXPECT_DOUBLE_EQ(rect.height(), CommentController::rowHeight(*rows[r])) << "row " << r;
      y += rect.height();
    }
  };
  list->footerRereshing();
  settle();
  ASSERT_EQ(list->comments().size(), 30u);
  rowsMatchTheirComments();
  // The thread ends (40 comments): an empty page leaves the rows as they are.
  list->footerRereshing();
  settle();
  list->footerRereshing();
  settle();
  ASSERT_EQ(list->comments().size(), 40u);
  rowsMatchTheirComments();

  // A refresh whose first page carries a long comment on row 0: the row is measured for it.
  std::string longText;
  for (int i = 0; i < 40; ++i) longText += "这是一条很长的评论，";
  station.addAction("mob", kPageAction, [&](const station::Request&) {
    return station::Reply::ok({{"lists", Json::array({Json{{"id", "9"},
                                                           {"commentid", kSetThread},
                                                           {"content", "<pre>" + longText + "</pre>"},
                                                           {"username", "长评读者"},
                                                           {"creat_at", "1700000000"}}})}});
  });
  const double shortRow = table->rectForRow({0, 0}).height();
  list->loadHistory();
  settle();
  ASSERT_EQ(list->comments().size(), 1u);
  EXPECT_GT(table->rectForRow({0, 0}).height(), shortRow);
  rowsMatchTheirComments();
}

// A reader drags the list up past its end: the footer asks for the next page.
// (On a plain navigation stack: the pan-back of the app's own stack takes a drag's first,
// zero-length move in the simulated touch stream.)
TEST_F(CommentListTest, DraggingPastTheEndLoadsTheNextPage) {
  auto list = std::make_shared<CommentController>();
  list->setCommentid(kSetThread);
  sb.window->setRootViewController(std::make_shared<ui::NavigationController>(list));
  sb.loop.drain();
  settle();
  auto table = list->tableView.lock();
  ASSERT_TRUE(table);
  const double end = table->contentSize().height - table->bounds().height();
  ASSERT_GT(end, 0);
  table->setContentOffset({0, end});
  sb.window->layoutIfNeeded();
  ASSERT_TRUE(sb.driver.drag(table.get(), 0, -200));
  settle();
  auto sent = requests(kPageAction);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].params["page"], 2);
  EXPECT_EQ(list->comments().size(), 30u);
  EXPECT_EQ(list->currentPage(), 2);
}

TEST_F(CommentListTest, EmptyThreadShowsTheNoCommentsPicture) {
  auto list = openList("content_12-3401-1");
  EXPECT_TRUE(list->comments().empty());
  auto picture = list->noCommentImageView();
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->superview(), list->tableView.lock().get());
  const double w = ui::Screen::mainBounds().width();
  EXPECT_EQ(picture->frame(), ui::Rect((w - 70) / 2, 60, 70, 18.5));
  // Load-more never touches it; a refresh with comments removes it.
  list->footerRereshing();
  settle();
  EXPECT_EQ(picture->superview(), list->tableView.lock().get());
  list->loadCommentWithId(kSetThread);
  settle();
  EXPECT_EQ(picture->superview(), nullptr);
  EXPECT_EQ(list->noCommentImageView(), picture) << "made once, kept";
  EXPECT_EQ(list->comments().size(), 15u);
}

TEST_F(CommentListTest, QuotesAreNestedBoxesWithFloorNumbers) {
  auto list = openList(kSetThread);
  // Sample comment 3 quotes three earlier comments, comment 2 quotes two, comment 0 none.
  auto table = list->tableView.lock();
  ASSERT_TRUE(table);
  struct Case {
    int64_t row;
    size_t boxes;
  };
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 3}}) {
    SCOPED_TRACE(c.row);
    auto cell = std::dynamic_pointer_cast<CommentCell>(list->tableViewCellForRowAtIndexPath(*table, {0, c.row}));
    ASSERT_TRUE(cell);
    const auto& comment = list->comments()[static_cast<size_t>(c.row)];
    ASSERT_EQ(comment->content.size(), c.boxes + 1);
    auto boxes = boxesOf(*cell);
    ASSERT_EQ(boxes.size(), c.boxes);
    const auto heights = CommentCell::contentHeight(comment->content);
    double sum = 0;
    for (double h : heights) sum += h;
    EXPECT_DOUBLE_EQ(cell->commentCollView->frame().height(), sum);
    EXPECT_DOUBLE_EQ(list->tableViewHeightForRowAtIndexPath(*table, {0, c.row}), 49 + sum + 10);
    EXPECT_FALSE(cell->replyBtn->isHidden());
    if (c.boxes >= 2) {
      // The outermost box is at the back, framed at (0, 0); the innermost is inset most.
      ui::View* outer = boxes.front();
      EXPECT_EQ(outer->frame().x(), 0);
      EXPECT_EQ(outer->frame().y(), 0);
      double inset = 4.0 * static_cast<double>(c.boxes - 1);
      bool innermostFound = false;
      for (auto* box : boxes) innermostFound |= box->frame().x() == inset;
      EXPECT_TRUE(innermostFound);
      std::vector<std::string> floors;
      for (auto* box : boxes)
        for (auto& label : box->subviews())
          if (auto* l = dynamic_cast<ui::Label*>(label.get()); l && l->frame().width() == 30)
            floors.push_back(l->text());
      std::sort(floors.begin(), floors.end());
      std::vector<std::string> expected;
      for (size_t i = 1; i <= c.boxes; ++i) expected.push_back(std::to_string(i));
      EXPECT_EQ(floors, expected);
    }
  }
  // The release suffix is gone from the quoted name.
  bool releaseShown = false;
  for (const auto& comment : list->comments())
    for (const auto& part : comment->content) releaseShown |= part.name.find("release") != std::string::npos;
  EXPECT_FALSE(releaseShown);
}

TEST(CommentHeights, PartsAndRecentBlock) {
  std::vector<CommentPart> one = {{"", "短", std::nullopt}};
  auto h1 = CommentCell::contentHeight(one, 320);
  ASSERT_EQ(h1.size(), 1u);
  EXPECT_DOUBLE_EQ(h1[0], 30);
  std::vector<CommentPart> three = {{"甲", "一", 0}, {"乙", "二", 1}, {"", "三", std::nullopt}};
  auto h3 = CommentCell::contentHeight(three, 320);
  EXPECT_EQ(h3, (std::vector<double>{51, 51, 30}));
  // A long quote is measured narrower the deeper it sits.
  std::string longText;
  for (int i = 0; i < 40; ++i) longText += "这是一条很长的评论，";
  std::vector<CommentPart> deep = {{"甲", longText, 0}, {"乙", longText, 1}, {"", longText, std::nullopt}};
  auto hd = CommentCell::contentHeight(deep, 320);
  EXPECT_GE(hd[0] - 21, hd[1] - 21);
  for (double h : hd) EXPECT_EQ(h, std::trunc(h));
  // Three one-part comments of 30 points: 3 × 79 + 44.
  std::vector<std::shared_ptr<CommentModel>> recent;
  for (int i = 0; i < 3; ++i) recent.push_back(BaseModel::make<CommentModel>(Json{{"content", "好"}}));
  EXPECT_EQ(CommentView::totalHeight(recent, 320), 281);
}

TEST_F(CommentListTest, RecentBlockSizesItselfAndAsksForMore) {
  struct MoreListener : CommentViewDelegate {
    int taps = 0;
    void onDidTouchMore() override { ++taps; }
  };
  device::Device::current().setScreenForTesting({320, 568, 2});
  auto block = CommentView::loadFromNib();
  ASSERT_TRUE(block);
  auto listener = std::make_shared<MoreListener>();
  block->setDelegate(listener);
  std::vector<std::shared_ptr<CommentModel>> recent;
  for (int i = 0; i < 3; ++i)
    recent.push_back(BaseModel::make<CommentModel>(Json{{"content", "好"}, {"username", "甲"}}));
  EXPECT_EQ(block->setComments(recent), 281);
  EXPECT_DOUBLE_EQ(block->getCommtentViewHeight(), 281);
  sb.window->addSubview(block);
  sb.window->layoutIfNeeded();
  ASSERT_TRUE(sb.driver.tap(CommentView::kMoreTitle));
  EXPECT_EQ(listener->taps, 1);
}

TEST_F(CommentListTest, DebateSidesAndReplies) {
  auto list = openList(kSetThread, true, 0, 100);
  auto a = list->topicABtn.lock(), b = list->topicBBtn.lock();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->currentTitle(), "A (0%)");
  EXPECT_EQ(b->currentTitle(), "B (100%)");
  EXPECT_FALSE(list->commentBtn.lock()->isEnabled());
  EXPECT_TRUE(list->commentBorderView.lock()->isHidden());

  ASSERT_TRUE(sb.driver.tap("B (100%)"));
  EXPECT_FALSE(list->commentPublishView()) << "the sheet waits for the choice to show";
  sb.advance(0.25);
  auto sheet = list->commentPublishView();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->direction(), 2);
  sheet->hideSelf(nullptr);

  // A reply keeps the side chosen and names no replied comment on the thread post.
  list->onDidTouchReplay(list->comments()[1]);
  EXPECT_EQ(sheet->id(), list->comments()[1]->id.value_or("?"));
  sheet->commentTextView->setText("同意");
  sheet->publish(nullptr);
  settle();
  auto posts = requests(kPostAction);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(sentParams(posts[0]), (Json{{"commentid", kSetThread}, {"content", "同意"}, {"directOion", 2}}));
  // The page refreshed after the post and shows the new comment first.
  EXPECT_EQ(requests(kPageAction).size(), 2u);
  ASSERT_FALSE(list->comments().empty());
  EXPECT_EQ(list->comments()[0]->content.back().content, "同意");
}

TEST_F(CommentListTest, PlainPageHidesTheSides) {
  auto list = openList(kSetThread);
  EXPECT_TRUE(list->topicView.lock()->isHidden());
  EXPECT_FALSE(list->topicABtn.lock()->isEnabled());
  ASSERT_TRUE(list->commentBtn.lock()->isEnabled());
  list->touchCommentBtn(nullptr);
  auto sheet = list->commentPublishView();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->commentid(), kSetThread);
  EXPECT_EQ(sheet->direction(), 0);
}

TEST_F(CommentListTest, RefusalsAndBadPagesKeepTheRows) {
  auto list = openList(kSetThread);
  ASSERT_EQ(list->comments().size(), 15u);
  station.addAction("mob", kPageAction, [](const station::Request&) {
    station::Reply r = station::Reply::failure(7, "envelope");
    r.body["data"] = {{"message", "评论维护中"}};
    return r;
  });
  list->loadHistory();
  settle();
  auto alert = ui::AlertView::frontAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), "评论维护中");
  EXPECT_EQ(list->comments().size(), 15u);
  EXPECT_FALSE(ui::ProgressHUD::shared().isVisible());
  list->footerRereshing();
  settle();
  EXPECT_EQ(list->currentPage(), 1) << "a refused page does not count";
  EXPECT_EQ(list->comments().size(), 15u);

  // Malformed but successful pages: fields of the wrong type never break a row.
  const Json odd = Json::array({Json{{"content", 12}, {"username", 3}, {"creat_at", "x"}},
                                Json{{"content", nullptr}, {"avatar", Json::object()}}, Json("text"), Json(5)});
  station.addAction("mob", kPageAction, [odd](const station::Request&) {
    return station::Reply::ok({{"lists", odd}});
  });
  list->loadHistory();
  settle();
  ASSERT_EQ(list->comments().size(), 2u);
  auto table = list->tableView.lock();
  for (int64_t row = 0; row < 2; ++row) EXPECT_TRUE(list->tableViewCellForRowAtIndexPath(*table, {0, row}));
  station.addAction("mob", kPageAction, [](const station::Request&) {
    return station::Reply::ok({{"lists", "none"}});
  });
  list->loadHistory();
  settle();
  EXPECT_TRUE(list->comments().empty()) << "a page without a list is an empty page";
}

TEST_F(CommentListTest, StationKeepsPostsPerThread) {
  auto list = openList("content_12-3401-1");
  list->touchCommentBtn(nullptr);
  auto sheet = list->commentPublishView();
  sheet->commentTextView->setText("<span></span>第一");
  sheet->publish(nullptr);
  settle();
  ASSERT_EQ(list->comments().size(), 1u);
  // Markup typed by the user is stored escaped, so it can never pose as a quote.
  EXPECT_EQ(list->comments()[0]->content.size(), 1u);
  EXPECT_EQ(list->comments()[0]->content[0].content, "&lt;span&gt;&lt;/span&gt;第一");
  EXPECT_EQ(list->noCommentImageView()->superview(), nullptr);
  auto other = openList("content_12-3400-1");
  EXPECT_EQ(other->comments().size(), 3u);
}

}  // namespace
}  // namespace comments_test

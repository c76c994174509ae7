// The live report's comments tab against the sample station: its pages, the empty-thread picture,
// the nested quotes, and replies and comments through the publish sheet.
#include "LiveReportFixture.h"

#include "lib/DataCenter/models/content/CommentModel.h"
#include "view/comments/CommentPublishView.h"
#include "view/content/LiveCommentCell.h"

#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"

namespace livereport_test {
namespace {

// Opens a report, moves to its comments tab and works on the tab's controller directly.
class LiveCommentsTest : public LiveReportWorld {
 protected:
  // Returns null when the tab cannot be tapped, so callers assert on the result first. Settling
  // lets the first page arrive before the controller is handed out.
  GraphicViewController* openComments(const std::string& id) {
    page = openReport(id);
    if (!sb.driver.tap("评论")) return nullptr;
    settle();
    return page->comment();
  }
  // Publishes as a press of the sheet's button would, then settles, so the request and any refresh
  // it causes are finished when this returns.
  void post(CommentPublishView& sheet, const std::string& text) {
    sheet.commentTextView->setText(text);
    sheet.publish(nullptr);
    settle();
  }
  // Keeps the report alive for the whole test, as the tests work with a plain pointer obtained
  // from it.
  std::shared_ptr<GraphicLiveController> page;
};

TEST_F(LiveCommentsTest, PagesOfTheReportsComments) {
  auto* tab = openComments(kLive);
  ASSERT_TRUE(tab);
  auto sent = requests(kComments);
  ASSERT_EQ(sent.size(), 1u);
  // Compares the whole parameter set, so an extra field fails too. The identifier is text while
  // the page numbers are numbers.
  EXPECT_EQ(sentParams(sent[0]), (Json{{"id", "801"}, {"page", 1}, {"pagesize", 15}}));
  EXPECT_NE(sent[0].target.find("microlive//api/live/getMoreComment"), std::string::npos) << sent[0].target;
  EXPECT_EQ(tab->comments().size(), 15u);
  EXPECT_EQ(tab->commentid(), "content_801-801-1");
  // The last entry of a comment's content is its own text; quoted comments come before it.
  EXPECT_TRUE(sb.driver.isShowing(tab->comments()[0]->content.back().content));
  tab->footerRereshing();
  settle();
  // The thread has 17 comments: 15 on page 1 and 2 on page 2. The next pull brings none.
  EXPECT_EQ(tab->comments().size(), 17u);
  tab->footerRereshing();
  settle();
  EXPECT_EQ(tab->currentPage(), 3) << "an empty page still counts";
  tab->loadHistory();
  settle();
  EXPECT_EQ(tab->currentPage(), 1);
  // Reloading replaces the list. Appending would give 32.
  EXPECT_EQ(tab->comments().size(), 15u);
}

TEST_F(LiveCommentsTest, PullsThatOverlapShowEachPageOnce) {
  auto* tab = openComments(kLive);
  ASSERT_TRUE(tab);
  ASSERT_EQ(tab->comments().size(), 15u);
  // A pull-down sent while a pull-up waits: page 2 no longer follows what is on show.
  tab->footerRereshing();
  // Both requests are under way before the loop runs. If the late page 2 were added to the fresh
  // page 1, the tab would show 17 comments and stand on page 2.
  tab->loadHistory();
  settle();
  EXPECT_EQ(tab->comments().size(), 15u);
  EXPECT_EQ(tab->currentPage(), 1);
  // A second pull-up while the first waits asks nothing: page 2 comes once.
  const size_t before = requests(kComments).size();
  tab->footerRereshing();
  tab->footerRereshing();
  settle();
  auto sent = requests(kComments);
  // Two pulls, one request, and therefore two new comments and not four.
  ASSERT_EQ(sent.size(), before + 1);
  EXPECT_EQ(sentParams(sent.back())["page"], 2);
  EXPECT_EQ(tab->comments().size(), 17u);
  auto table = tab->tableView.lock();
  ASSERT_TRUE(table);
  // The pull that sent nothing must not leave the footer spinning.
  EXPECT_FALSE(ui::refreshFooter(*table)->isRefreshingForTesting());
}

// A report that has not started has no comments, so the tab shows a picture in their place.
TEST_F(LiveCommentsTest, AnEmptyThreadShowsItsPicture) {
  auto* tab = openComments(kNotStarted);
  ASSERT_TRUE(tab);
  EXPECT_TRUE(tab->comments().empty());
  auto picture = tab->noCommentImageView();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->superview(), tab->tableView.lock().get());
  const double w = ui::Screen::mainBounds().width();
  // Centred across the screen: at a width of 320 the left edge would be (320 - 78) / 2 = 121.
  EXPECT_EQ(picture->frame(), ui::Rect((w - 78) / 2, 60, 78, 17.5));
  ASSERT_TRUE(picture->image());
  EXPECT_EQ(picture->image()->name(), "itlive_tipsfont");
}

TEST_F(LiveCommentsTest, QuotesAreNestedInTheRow) {
  auto* tab = openComments(kLive);
  ASSERT_TRUE(tab);
  auto table = tab->tableView.lock();
  // The sample comment with two quotes.
  int64_t row = -1;
  for (size_t i = 0; i < tab->comments().size(); ++i)
    if (tab->comments()[i]->content.size() == 3) row = static_cast<int64_t>(i);
  // Content of size 3 means two quotes and the comment's own text. The row stays -1 if the sample
  // has no such comment.
  ASSERT_GE(row, 0);
  // A row outside the visible part may have no cell, so the list scrolls there without animation
  // and is laid out before the cell is asked for.
  table->scrollToRow({0, row}, ui::TableViewScrollPosition::Top, false);
  sb.window->layoutIfNeeded();
  auto* cell = dynamic_cast<LiveCommentCell*>(table->cellForRowAtIndexPath({0, row}));
  ASSERT_TRUE(cell);
  const double w = ui::Screen::mainBounds().width();
  EXPECT_DOUBLE_EQ(cell->commentCollView->frame().width(), w - 80);
  size_t boxes = 0;
  // Labels are passed over; the other subviews are the quote boxes, one per quoted comment.
  for (auto& sub : cell->commentCollView->subviews())
    if (!dynamic_cast<ui::Label*>(sub.get())) ++boxes;
  EXPECT_EQ(boxes, 2u);
  EXPECT_FALSE(cell->lineLabel->superview()) << "no separator";
  EXPECT_DOUBLE_EQ(cell->uicontent->layer().cornerRadius, 5);
  // The table must use the same height calculation as the static function, given the same comment
  // and screen width.
  EXPECT_DOUBLE_EQ(table->rectForRow({0, row}).height(),
                   GraphicViewController::rowHeight(*tab->comments()[static_cast<size_t>(row)], w));
}

TEST_F(LiveCommentsTest, AReplyNamesItsCommentAndALaterCommentDoesNot) {
  auto* tab = openComments(kLive);
  ASSERT_TRUE(tab);
  // Holds its own reference, because the refresh after posting replaces the list this comment came
  // from.
  auto replied = tab->comments()[0];
  tab->onDidTouchReplay(replied);
  auto sheet = tab->commentPublishView();
  ASSERT_TRUE(sheet);
  const size_t refreshes = requests(kComments).size();
  post(*sheet, "说得好");
  auto posts = requests(kPost);
  ASSERT_EQ(posts.size(), 1u);
  Json sent = sentParams(posts[0]);
  EXPECT_EQ(sent["id"], "801");
  // The reply is tied to its comment by "pid"; the "id" beside it is the report's.
  EXPECT_EQ(sent["pid"], replied->id.value_or("?"));
  EXPECT_EQ(sent["comment"], "说得好");
  EXPECT_FALSE(sent.contains("directOion"));
  // The post refreshes the tab to page 1; the reply quotes the comment it answers.
  EXPECT_EQ(requests(kComments).size(), refreshes + 1);
  EXPECT_EQ(tab->currentPage(), 1);
  ASSERT_FALSE(tab->comments().empty());
  const auto& newest = tab->comments()[0]->content;
  // Needed before the size() - 2 below, which would wrap around on a shorter list.
  ASSERT_GE(newest.size(), 2u);
  EXPECT_EQ(newest.back().content, "说得好");
  // The entry just before the last is the quoted comment, so it must carry the name of the person
  // answered.
  EXPECT_EQ(newest[newest.size() - 2].name, replied->username.value_or("?"));
  // The comment button afterwards posts a plain comment.
  tab->touchCommentBtn(nullptr);
  // The same sheet is used again, so this shows that the comment button cleared the earlier reply
  // target.
  post(*sheet, "加油");
  posts = requests(kPost);
  ASSERT_EQ(posts.size(), 2u);
  sent = sentParams(posts[1]);
  // Accepts a "pid" that is absent as well as one that is empty.
  EXPECT_EQ(sent.value("pid", ""), "");
  EXPECT_EQ(sent["comment"], "加油");
  // A single entry means the text stands alone, with no quote before it.
  EXPECT_EQ(tab->comments()[0]->content.size(), 1u);
}

// The feed's comment bar posts a plain comment on the report and does not refresh the feed.
TEST_F(LiveCommentsTest, TheFeedsCommentBarPostsOnTheReport) {
  page = openReport(kLive);
  auto* feed = page->feed();
  ASSERT_TRUE(feed);
  auto bar = feed->canCommentBtn.lock();
  ASSERT_TRUE(bar);
  EXPECT_FALSE(bar->isHidden());
  // Counted before posting, so the later comparison shows that the feed asked for no page again.
  const size_t pages = requests(kPage).size();
  feed->touchComment(nullptr);
  post(*feed->commentPublishView(), "现场好热闹");
  auto posts = requests(kPost);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(sentParams(posts[0])["id"], "801");
  EXPECT_EQ(sentParams(posts[0]).value("pid", ""), "");
  EXPECT_EQ(requests(kPage).size(), pages);
  // A report closed for comments has no bar.
  auto ended = openReport(kEnded);
  EXPECT_TRUE(ended->feed()->canCommentBtn.lock()->isHidden());
  // The stored value agrees with the hidden bar: 0 means the report takes no comments.
  EXPECT_EQ(ended->feed()->canComment, 0);
}

}  // namespace
}  // namespace livereport_test

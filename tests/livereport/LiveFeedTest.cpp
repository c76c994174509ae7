// The live report's feed against the sample station, in virtual time: the polling rhythm and its
// lifetime, new posts on top, the poll's time, the request parameters, empty-feed pictures, bad
// replies, the picture viewer and sharing.
#include "LiveReportFixture.h"

#include "view/common/ShareModalView.h"
#include "view/content/LiveGraphicViewCell.h"
#include "view/media/VideoView.h"

#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "support/AlertTaps.h"

namespace livereport_test {
namespace {

// Opens a report page against a running sample station and checks what its feed sends, lists and
// shows as virtual time moves. A test gets the page from openReport, takes the feed from it as a
// plain pointer, and then moves time with advance, which sets the station's clock first and
// afterwards lets the replies arrive. The station's request log shows the polling rhythm and the
// parameters. Replies replaced through addAction must be in place before the open, load or advance
// that is to meet them. The page owns the feed, so the feed pointer is good only while the page is
// held.
class LiveFeedTest : public LiveReportWorld {
 protected:
  // Keeps the feed's own order, top post first. A post without an id still yields an empty entry,
  // so positions match datas().
  static std::vector<std::string> ids(const LiveViewController& feed) {
    std::vector<std::string> out;
    for (auto& p : feed.datas()) out.push_back(p->id.value_or(""));
    return out;
  }
  // Counts the poll requests in the station's log, so a test either starts from an empty log or
  // compares with an earlier count.
  size_t polls() const { return requests(kPoll).size(); }
};

TEST_F(LiveFeedTest, PollsAtOnceThenAtTheReportsInterval) {
  struct Case {
    const char* id;
    double interval;
  };
  // Report 802 has interval 0 and is expected to poll every 30 s, so a zero interval must fall
  // back to a default instead of firing without pause.
  for (const Case& c : std::initializer_list<Case>{{kLive, 10}, {kNotStarted, 30}}) {
    // The first report leaves three polls in the log, at 0, 10 and 20 s. Without the clearing, the
    // second report would start its count at 4 instead of 1.
    station.clearRequestLog();
    auto page = openReport(c.id);
    ASSERT_EQ(polls(), 1u) << c.id << ": the first poll goes out at once";
    EXPECT_EQ(requests(kPage).size(), 1u) << c.id;
    // Stops one second short of the interval, at 9 s or 29 s, so that a timer running too fast is
    // caught. The next second reaches the interval exactly.
    advance(c.interval - 1);
    EXPECT_EQ(polls(), 1u) << c.id;
    advance(1);
    EXPECT_EQ(polls(), 2u) << c.id;
    advance(c.interval);
    EXPECT_EQ(polls(), 3u) << c.id;
    // Leaving the page ends its polling, so the next report's counts hold no polls of this one.
    page->back(nullptr);
    sb.loop.drain();
  }
}

TEST_F(LiveFeedTest, PollsAndPagesKeepTheirOwnParameters) {
  // Read before the page opens, because the first poll sends this whole second as its time.
  const int64_t opened = static_cast<int64_t>(sb.clock.now());
  auto page = openReport(kLive);
  auto* feed = page->feed();
  ASSERT_TRUE(feed);
  // The comparison covers the whole object, so an extra or missing parameter fails as well as a
  // wrong value.
  EXPECT_EQ(sentParams(requests(kPoll)[0]), (Json{{"time", opened}, {"id", "801"}}));
  EXPECT_EQ(sentParams(requests(kPage)[0]), (Json{{"id", "801"}, {"page", 1}, {"pagesize", 15}}));
  advance(10);
  // The feed holds 16 posts by now, 15 loaded and one polled. The request must still ask for page
  // 2, so the page number can't be derived from the length of the list.
  feed->loadMore();
  settle();
  EXPECT_EQ(sentParams(requests(kPage).back()), (Json{{"id", "801"}, {"page", 2}, {"pagesize", 15}}));
  EXPECT_EQ(feed->datas().size(), 19u) << "a polled post, 15, then the 3 of page 2";
  advance(10);
  // Paging has just set a page number, which must not leak into the parameters of the polls that
  // follow.
  EXPECT_FALSE(sentParams(requests(kPoll).back()).contains("page"));
}

TEST_F(LiveFeedTest, PolledPostsGoOnTopAndTheNextPollAsksFromTheirTime) {
  // The count picks the reply: poll 1 at the opening gets an empty list, poll 2 at 10 s gets three
  // posts and time 5000, polls 3 and 4 get empty lists without a time.
  int served = 0;
  station.addAction("microlive", kPoll, [&served](const station::Request&) {
    ++served;
    if (served == 2)
      return station::Reply::ok({{"lists", Json::array({{{"id", "A"}, {"content", "甲"}},
                                                        {{"id", "B"}, {"content", "乙"}},
                                                        {{"id", "C"}, {"content", "丙"}}})},
                                 {"time", 5000}});
    // Without a time: the next poll falls back to the report's.
    return station::Reply::ok({{"lists", Json::array()}});
  });
  const int64_t opened = static_cast<int64_t>(sb.clock.now());
  auto page = openReport(kLive);
  auto* feed = page->feed();
  ASSERT_TRUE(feed);
  // Copied before the poll, since the new posts push this one down to fourth place.
  const std::string firstBefore = feed->datas().front()->id.value_or("");
  advance(10);
  auto shown = ids(*feed);
  // Guards the range below, which would run past the end of a shorter list.
  ASSERT_GE(shown.size(), 4u);
  // The reply lists A, B, C and the feed shows C, B, A: the posts go on top one after another, so
  // the last one ends up first.
  EXPECT_EQ((std::vector<std::string>(shown.begin(), shown.begin() + 4)),
            (std::vector<std::string>{"C", "B", "A", firstBefore}));
  EXPECT_EQ(feed->upTime(), 5000);
  EXPECT_TRUE(sb.driver.isShowing("丙"));
  advance(10);
  EXPECT_EQ(requests(kPoll)[2].params["time"], 5000);
  // The third poll asked from 5000, but its reply had no time. That resets the stored time to 0,
  // and the fourth poll sends the report's own time again.
  EXPECT_EQ(feed->upTime(), 0);
  advance(10);
  EXPECT_EQ(requests(kPoll)[3].params["time"], opened);
}

// The station's live report gains a post every 10 s: it appears on top after the next poll.
TEST_F(LiveFeedTest, ALiveReportsNewPostAppearsOnTop) {
  auto page = openReport(kLive);
  auto* feed = page->feed();
  const size_t before = feed->datas().size();
  // Twelve seconds take in the poll at 10 s but not the one at 20 s, so exactly one post is added.
  advance(12);
  ASSERT_EQ(feed->datas().size(), before + 1);
  const auto& top = feed->datas().front();
  EXPECT_NE(top->id.value_or("").find("801-"), std::string::npos);
  EXPECT_TRUE(sb.driver.isShowing(top->content.value_or("?")));
}

TEST_F(LiveFeedTest, PollingFollowsThePageNotTheTab) {
  auto page = openReport(kLive);
  ASSERT_TRUE(sb.driver.tap("评论"));
  settle();
  ASSERT_TRUE(page->comment());
  // Taken after the switch of tabs, so requests caused by the switch itself don't count.
  const size_t onComments = polls();
  advance(10);
  EXPECT_EQ(polls(), onComments + 1) << "the comments tab keeps the polling";
  // Another screen over the page: no polls; back on the page: a poll at once.
  nav->pushViewController(std::make_shared<ui::ViewController>(), false);
  sb.loop.drain();
  const size_t covered = polls();
  advance(60);
  EXPECT_EQ(polls(), covered);
  nav->popViewController(false);
  sb.loop.drain();
  settle();
  // No virtual time has passed since the pop, so this poll comes from the page's return and not
  // from a running timer.
  EXPECT_EQ(polls(), covered + 1);
  // Leaving ends the polling for good, even of a feed something still holds.
  ASSERT_TRUE(page->feed());
  // Turns the page's plain pointer into an owning one. The feed then outlives the page, and the
  // silence afterwards shows that polling was stopped, not that the feed was destroyed.
  auto feed = page->feed()->sharedAs<LiveViewController>();
  EXPECT_TRUE(feed->isPolling());
  page->back(nullptr);
  sb.loop.drain();
  settle();
  const size_t left = polls();
  advance(60);
  EXPECT_EQ(polls(), left);
  EXPECT_FALSE(feed->isPolling());
}

TEST_F(LiveFeedTest, EmptyFeedPictureByStatus) {
  // Stays in force for all four reports below, so the status and comment_status of the detail
  // alone decide the picture.
  station.addAction("microlive", kPage, [](const station::Request&) {
    return station::Reply::ok({{"lists", Json::array()}});
  });
  struct Case {
    Json detail;
    const char* picture;  // "" for none
    double width;
  };
  for (const Case& c :
       std::initializer_list<Case>{{{{"id", "1"}, {"status", 0}, {"comment_status", 1}}, "itlive_tipsfonta", 233},
                                   {{{"id", "2"}, {"status", 0}, {"comment_status", 0}}, "itlive_weikaishi", 233},
                                   {{{"id", "3"}, {"status", 1}, {"comment_status", 0}}, "itlive_tipsfontc", 147},
                                   {{{"id", "4"}, {"status", -1}, {"comment_status", 0}}, "", 0}}) {
    const Json detail = c.detail;
    // The reply is captured by value because the action runs later, when openReport asks for the
    // detail.
    station.addAction("microlive", kDetail, [detail](const station::Request&) { return station::Reply::ok(detail); });
    auto page = openReport(detail["id"].get<std::string>());
    auto* feed = page->feed();
    ASSERT_TRUE(feed);
    auto picture = feed->noCommentImageView();
    if (!*c.picture) {
      EXPECT_FALSE(picture) << detail.dump();
      continue;
    }
    ASSERT_TRUE(picture) << detail.dump();
    // The picture sits inside the table, so its y of 30 is measured in the table's coordinates.
    EXPECT_EQ(picture->superview(), feed->tableView.lock().get());
    ASSERT_TRUE(picture->image());
    EXPECT_EQ(picture->image()->name(), c.picture);
    EXPECT_DOUBLE_EQ(picture->frame().width(), c.width);
    EXPECT_DOUBLE_EQ(picture->frame().y(), 30);
  }
}

TEST_F(LiveFeedTest, BadFeedRepliesKeepThePageAlive) {
  auto page = openReport(kLive);
  auto* feed = page->feed();
  ASSERT_EQ(feed->datas().size(), 15u);
  station::Reply notJson;
  notJson.raw = "oops";
  notJson.contentType = "text/plain";
  station::Reply refused = station::Reply::failure(3, "x");
  refused.body["data"] = {{"message", "稍后再试"}};
  // Every reply goes through all three ways into the feed: a reload, a next page and, after 10 s,
  // a poll.
  for (const station::Reply& reply : {station::Reply::ok(Json("text")), station::Reply::ok(Json::array({1})),
                                      station::Reply::ok({{"lists", "none"}}), notJson, refused}) {
    testing_support::closeAlerts();
    station.addAction("microlive", kPage, [reply](const station::Request&) { return reply; });
    station.addAction("microlive", kPoll, [reply](const station::Request&) { return reply; });
    feed->loadData();
    settle();
    feed->loadMore();
    settle();
    advance(10);
    // A failed reload must keep the 15 posts already shown instead of clearing them first.
    EXPECT_EQ(feed->datas().size(), 15u) << reply.body.dump();
    // A failed next page must leave the page number at 1, or the following attempt would skip page
    // 2.
    EXPECT_EQ(feed->currentPage(), 1) << reply.body.dump();
  }
  EXPECT_FALSE(feed->footView.lock()->isHidden()) << "a next page without a list shows the footer";
  // Lists whose elements are no records add nothing.
  station.addAction("microlive", kPoll, [](const station::Request&) {
    return station::Reply::ok({{"lists", Json::array({1, "x", nullptr})}, {"time", "77"}});
  });
  advance(10);
  EXPECT_EQ(feed->datas().size(), 15u);
  // The time arrives as the text "77" and is still read as a number, even though no element of the
  // list was usable.
  EXPECT_EQ(feed->upTime(), 77);
}

TEST_F(LiveFeedTest, PictureViewerOpensOverTheFeedAndCloses) {
  auto page = openReport(kLive);
  auto* feed = page->feed();
  auto table = feed->tableView.lock();
  ASSERT_TRUE(table);
  // The first post with a picture and no video.
  int64_t section = -1;
  for (size_t i = 0; i < feed->datas().size(); ++i)
    if (!feed->datas()[i]->width.value_or("").empty() && feed->datas()[i]->video.value_or("").empty()) {
      section = static_cast<int64_t>(i);
      break;
    }
  ASSERT_GE(section, 0);
  // Posts are sections with a single row 0, so the post's index is the section. The row has to be
  // scrolled in and laid out before its cell can be fetched.
  table->scrollToRow({section, 0}, ui::TableViewScrollPosition::Top, false);
  sb.window->layoutIfNeeded();
  auto* cell = dynamic_cast<LiveGraphicViewCell*>(table->cellForRowAtIndexPath({section, 0}));
  ASSERT_TRUE(cell);
  // Hands over the cell's own button, as a tap would, since the feed finds the post through it.
  feed->playOrImages(cell->playOrImages.get());
  ASSERT_TRUE(feed->mainScrollView());
  EXPECT_EQ(feed->mainScrollView()->superview(), feed->view());
  sb.advance(0.6);
  const auto& post = *feed->datas()[static_cast<size_t>(section)];
  const double w = ui::Screen::mainBounds().width();
  // The picture fills the screen's width and keeps its proportions: a 600 by 400 post on a screen
  // 300 wide gets a height of 400 * 300 / 600 = 200.
  EXPECT_DOUBLE_EQ(feed->imageView1()->frame().height(),
                   std::stod(post.height.value_or("0")) * w / std::stod(post.width.value_or("1")));
  feed->closeView(nullptr);
  EXPECT_FALSE(feed->mainScrollView());
  EXPECT_FALSE(page->videoView()) << "a picture is no video";
  EXPECT_GT(feed->rollHigh(), 0) << "the rows tell the feed their text heights";
}

// A post's video button hands its address to the page, which plays it in the header.
TEST_F(LiveFeedTest, AVideoPostPlaysInThePagesHeader) {
  auto page = openReport(kLive);
  auto* feed = page->feed();
  auto table = feed->tableView.lock();
  int64_t section = -1;
  // There is no break, so the last post with a video is taken.
  for (size_t i = 0; i < feed->datas().size(); ++i)
    if (!feed->datas()[i]->video.value_or("").empty()) section = static_cast<int64_t>(i);
  ASSERT_GE(section, 0);
  table->scrollToRow({section, 0}, ui::TableViewScrollPosition::Top, false);
  sb.window->layoutIfNeeded();
  auto* cell = dynamic_cast<LiveGraphicViewCell*>(table->cellForRowAtIndexPath({section, 0}));
  ASSERT_TRUE(cell);
  EXPECT_FALSE(cell->play->isHidden());
  // The same call serves pictures and videos. For a post with a video the address goes to the page
  // and the feed's own viewer stays closed.
  feed->playOrImages(cell->playOrImages.get());
  EXPECT_FALSE(feed->mainScrollView()) << "no picture viewer for a video";
  ASSERT_TRUE(page->videoView());
  EXPECT_EQ(page->videoView()->URL(), feed->datas()[static_cast<size_t>(section)]->video.value_or("?"));
}

TEST_F(LiveFeedTest, SharingAPostAndTheReport) {
  auto page = openReport(kLive);
  auto* feed = page->feed();
  int32_t video = -1;
  for (size_t i = 0; i < feed->datas().size(); ++i)
    if (!feed->datas()[i]->video.value_or("").empty()) video = static_cast<int32_t>(i);
  ASSERT_GE(video, 0);
  // Takes the post's index in datas(). A video post is reported with source "2", the first post
  // below with "1" and the whole report with "4".
  feed->handShareData(video);
  settle();
  const auto& post = *feed->datas()[static_cast<size_t>(video)];
  Json stats = ShareService::sharedInstance().statisticsData();
  EXPECT_EQ(stats["pageName"], "图文直播");
  EXPECT_EQ(stats["contentId"], post.id.value_or(""));
  EXPECT_EQ(stats["catId"], "801");
  EXPECT_EQ(stats["source"], "2");
  auto sheet = feed->shareModalView();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->title, "第十二届城市马拉松图文直播");
  EXPECT_EQ(sheet->content,
            LiveViewController::shareText(post.content.value_or("")) + " 网站：" + post.redirect.value_or(""));
  EXPECT_EQ(sheet->url, post.redirect.value_or(""));
  feed->handShareData(0);
  EXPECT_EQ(ShareService::sharedInstance().statisticsData()["source"], "1");
  feed->touchShare(nullptr);
  settle();
  stats = ShareService::sharedInstance().statisticsData();
  // Sharing the report sends the report's id where sharing a post sent the post's.
  EXPECT_EQ(stats["contentId"], "801");
  EXPECT_EQ(stats["source"], "4");
  // The sheet fetched after the first share now holds the report's text, so the feed refills one
  // sheet rather than making a new one.
  EXPECT_EQ(sheet->content, "第十二届城市马拉松图文直播 网站：" + page->contentTitleEntity()->redirect.value_or(""));
}

}  // namespace
}  // namespace livereport_test

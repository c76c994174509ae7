// The live report page against the sample station: the blocking detail request, the header, the
// tabs by report, failures that keep the page alive, the videos in the header, the description
// toggle and the collapsing header.
#include "LiveReportFixture.h"

#include "lib/DataCenter/NotificationNames.h"
#include "view/media/VideoView.h"

#include "platform/device/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "support/AlertTaps.h"

namespace livereport_test {
namespace {

// Opens the report page against the sample station and checks what the detail reply makes of it:
// header, status, tabs, feed and player. The detail comes first, and without a usable one there
// are no tabs, no feed and no polls. Tests therefore replace the reply, the host, the screen or
// the network status before calling openReport. Later steps call the page's own handlers and,
// where something is animated or delayed, move virtual time before looking at the result.
class LiveReportPageTest : public LiveReportWorld {
 protected:
  // Returns "?" when the label is gone, so that a missing label can't pass for one with empty
  // text.
  std::string stateText(GraphicLiveController& page) {
    auto label = page.liveState.lock();
    return label ? label->text() : "?";
  }
  // A station whose detail action answers with this reply.
  void answerDetail(station::Reply reply) {
    // The reply is copied into the action, which runs after this method has returned. It answers
    // for any report id.
    station.addAction("microlive", kDetail, [reply](const station::Request&) { return reply; });
  }
};

TEST_F(LiveReportPageTest, OpensWithTheReportsDetailHeaderAndTabs) {
  auto page = openReport(kLive);
  auto sent = requests(kDetail);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sentParams(sent[0]), (Json{{"_ck", "*"}, {"id", "801"}, {"comment_recent", "1"}, {"relation", "1"}}));
  ASSERT_TRUE(page->contentTitleEntity());
  EXPECT_EQ(page->contentTitleEntity()->title.value_or(""), "第十二届城市马拉松图文直播");
  EXPECT_TRUE(sb.driver.isShowing("第十二届城市马拉松图文直播"));
  EXPECT_TRUE(sb.driver.isShowing("直播中"));
  EXPECT_TRUE(sb.driver.isShowing("直播"));
  EXPECT_TRUE(sb.driver.isShowing("评论"));
  EXPECT_EQ(page->tabCount(), 2u);
  // The view may be destroyed or merely taken off its parent; both count as gone.
  EXPECT_FALSE(page->loadingBGView() && page->loadingBGView()->superview()) << "the loading view is gone";
  ASSERT_TRUE(page->feed());
  EXPECT_EQ(page->feed()->datas().size(), 15u);
  EXPECT_TRUE(sb.driver.isShowing(page->feed()->datas()[0]->content.value_or("?")));
  // The report's share statistics come from the item that opened it.
  EXPECT_EQ(page->feed()->contentid(), "801");
  // openReport sets just the catid, so the feed's two ids both come out as the report's.
  EXPECT_EQ(page->feed()->catid(), "801");
}

TEST_F(LiveReportPageTest, TabsAndStatusByReport) {
  struct Case {
    const char* id;
    uint64_t tabs;
    const char* status;
  };
  // Reports with comments get two tabs, the feed and the comments. The ended one has comments off
  // and keeps the feed alone.
  for (const Case& c :
       std::initializer_list<Case>{{kLive, 2, "直播中"}, {kNotStarted, 2, "未开始"}, {kEnded, 1, "已结束"}}) {
    auto page = openReport(c.id);
    EXPECT_EQ(page->tabCount(), c.tabs) << c.id;
    EXPECT_EQ(stateText(*page), c.status) << c.id;
  }
  // Another status leaves the label as the interface file has it.
  answerDetail(station::Reply::ok({{"id", "9"}, {"title", "t"}, {"status", 2}, {"comment_status", 0}}));
  auto page = openReport("9");
  // Status 2 is none of the handled values. The result is empty text and not "?", so the label
  // exists and was simply left unset.
  EXPECT_EQ(stateText(*page), "");
  EXPECT_EQ(page->tabCount(), 1u);
}

TEST_F(LiveReportPageTest, BadDetailRepliesKeepThePageAlive) {
  struct Case {
    const char* label;
    station::Reply reply;
    const char* alert;  // "" for none
  };
  station::Reply notJson;
  notJson.raw = "<html>busy</html>";
  notJson.contentType = "text/html";
  station::Reply refused = station::Reply::failure(1, "envelope");
  // The refusal carries two texts, one in the envelope and one in the data. The alert must show
  // the one from the data.
  refused.body["data"] = {{"message", "直播不存在"}};
  for (const Case& c : std::initializer_list<Case>{{"refused", refused, "直播不存在"},
                                                   {"data not an object", station::Reply::ok(Json("text")), ""},
                                                   {"data a list", station::Reply::ok(Json::array({1, 2})), ""},
                                                   {"body not JSON", notJson, ""}}) {
    // Removes alerts left from an earlier case, so that the front alert read below belongs to this
    // reply.
    testing_support::closeAlerts();
    answerDetail(c.reply);
    auto page = openReport("801");
    // A reply without a usable record leaves the entity empty, and the tabs, the status and the
    // feed all depend on it.
    EXPECT_FALSE(page->contentTitleEntity()) << c.label;
    EXPECT_EQ(page->tabCount(), 0u) << c.label;
    EXPECT_EQ(stateText(*page), "") << c.label << ": a report that did not load has no status";
    EXPECT_FALSE(page->loadingBGView() && page->loadingBGView()->superview()) << c.label;
    auto alert = ui::AlertView::frontAlert();
    if (*c.alert) {
      ASSERT_TRUE(alert) << c.label;
      EXPECT_EQ(alert->message(), c.alert);
    }
    // The log isn't cleared between the cases, so a poll sent in an earlier one would show here
    // too.
    EXPECT_TRUE(requests(kPoll).empty()) << c.label << ": no feed without a report";
  }
}

TEST_F(LiveReportPageTest, TransportFailureOffersAReloadThatWorks) {
  // Points the service at a local port where no station answers, so the request fails in transport
  // and not through a bad reply. It must follow SetUp, which sets the working host, and precede
  // the opening.
  LiveImageService::sharedInstance().setHostName("http://127.0.0.1:1/microlive/");
  auto page = openReport(kLive);
  EXPECT_TRUE(sb.driver.isShowing("点击屏幕重新加载"));
  EXPECT_TRUE(page->isReLoading());
  EXPECT_EQ(page->tabCount(), 0u);
  // The host has to work again before the tap, because the reload sends the detail request anew.
  LiveImageService::sharedInstance().setHostName(station.hostUrl("microlive"));
  ASSERT_TRUE(page->loadingBGView());
  // The button is found by its tag inside the loading view, which stays up after a transport
  // failure.
  ASSERT_TRUE(sb.driver.tap(page->loadingBGView()->viewWithTag(BaseViewController::kReloadButtonTag)));
  settle();
  EXPECT_EQ(page->tabCount(), 2u);
  EXPECT_TRUE(sb.driver.isShowing("直播中"));
}

TEST_F(LiveReportPageTest, TheVideoReportPlaysInTheHeader) {
  auto page = openReport(kVideo);
  ASSERT_TRUE(page->videoView());
  EXPECT_NE(page->videoView()->URL().find("media/pattern.mp4"), std::string::npos);
  const double w = ui::Screen::mainBounds().width();
  // The video area is 4:3 with 20 points and the title block added: on a screen 375 wide that is
  // 281.25 + 20 = 301.25 plus the block.
  EXPECT_DOUBLE_EQ(page->topHeight(), w * 3 / 4 + 20 + page->titleBlock());
  auto area = page->addLiveView.lock();
  ASSERT_TRUE(area);
  EXPECT_FALSE(area->isHidden());
  // Leaving stops and drops the player, and takes no further step back.
  page->back(nullptr);
  // Gives the leaving page and its player a second to finish whatever they have pending before the
  // checks.
  sb.advance(1);
  EXPECT_FALSE(page->videoView());
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(nav->topViewController(), base.get());
}

TEST_F(LiveReportPageTest, OnMobileDataTheVideoWaitsForTheAnswer) {
  // The answer 1 stands for playing on and 0 for cancelling. Each needs a page of its own, since
  // the question comes up at the opening.
  for (int answer : {1, 0}) {
    // The value 1 makes the page ask before it plays, so it must be stored before the opening.
    // SetUp removes the key again for the next test.
    foundation::UserDefaults::standard().setInteger("NetStatusKey", 1);
    testing_support::closeAlerts();
    auto page = openReport(kVideo);
    auto alert = ui::AlertView::frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), GraphicLiveController::kMobilePrompt);
    // The player already exists while the question is open; just its address is held back.
    ASSERT_TRUE(page->videoView());
    EXPECT_TRUE(page->videoView()->URL().empty()) << "nothing plays before the answer";
    ASSERT_TRUE(sb.driver.tapAlertButton(answer == 1 ? "继续播放" : "取消播放"));
    sb.advance(1);
    if (answer == 1) {
      ASSERT_TRUE(page->videoView());
      EXPECT_NE(page->videoView()->URL().find("pattern.mp4"), std::string::npos);
    } else {
      EXPECT_EQ(nav->topViewController(), base.get()) << "cancelling leaves the page";
    }
  }
}

TEST_F(LiveReportPageTest, PostVideosShareOnePlayerUntilItIsClosed) {
  auto page = openReport(kLive);
  EXPECT_FALSE(page->videoView());
  page->onTouchPlay("http://v.example/a.mp4", {});
  ASSERT_TRUE(page->videoView());
  // Kept to compare identity with the player of the second video. closeVideo below drops the
  // player, so this pointer must not be used after that.
  VideoView* first = page->videoView();
  EXPECT_EQ(first->tag(), GraphicLiveController::kItemVideoTag);
  EXPECT_EQ(first->URL(), "http://v.example/a.mp4");
  ASSERT_TRUE(first->contentModel());
  EXPECT_TRUE(first->contentModel()->isNOFullSC);
  page->onTouchPlay("http://v.example/b.mp4", {});
  EXPECT_EQ(page->videoView(), first) << "the second video plays in the same player";
  EXPECT_EQ(first->URL(), "http://v.example/b.mp4");
  auto close = page->close.lock();
  ASSERT_TRUE(close);
  EXPECT_FALSE(close->isHidden());
  page->closeVideo(nullptr);
  // Closing removes the player itself, not just its picture, so the third video needs a new one.
  // That one must carry the same tag as the first.
  EXPECT_FALSE(page->videoView());
  EXPECT_TRUE(page->isCloseVideo());
  EXPECT_TRUE(page->addLiveView.lock()->isHidden());
  page->onTouchPlay("http://v.example/c.mp4", {});
  ASSERT_TRUE(page->videoView());
  EXPECT_EQ(page->videoView()->tag(), GraphicLiveController::kItemVideoTag);
  EXPECT_EQ(page->videoView()->URL(), "http://v.example/c.mp4");
}

TEST_F(LiveReportPageTest, DescriptionFoldsByScreenClassAndToggle) {
  struct Case {
    double width, height;
    bool folded;
  };
  // The small screen opens with the description folded in, the larger one with it shown.
  for (const Case& c : std::initializer_list<Case>{{320, 568, true}, {375, 667, false}}) {
    device::ScreenInfo screen;
    screen.width = c.width;
    screen.height = c.height;
    screen.scale = 2;
    // Set before the opening, since the page takes its header sizes from the screen when it is
    // laid out.
    device::Device::current().setScreenForTesting(screen);
    auto page = openReport(kLive);
    // With a height of 0 the folded and the unfolded header would be equally high, and the checks
    // below would prove nothing.
    ASSERT_GT(page->descriptionHigh(), 0);
    if (c.folded)
      EXPECT_DOUBLE_EQ(page->topHeight(), page->rollhigh()) << c.width;
    else
      EXPECT_DOUBLE_EQ(page->topHeight(), page->rollhigh() + page->descriptionHigh()) << c.width;
    // The folded height is width / 3.75 + 20 plus the title block: 320 gives about 105.33 and 375
    // gives 120, before the block.
    EXPECT_DOUBLE_EQ(page->rollhigh(), c.width / 3.75 + 20 + page->titleBlock());
    // The toggle unfolds first (its state starts at "folded in" whatever the header shows).
    page->setHidDescript(nullptr);
    sb.advance(0.5);
    // Unfolding by the toggle adds 5 points that the opening layout lacks. On the larger screen,
    // already unfolded, the first toggle therefore changes the height by just those 5.
    EXPECT_DOUBLE_EQ(page->topHeight(), page->rollhigh() + page->descriptionHigh() + 5) << c.width;
    page->setHidDescript(nullptr);
    sb.advance(0.5);
    EXPECT_DOUBLE_EQ(page->topHeight(), page->rollhigh()) << c.width;
    EXPECT_TRUE(page->contentTextView.lock()->isHidden());
  }
}

TEST_F(LiveReportPageTest, ScrollingCollapsesTheHeader) {
  auto page = openReport(kLive);
  const ui::Rect screen = ui::Screen::mainBounds();
  // The distance depends on the screen's width and the title block, so the scroll steps are
  // fractions of it instead of fixed numbers.
  const double d = GraphicLiveController::collapseDistance(screen.width(), page->titleBlock());
  auto bar = page->titleBar.lock();
  ASSERT_TRUE(bar);
  page->didScroll(d / 2);
  EXPECT_DOUBLE_EQ(page->view()->frame().y(), -d / 2);
  // The view grows by as much as it moves up, so its lower edge stays at the bottom of the screen:
  // -d/2 + height + d/2 = height.
  EXPECT_DOUBLE_EQ(page->view()->frame().height(), screen.height() + d / 2);
  EXPECT_FALSE(bar->isHidden());
  // The bar's opacity is the offset divided by the full distance, hence 0.5 halfway and 1 at d.
  EXPECT_DOUBLE_EQ(bar->alpha(), 0.5);
  EXPECT_DOUBLE_EQ(page->topHeight(), page->rollhigh()) << "the description folded in";
  // A negative offset is ignored rather than treated as 0, so the header keeps its half-collapsed
  // place.
  page->didScroll(-40);
  EXPECT_DOUBLE_EQ(page->view()->frame().y(), -d / 2) << "a pull-down changes nothing";
  page->didScroll(d);
  EXPECT_DOUBLE_EQ(bar->alpha(), 1);
  EXPECT_DOUBLE_EQ(page->view()->frame().y(), -d);
  page->didScroll(0);
  EXPECT_TRUE(bar->isHidden());
  EXPECT_DOUBLE_EQ(page->view()->frame().y(), 0);
  // The feed's own scrolling reaches the page.
  auto table = page->feed()->tableView.lock();
  ASSERT_TRUE(table);
  // Moves the table itself instead of calling didScroll, which checks that the feed passes its
  // offset on to the page.
  table->setContentOffset({0, d / 4});
  EXPECT_DOUBLE_EQ(page->view()->frame().y(), -d / 4);
}

TEST_F(LiveReportPageTest, ForegroundNoticeIsHeardOnlyWhileShown) {
  auto page = openReport(kLive);
  EXPECT_TRUE(page->isObservingForeground());
  // Brings the title bar up first, so that the notice has something to hide.
  page->didScroll(30);
  auto bar = page->titleBar.lock();
  ASSERT_FALSE(bar->isHidden());
  foundation::NotificationCenter::defaultCenter().post(notifications::kWillEnterForegroundNotification);
  EXPECT_TRUE(bar->isHidden());
  EXPECT_EQ(page->titleBarTopConstaint, 0);
  nav->pushViewController(std::make_shared<ui::ViewController>(), false);
  sb.loop.drain();
  EXPECT_FALSE(page->isObservingForeground());
  // Called directly, this shows the bar even though the page is covered. If the page still
  // listened, the notice would hide it again.
  page->didScroll(30);
  foundation::NotificationCenter::defaultCenter().post(notifications::kWillEnterForegroundNotification);
  EXPECT_FALSE(bar->isHidden()) << "a page out of view does not hear it";
}

}  // namespace
}  // namespace livereport_test

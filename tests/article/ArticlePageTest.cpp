// The article page against the sample station: what it asks for, what it shows, how the pictures
// reach the page and when the page is measured, the favourite, sharing and the links of the body.
#include "article/ArticleFixture.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/LinkPolicy.h"
#include "view/comments/CommentController.h"
#include "view/comments/CommentPublishView.h"
#include "view/common/ImageZoomViewController.h"
#include "view/common/ShareModalView.h"
#include "view/common/ShareService.h"
#include "view/common/WebController.h"
#include "view/content/CommentView.h"
#include "view/content/RelationNewsView.h"
#include "view/content/VoteCustomView.h"
#include "view/media/AudioPlayerView.h"
#include "view/user/LoginController.h"

#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/ProgressHUD.h"
#include "support/AlertTaps.h"

namespace article_test {
namespace {

// The cases open a NewsContentController over the fixture's sample station and compare three
// records of what happened: the station's request log, the page's views and height constraints,
// and the scripts the web view evaluated. Time is virtual, so a delayed effect appears only after
// sb.advance(), while settle() waits until MobService has no request in flight. openArticle() has
// settled once when it returns. Cases that must give the page more than its ids before it loads
// build and push it themselves instead.
class ArticlePageTest : public ArticleWorld {
 protected:
  // The close button among the screen's left bar items.
  static ui::View* closeButtonOf(ui::ViewController& screen) {
    // Items may be null or carry no custom view, so both are tested before the identifier is read.
    // The result is a raw pointer that does not keep the view alive; use it only while the screen
    // still holds the item.
    for (const auto& item : screen.navigationItem().leftBarButtonItems())
      if (item && item->customView() && item->customView()->accessibilityIdentifier() == "web_close")
        return item->customView().get();
    return nullptr;
  }
};

// The order of the steps matters: requests, pictures and scripts are read before virtual time
// moves, so the delayed measurement further down can be told apart from those made during the
// load.
TEST_F(ArticlePageTest, LoadsTheArticleWithItsSections) {
  auto page = openArticle(kCatid, kFullId);
  auto shows = requests(kShowAction);
  ASSERT_EQ(shows.size(), 1u);
  // sentParams() drops client, t and v, leaving the parameters that belong to this call. The uuid
  // has no fixed value to compare with, so only its presence is checked.
  Json sent = sentParams(shows[0]);
  EXPECT_EQ(sent["_ck"], "*");
  EXPECT_EQ(sent["catid"], kCatid);
  EXPECT_EQ(sent["id"], kFullId);
  EXPECT_EQ(sent["comment_recent"], "1");
  EXPECT_EQ(sent["relation"], "1");
  EXPECT_FALSE(foundation::jsonString(sent, "uuid").empty());
  ASSERT_EQ(requests(kRelationAction).size(), 1u);
  // The whole object is compared here, so an additional parameter on the relation call fails the
  // case, whereas the checks on the show call look at single keys.
  EXPECT_EQ(sentParams(requests(kRelationAction)[0]), (Json{{"_ck", "*"}, {"catid", kCatid}, {"id", kFullId}}));

  ASSERT_TRUE(page->contentEntity());
  EXPECT_EQ(page->newsTitle->text(), page->contentEntity()->title.value_or("?"));
  EXPECT_NE(page->copyform->text().find("来源：新华社"), std::string::npos);
  ASSERT_TRUE(page->audioPlayerView());
  EXPECT_EQ(page->audioPlayerView()->superview(), page->topView.get());
  EXPECT_EQ(page->commentRightBtn()->isHidden(), false);
  // The body, its two pictures fetched by the page and handed to the web view by name.
  EXPECT_NE(page->webView->page().text().find("保供稳价"), std::string::npos);
  EXPECT_EQ(page->imageUrls().size(), 2u);
  // Two requests together with an empty pending list mean that both downloads were started and
  // have ended by the time openArticle() returns.
  EXPECT_EQ(pictureRequests().size(), 2u);
  EXPECT_TRUE(page->needDownImages().empty());
  const auto& scripts = page->webView->evaluatedScripts();
  ASSERT_GE(scripts.size(), 3u);
  // Searching backwards from position 0 can match only at the very start, so this is a "starts
  // with" test. The width script has to be the first one evaluated, ahead of the displayImage
  // calls. The width is 292 on the fixture's 320-point screen.
  EXPECT_EQ(scripts[0].rfind("setAllImagesWidth(292,", 0), 0u);
  EXPECT_EQ(std::count_if(scripts.begin(), scripts.end(), [](auto& s) { return s.rfind("displayImage(", 0) == 0; }), 2);
  // Each picture handed to the page by its name, as a file, at the page's width of 292.
  for (const std::string& address : page->imageUrls()) {
    // The name is what follows the last slash: an address ending in pictures/a.png gives a.png.
    // With no slash, npos + 1 wraps to 0 and the whole address is taken.
    const std::string name = address.substr(address.rfind('/') + 1);
    EXPECT_EQ(std::count_if(scripts.begin(), scripts.end(),
                            [&](auto& s) {
                              // The first argument, the file's path, is left open; the search
                              // begins at the quote that closes it. The dot after 292 is there
                              // because the script prints its sizes with decimals. A count of
                              // exactly one also catches a picture that is handed in twice.
                              return s.rfind("displayImage('", 0) == 0 &&
                                     s.find("','" + name + "',292.") != std::string::npos;
                            }),
              1)
        << name;
  }
  // Measured at the load and again once the pictures are in.
  const int32_t measured = page->measureCount();
  // The count is compared with a baseline taken just before, so the number of measurements made
  // during the load does not matter, only that the delay adds exactly one.
  sb.advance(NewsContentController::kMeasureDelay);
  EXPECT_EQ(page->measureCount(), measured + 1);
  // The constraint, the height of the web view's content and its frame must agree; otherwise the
  // body would be cut off or leave a gap above the share row.
  EXPECT_DOUBLE_EQ(page->webViewHeightConstraint, page->webView->scrollView().contentSize().height);
  EXPECT_DOUBLE_EQ(page->webView->frame().height(), page->webViewHeightConstraint);
  // The lower sections: the poll, the related news (the other articles of the channel), the
  // advert banner at 304 x 84 and the latest comments.
  settle();
  ASSERT_TRUE(page->voteCustomView());
  EXPECT_EQ(requests(kVoteShow).size(), 1u);
  EXPECT_EQ(page->voteCustomView()->infoArray().size(), 6u);
  EXPECT_DOUBLE_EQ(page->voteViewHeightConstraint, page->voteCustomView()->voteTableView()->contentSize().height);
  ASSERT_TRUE(page->relationNewsView());
  EXPECT_FALSE(page->relationNewsView()->relationNews().empty());
  // The expected height comes from the same list the view shows, at the 320-point screen width, so
  // it stays right when the sample articles change.
  EXPECT_DOUBLE_EQ(page->relationBaseNewsViewHeightConstraint,
                   RelationNewsView::blockHeight(page->relationNewsView()->relationNews(), 320));
  ASSERT_TRUE(page->advertView());
  // The advert section is 110 high, which is 26 more than the 84 of the banner inside it; the
  // constraint has to carry the full 110.
  EXPECT_DOUBLE_EQ(page->advertView()->frame().height(), 110);
  EXPECT_DOUBLE_EQ(page->advertBaseViewHeightConstraint, 110);
  ASSERT_TRUE(page->commentListView());
  EXPECT_FALSE(page->commentListView()->comments().empty());
  // Each section sits under the one before, and the page scrolls to the end of the last.
  EXPECT_DOUBLE_EQ(page->shareView->frame().y(), page->webView->frame().maxY());
  EXPECT_DOUBLE_EQ(page->scrollView->contentSize().height, page->commentBaseView->frame().maxY());

  // The comments' "more" opens the thread; the advert opens its target.
  page->onDidTouchMore();
  // Virtual time has to pass before the top screen is read; settle() then waits for whatever the
  // new screen asked of MobService.
  sb.advance(1);
  settle();
  auto* thread = dynamic_cast<CommentController*>(nav->topViewController());
  ASSERT_TRUE(thread);
  // The thread's id is built from the article's own ids, channel 12 and article 3400.
  EXPECT_EQ(thread->commentid(), "content_12-3400-1");
  EXPECT_TRUE(thread->isShowWhiteStyle());
  // The thread is popped first so that the article is on top again when the advert pushes its
  // screen.
  nav->popViewController(false);
  sb.advance(1);
  page->onDidTouchAdvert(nullptr);
  sb.advance(1);
  settle();
  auto* advert = dynamic_cast<WebController*>(nav->topViewController());
  ASSERT_TRUE(advert);
  EXPECT_NE(advert->url().find("web/activity.html"), std::string::npos);
}

// The page's height may be said at any time after its measurements (a picture arriving late, a
// font, a busy machine): the body takes it each time, and the sections under it move with it.
TEST_F(ArticlePageTest, TheBodyFollowsItsPagesHeightWhenItIsSaidLate) {
  auto page = openArticle(kCatid, kFullId);
  // The delayed measurement is let through first. Were it still pending, it could change the
  // height in the middle of the loop and hide what setContentHeight() did.
  sb.advance(NewsContentController::kMeasureDelay);
  settle();
  const double measured = page->webViewHeightConstraint;
  ASSERT_GT(measured, 0);
  // The steps go up, then down to a value still above the first measurement, then below it. A body
  // that could only grow would fail at the second step.
  for (const double later : {measured + 446, measured + 20, measured - 100}) {
    SCOPED_TRACE(later);
    page->webView->setContentHeight(later);
    sb.loop.drain();
    EXPECT_DOUBLE_EQ(page->webView->frame().height(), later);
    EXPECT_DOUBLE_EQ(page->shareView->frame().y(), page->webView->frame().maxY());
    // The sections form a chain: the web view's bottom places the share row, whose bottom places
    // the poll, and the bottom of the comments sets the scroll height. One section left unmoved
    // breaks an equality here.
    EXPECT_DOUBLE_EQ(page->voteView->frame().y(), page->shareView->frame().maxY());
    EXPECT_DOUBLE_EQ(page->scrollView->contentSize().height, page->commentBaseView->frame().maxY());
  }
}

TEST_F(ArticlePageTest, ReportsTheContentView) {
  auto page = openArticle(kCatid, kFullId);
  // This is a copy of the mirror's list, and the iterator found in it points into that copy.
  // Everything read through the iterator must come before events is assigned again below.
  auto events = services::AnalyticsMirror::shared().events();
  auto view = std::find_if(events.begin(), events.end(), [](auto& e) { return e.eventId == "content_view"; });
  ASSERT_NE(view, events.end());
  EXPECT_EQ(view->properties["ctx"], "NewsContentController");
  // extendinfo is a JSON document stored as text inside a property, so it needs a second parse.
  // Within it content_type is the text "2" while type is the number 2.
  auto ext = foundation::parseJson(view->properties["extendinfo"].get<std::string>());
  ASSERT_TRUE(ext);
  EXPECT_EQ((*ext)["content_id"], kFullId);
  EXPECT_EQ((*ext)["cat_id"], kCatid);
  EXPECT_EQ((*ext)["content_type"], "2");
  EXPECT_EQ((*ext)["type"], 2) << "an article with audio";
  // A video article plays in the page and is not reported.
  const auto seen = static_cast<std::ptrdiff_t>(services::AnalyticsMirror::shared().events().size());
  auto video = openArticle(kCatid, kVideoId);
  EXPECT_NE(video->webView->html().find("<video"), std::string::npos);
  events = services::AnalyticsMirror::shared().events();
  // Counting starts after the events already seen, so the first article's own content_view is not
  // mistaken for one from the video article.
  EXPECT_EQ(std::count_if(events.begin() + seen, events.end(), [](auto& e) { return e.eventId == "content_view"; }), 0);
}

TEST_F(ArticlePageTest, NoDownloadsOnMobileDataWhenPicturesAreOff) {
  // Both defaults are set before the page opens, because the downloads are decided while it loads.
  // TearDown() removes the two keys, which keeps them from reaching the next case.
  foundation::UserDefaults::standard().setInteger("NetStatusKey", 1);
  foundation::UserDefaults::standard().setBool("isNotCanWWANLoadImage", true);
  auto page = openArticle(kCatid, kFullId);
  EXPECT_TRUE(pictureRequests().empty());
  // Pictures that are held back stay in the pending list, unlike downloads that end, whether they
  // succeed or fail.
  EXPECT_EQ(page->needDownImages().size(), 2u);
  const int32_t measured = page->measureCount();
  // The delay is crossed in two halves: nothing may be measured after the first, and exactly one
  // measurement arrives with the second. The page is therefore measured on time even though no
  // download ever ends.
  sb.advance(NewsContentController::kMeasureDelay / 2);
  EXPECT_EQ(page->measureCount(), measured);
  sb.advance(NewsContentController::kMeasureDelay / 2);
  EXPECT_EQ(page->measureCount(), measured + 1);
  // The placeholders keep the boxes the page gives them, 292 wide; no picture is handed in.
  const auto& scripts = page->webView->evaluatedScripts();
  ASSERT_FALSE(scripts.empty());
  EXPECT_EQ(scripts[0].rfind("setAllImagesWidth(292,", 0), 0u);
  EXPECT_EQ(std::count_if(scripts.begin(), scripts.end(), [](auto& s) { return s.rfind("displayImage(", 0) == 0; }), 0);
  // A tap on a picture still waiting opens nothing.
  page->webView->clickLink("imgClick|" + page->needDownImages()[0]);
  sb.loop.drain();
  // The same kind of link opens the picture viewer in LinksOfTheBody, where the pictures have
  // arrived.
  EXPECT_EQ(nav->topViewController(), page.get());
}

TEST_F(ArticlePageTest, AFailedDownloadStillEndsWithAMeasurement) {
  // The key joins channel and article id with a hyphen. The entry is written to the test's own
  // copy of the data, and before the page asks for it.
  addArticle("12-3404", {{"content", "<p>一张图不存在。</p><p><img src=\"{{mob}}pictures/missing_picture.png\"></p>"}});
  auto page = openArticle(kCatid, "3404");
  ASSERT_EQ(page->imageUrls().size(), 1u);
  EXPECT_TRUE(page->needDownImages().empty()) << "an ended download leaves the pending list";
  const int32_t measured = page->measureCount();
  sb.advance(NewsContentController::kMeasureDelay);
  EXPECT_EQ(page->measureCount(), measured + 1);
  // The page's box keeps its placeholder: nothing is handed in for the missing picture.
  const auto& scripts = page->webView->evaluatedScripts();
  // The width script still runs exactly once: a failed download does not cause a second pass over
  // the pictures.
  EXPECT_EQ(
      std::count_if(scripts.begin(), scripts.end(), [](auto& s) { return s.rfind("setAllImagesWidth(", 0) == 0; }), 1);
  EXPECT_EQ(std::count_if(scripts.begin(), scripts.end(), [](auto& s) { return s.rfind("displayImage(", 0) == 0; }), 0);
}

TEST_F(ArticlePageTest, FavouriteNeedsASessionAndToggles) {
  auto page = openArticle(kCatid, kFullId);
  EXPECT_EQ(page->collectionBtn->accessibilityIdentifier(), "news_collection");
  page->touchCollection(nullptr);
  sb.loop.drain();
  // Without a session the tap leads to the login screen. It is popped again so that the later taps
  // act on an article that is on top.
  EXPECT_TRUE(dynamic_cast<LoginController*>(nav->topViewController()));
  nav->popViewController(false);
  sb.loop.drain();

  signInAsSample();
  page->touchCollection(nullptr);
  settle();
  auto added = requests("mob.php?m=mobile&c=member&a=addfavorite&_version=v2");
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].params["id"], kFullId);
  EXPECT_EQ(added[0].params["catid"], kCatid);
  EXPECT_EQ(page->collectionBtn->accessibilityIdentifier(), "news_collection_h");
  // After adding, ifinfavorite holds the number of the favourite's record, which is 1 or more. It
  // is copied now because the next tap resets the field to "0".
  const std::string record = page->contentEntity()->ifinfavorite.value_or("");
  EXPECT_GE(foundation::integerValue(record), 1);
  EXPECT_EQ(ui::ProgressHUD::shared().display(), ui::ProgressHUD::Display::Success);

  page->touchCollection(nullptr);
  settle();
  auto removed = requests("mob.php?m=mobile&c=member&a=favorite&_version=v2");
  ASSERT_EQ(removed.size(), 1u);
  // Removing sends the record number kept above, whereas adding sent the article's id and channel.
  EXPECT_EQ(removed[0].params["id"], record);
  EXPECT_EQ(page->collectionBtn->accessibilityIdentifier(), "news_collection");
  EXPECT_EQ(page->contentEntity()->ifinfavorite.value_or(""), "0");
  EXPECT_EQ(ui::ProgressHUD::shared().status(), "取消收藏成功");

  // A reload keeps the page and marks what the station says.
  page->touchCollection(nullptr);
  // The third tap makes the article a favourite again, so the reload has a mark to bring back. The
  // relation count stays at the one request of the first load.
  settle();
  page->reloadData();
  settle();
  EXPECT_EQ(page->collectionBtn->accessibilityIdentifier(), "news_collection_h");
  EXPECT_EQ(requests(kRelationAction).size(), 1u) << "a reload does not rebuild the page";
}

TEST_F(ArticlePageTest, SharesWithTheStatisticsOfItsOpener) {
  // This is the opener's record, from which the statistics below are drawn. The path 首页_新闻_要闻 is
  // split three ways: fromlocal keeps it whole, ppage drops the last part to give 首页_新闻, and
  // pageName is 新闻.
  auto item = BaseModel::make<ContentModel>(
      {{"contenttype", 2}, {"switch_type", "new"}, {"full_path", "首页_新闻_要闻"}, {"isTop", true}});
  auto page = std::make_shared<NewsContentController>();
  page->setCatid(kCatid);
  page->setContentid(kFullId);
  page->setContentModel(item);
  nav = std::make_shared<PzNavigationController>(std::make_shared<ui::ViewController>());
  sb.window->setRootViewController(nav);
  nav->pushViewController(page, false);
  settle();
  Json stats = page->shareStatisticsData();
  EXPECT_EQ(stats["pageName"], "新闻");
  EXPECT_EQ(stats["contentId"], kFullId);
  EXPECT_EQ(stats["catId"], kCatid);
  // The types change on the way: the number 2 of the record becomes the text "2", and the true of
  // isTop becomes the number 1.
  EXPECT_EQ(stats["contentType"], "2");
  EXPECT_EQ(stats["switchType"], "new");
  EXPECT_EQ(stats["istop"], 1);
  EXPECT_EQ(stats["ppage"], "首页_新闻");
  EXPECT_EQ(stats["fromlocal"], "首页_新闻_要闻");
  EXPECT_EQ(stats["source"], "1");
  page->touchShare(nullptr);
  settle();
  EXPECT_TRUE(page->shareModalView()->superview());
  EXPECT_EQ(page->shareModalView()->content,
            page->contentEntity()->title.value_or("") + " 网站：" + page->contentEntity()->url.value_or(""));
  // Touching share also leaves the statistics with the shared ShareService, so they are checked
  // there as well as on the page.
  EXPECT_EQ(ShareService::sharedInstance().statisticsData()["contentId"], kFullId);
  page->shareModalView()->hide(false);

  // From a push: no opener record.
  auto pushed = std::make_shared<NewsContentController>();
  pushed->setCatid(kCatid);
  pushed->setContentid(kFullId);
  pushed->setIsFromPush(true);
  // This page is never pushed or loaded, which shows that the statistics need only its fields.
  // Without an opener's record contentType falls back to "0" and switchType is left out
  // altogether, not sent empty.
  stats = pushed->shareStatisticsData();
  EXPECT_EQ(stats["contentType"], "0");
  EXPECT_FALSE(stats.contains("switchType"));
  EXPECT_EQ(stats["isPush"], 1);
}

TEST_F(ArticlePageTest, DebateSidesOpenTheSheetForTheirSide) {
  auto page = std::make_shared<NewsContentController>();
  page->setCatid(kCatid);
  page->setContentid("3403");
  // The topic flag is set before the push, which is why openArticle() is not used here.
  page->setIsTopic(true);
  nav = std::make_shared<PzNavigationController>(std::make_shared<ui::ViewController>());
  sb.window->setRootViewController(nav);
  nav->pushViewController(page, false);
  settle();
  EXPECT_EQ(page->topicABtn->currentTitle(), "A (62%)");
  EXPECT_EQ(page->topicBBtn->currentTitle(), "B (38%)");
  // On a topic the ordinary comment button and comment view are out of use; a comment goes through
  // one of the two sides.
  EXPECT_FALSE(page->commentBtn->isEnabled());
  EXPECT_TRUE(page->commentView->isHidden());
  page->touchTopicB(nullptr);
  EXPECT_EQ(page->topicBBtn->backgroundColor(), ui::Color::rgb255(230, 74, 70));
  // The side takes its colour at once but the sheet comes later, within 0.2 virtual seconds.
  // Checking on both sides of the advance pins that order.
  EXPECT_FALSE(page->commentPublishView()->superview());
  sb.advance(0.2);
  EXPECT_TRUE(page->commentPublishView()->superview());
  EXPECT_EQ(page->commentPublishView()->direction(), 2);
  EXPECT_EQ(page->commentPublishView()->commentid(), "content_12-3403-1");
}

TEST_F(ArticlePageTest, LinksOfTheBody) {
  auto page = openArticle(kCatid, kFullId);
  const auto& links = page->webView->page().links;
  ASSERT_EQ(links.size(), 2u);
  // A picture opens the viewer at its place among the article's pictures; the body stays where it
  // is (the picture's address names no file to show).
  EXPECT_FALSE(page->webView->clickLink(ui::WebView::servedBase() + "imgClick|" + page->imageUrls()[1]));
  sb.advance(1);
  auto* viewer = dynamic_cast<ImageZoomViewController*>(nav->topViewController());
  ASSERT_TRUE(viewer) << nav->topViewController()->className() << " " << nav->viewControllers().size();
  EXPECT_EQ(viewer->images().size(), 2u);
  // The index counts from zero, so the second of the two addresses opens the viewer at 1.
  EXPECT_EQ(viewer->index(), 1);
  nav->popViewController(false);
  sb.loop.drain();
  // A web address opens the web screen; the page itself stays.
  EXPECT_FALSE(page->webView->clickLink("https://www.example.com/prices"));
  sb.advance(1);
  auto* web = dynamic_cast<WebController*>(nav->topViewController());
  ASSERT_TRUE(web);
  EXPECT_EQ(web->url(), "https://www.example.com/prices");
  nav->popViewController(false);
  sb.loop.drain();
  // Nothing else leaves the page.
  for (const char* other : {"tel:96110", "file:///etc/passwd", "javascript:alert(1)", "data:text/html,<h1>x</h1>"}) {
    // An alert left from the link before would be read as this link's answer, so it is closed
    // first.
    testing_support::closeAlerts();
    EXPECT_FALSE(page->webView->clickLink(other)) << other;
    sb.loop.drain();
    EXPECT_EQ(nav->topViewController(), page.get()) << other;
    // The telephone is asked about and goes to the phone; the rest is refused in so many words.
    const bool phone = std::string(other).rfind("tel:", 0) == 0;
    auto alert = sb.driver.alert();
    ASSERT_NE(alert, nullptr) << other;
    // The telephone question is in the alert's title, the refusal in its message, so the field
    // compared depends on the link.
    EXPECT_EQ(phone ? alert->title() : alert->message(), phone ? "是否拨打96110？" : LinkPolicy::kRefusedText) << other;
    if (phone) {
      EXPECT_TRUE(ui::Application::sharedApplication().openedURLs().empty());
      ASSERT_TRUE(sb.driver.tapAlertButton("确定"));
    }
  }
  EXPECT_EQ(ui::Application::sharedApplication().openedURLs(), std::vector<std::string>{"tel://96110"});
}

TEST_F(ArticlePageTest, RelatedItemsOpenFurtherArticlesAndThreeDeepCanClose) {
  auto first = openArticle(kCatid, kFullId);
  settle();
  ASSERT_TRUE(first->relationNewsView());
  auto& table = *first->relationNewsView()->tableView;
  // The row is chosen through the table's delegate method, so it need not be scrolled into view.
  first->relationNewsView()->tableViewDidSelectRowAtIndexPath(table, {0, 0});
  settle();
  // The navigation controller owns this screen and the third one. The raw pointers hold only while
  // the screens are on its stack, so neither is used after the close button is tapped.
  auto* second = dynamic_cast<NewsContentController*>(nav->topViewController());
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->isRelation());
  EXPECT_NE(second->contentid(), kFullId);
  EXPECT_FALSE(closeButtonOf(*second));
  settle();
  ASSERT_TRUE(second->relationNewsView());
  second->relationNewsView()->tableViewDidSelectRowAtIndexPath(*second->relationNewsView()->tableView, {0, 0});
  settle();
  auto* third = dynamic_cast<NewsContentController*>(nav->topViewController());
  ASSERT_TRUE(third);
  // Had the row opened nothing, the top screen would still be the second article, and the checks
  // below would examine the wrong page.
  ASSERT_NE(third, second);
  auto close = closeButtonOf(*third);
  ASSERT_TRUE(close);
  ASSERT_TRUE(sb.driver.tap(close));
  sb.advance(1);
  // The stack held the root and three articles. Closing takes all three at once and leaves the
  // root, where an ordinary back would remove one.
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

}  // namespace
}  // namespace article_test

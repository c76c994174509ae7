// The picture-set viewer against the sample station: loading and the content-view report, the
// window of five pages, the page labels, the caption rule, overlays, zoom, comments, favourite
// and share.
#include "CommentsFixture.h"

#include "lib/DataCenter/ContentModel.h"
#include "view/comments/CommentController.h"
#include "view/comments/CommentPublishView.h"
#include "view/common/ShareModalView.h"
#include "view/content/PhotoView.h"
#include "view/content/PhotoViewController.h"
#include "view/user/LoginController.h"

#include "platform/ui/Alert.h"
#include "platform/ui/ProgressHUD.h"

#include <set>

namespace comments_test {
namespace {

class PhotoViewerTest : public CommentsWorld {
 protected:
  // Puts the viewer above a plain root, so a test can pop it again. The ids are set before the
  // push, because showing the viewer is what starts the load; on return the answer has been
  // handled.
  std::shared_ptr<PhotoViewController> openSet(const std::string& catid = kSetCatid, const std::string& id = kSetId) {
    auto root = std::make_shared<BaseViewController>();
    showInNavigation(root);
    auto viewer = std::make_shared<PhotoViewController>();
    viewer->setCatid(catid);
    viewer->setContentid(id);
    nav->pushViewController(viewer, false);
    sb.loop.drain();
    settle();
    return viewer;
  }
  // Reads which pages exist from the view tags: a page's tag is kPageTagBase plus its index, so
  // the tag for base + 5 gives 5. Subviews with lower tags are not pages and are passed over.
  static std::set<int64_t> livePages(PhotoViewController& viewer) {
    std::set<int64_t> pages;
    for (auto& sub : viewer.mainScrollView->subviews())
      if (sub->tag() >= PhotoViewController::kPageTagBase) pages.insert(sub->tag() - PhotoViewController::kPageTagBase);
    return pages;
  }
  // Stands in for a finished swipe. The offset comes first, because the handler is given nothing
  // but the scroll view to work the page out from; on a screen 320 points wide, index 5 is offset
  // 1600. Moving the offset in code brings no end of deceleration, so the handler is called by
  // hand.
  void settleOn(PhotoViewController& viewer, int64_t index) {
    viewer.mainScrollView->setContentOffset({static_cast<double>(index) * ui::Screen::mainBounds().width(), 0}, false);
    viewer.scrollViewDidEndDecelerating(*viewer.mainScrollView);
  }
};

TEST_F(PhotoViewerTest, LoadsTheSetAndReportsTheView) {
  auto viewer = openSet();
  auto shows = requests(kShowAction);
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_EQ(shows[0].params["_ck"], "*");
  EXPECT_EQ(shows[0].params["catid"], kSetCatid);
  EXPECT_EQ(shows[0].params["id"], kSetId);
  ASSERT_TRUE(viewer->contentEntity());
  EXPECT_EQ(viewer->pictureCount(), 12);
  EXPECT_EQ(viewer->commentId(), kSetThread);
  EXPECT_TRUE(sb.driver.isShowing(viewer->contentEntity()->title.value_or("?")));
  EXPECT_EQ(viewer->currentPageLabel->text(), "1");
  EXPECT_EQ(viewer->toalPageLabel->text(), "12");
  EXPECT_EQ(viewer->favBtn->accessibilityIdentifier(), "news_collection");
  EXPECT_TRUE(nav->isNavigationBarHidden());
  // Kept in a local so that both iterators of the search point into the same list.
  auto events = services::AnalyticsMirror::shared().events();
  auto view = std::find_if(events.begin(), events.end(), [](auto& e) { return e.eventId == "content_view"; });
  ASSERT_NE(view, events.end());
  EXPECT_EQ(view->properties["ctx"], "PhotoViewController");
  // The extra data travels as JSON text inside one property, so it is parsed before its keys can
  // be read.
  auto ext = foundation::parseJson(view->properties["extendinfo"].get<std::string>());
  ASSERT_TRUE(ext);
  EXPECT_EQ((*ext)["content_id"], kSetId);
  EXPECT_EQ((*ext)["cat_id"], kSetCatid);
  // The kind is sent twice in different forms, as the text "3" and as the number 3, and the
  // comparison tells them apart.
  EXPECT_EQ((*ext)["content_type"], "3");
  EXPECT_EQ((*ext)["type"], 3);
}

// The settled page keeps two neighbours on each side, cut off at the ends of the set: 5 gives 3 to
// 7, and 10 gives 8 to 11. The steps jump back and forth, so they also show that pages outside the
// new window are removed and can be made again.
TEST_F(PhotoViewerTest, WindowOfFivePages) {
  auto viewer = openSet();
  struct Case {
    int64_t settle;
    std::set<int64_t> live;
  };
  for (Case c : {Case{0, {0, 1, 2}}, Case{5, {3, 4, 5, 6, 7}}, Case{0, {0, 1, 2}}, Case{11, {9, 10, 11}},
                 Case{10, {8, 9, 10, 11}}}) {
    SCOPED_TRACE(c.settle);
    settleOn(*viewer, c.settle);
    EXPECT_EQ(livePages(*viewer), c.live);
    EXPECT_EQ(viewer->page(), c.settle);
    // Pages count from 0 while the label counts from 1.
    EXPECT_EQ(viewer->currentPageLabel->text(), std::to_string(c.settle + 1));
    const auto& picture = viewer->contentEntity()->pictureurls[static_cast<size_t>(c.settle)];
    EXPECT_EQ(viewer->contentTextView->text(), picture->alt.value_or("?"));
  }
  // Index 11 is inside the window of page 10, the last one settled on, so the twelfth page must be
  // found by its tag.
  EXPECT_TRUE(viewer->mainScrollView->viewWithTag(PhotoViewController::kPageTagBase + 11));
  EXPECT_EQ(viewer->mainScrollView->tag(), PhotoViewController::kPagerTag);
}

TEST(PhotoViewerPolicy, PageWindowAndCaption) {
  // Both ends of the pair are inclusive. For index 11 of 12 the upper end stops at 11 instead of
  // 13, and a single picture gives 0 to 0.
  EXPECT_EQ(PhotoViewController::pageWindow(0, 12), (std::pair<int64_t, int64_t>{0, 2}));
  EXPECT_EQ(PhotoViewController::pageWindow(5, 12), (std::pair<int64_t, int64_t>{3, 7}));
  EXPECT_EQ(PhotoViewController::pageWindow(11, 12), (std::pair<int64_t, int64_t>{9, 11}));
  EXPECT_EQ(PhotoViewController::pageWindow(0, 1), (std::pair<int64_t, int64_t>{0, 0}));
  struct Case {
    double needed, height;
    bool scrolls;
  };
  // The height is the needed one up to a limit of 72. Scrolling begins at the limit itself: 72
  // scrolls, 71.5 does not, and 100 is cut to 72.
  for (Case c : {Case{40, 40, false}, Case{100, 72, true}, Case{72, 72, true}, Case{71.5, 71.5, false}}) {
    auto [height, scrolls] = PhotoViewController::captionSize(c.needed);
    EXPECT_DOUBLE_EQ(height, c.height) << c.needed;
    EXPECT_EQ(scrolls, c.scrolls) << c.needed;
  }
}

// More than nine pictures use the 35-point labels; nine or fewer the 18-point ones.
TEST_F(PhotoViewerTest, PageLabelsBySetSize) {
  const double w = ui::Screen::mainBounds().width();
  auto twelve = openSet();
  // On a screen 320 points wide the current number starts at 235 and the total at 275. The line
  // between them starts 2 points after the first label ends, at 272.
  EXPECT_EQ(twelve->currentPageLabel->frame().x(), w - 85);
  EXPECT_EQ(twelve->currentPageLabel->frame().width(), 35);
  EXPECT_EQ(twelve->toalPageLabel->frame().x(), w - 45);
  EXPECT_EQ(twelve->spLine->frame().x(), w - 85 + 35 + 2);
  // This set has three pictures, which puts it on the narrow side of the rule.
  auto three = openSet("12", "4096");
  ASSERT_EQ(three->pictureCount(), 3);
  EXPECT_EQ(three->currentPageLabel->frame().x(), w - 51);
  EXPECT_EQ(three->currentPageLabel->frame().width(), 18);
  EXPECT_EQ(three->toalPageLabel->frame().x(), w - 28);
  // The title ends 10 points before the narrow labels begin, so its width depends on the set size
  // too.
  EXPECT_EQ(three->titLabel->frame().width(), w - 51 - 10);
}

TEST_F(PhotoViewerTest, LongCaptionScrollsShortOneFits) {
  auto viewer = openSet();
  settleOn(*viewer, 1);  // the sample's long caption
  EXPECT_DOUBLE_EQ(viewer->contentTextView->frame().height(), 72);
  EXPECT_TRUE(viewer->contentTextView->isScrollEnabled());
  EXPECT_TRUE(viewer->contentTextView->isUserInteractionEnabled());
  // The same text view serves all captions, so going back to a short one must undo both the full
  // height and the touch handling.
  settleOn(*viewer, 0);
  EXPECT_LT(viewer->contentTextView->frame().height(), 72);
  EXPECT_FALSE(viewer->contentTextView->isUserInteractionEnabled());
  const ui::Rect caption = viewer->contentTextView->frame();
  EXPECT_DOUBLE_EQ(caption.maxY(), viewer->contentView->frame().height());
  EXPECT_DOUBLE_EQ(viewer->titLabel->frame().y(), caption.y() - 30);
  EXPECT_DOUBLE_EQ(viewer->spLine->frame().y(), caption.y() - 30 + 7.5);
}

TEST_F(PhotoViewerTest, SingleTapFadesOverlaysDoubleTapZooms) {
  auto viewer = openSet();
  // The first page carries the base tag itself, since its index is 0.
  auto* page = dynamic_cast<PhotoView*>(viewer->mainScrollView->viewWithTag(PhotoViewController::kPageTagBase));
  ASSERT_TRUE(page);
  ASSERT_TRUE(sb.driver.tap(page->imageView().get()));
  // Virtual time has to pass before the alpha values are read, or the fade would not have ended.
  sb.advance(1);
  EXPECT_EQ(viewer->topBarView->alpha(), 0);
  EXPECT_EQ(viewer->contentView->alpha(), 0);
  EXPECT_EQ(viewer->bottomView->alpha(), 0);
  ASSERT_TRUE(sb.driver.tap(page->imageView().get()));
  sb.advance(1);
  EXPECT_EQ(viewer->topBarView->alpha(), 1);

  ASSERT_TRUE(sb.driver.tap(page->imageView().get(), 2));
  sb.advance(1);
  EXPECT_DOUBLE_EQ(page->scrollView()->zoomScale(), PhotoView::kMaximumZoom);
  EXPECT_EQ(viewer->topBarView->alpha(), 1) << "a double tap does not toggle the overlays";
  // Paging away and back shows the page left behind whole again.
  settleOn(*viewer, 1);
  // Page 0 lies in the window of page 1, which is 0 to 3, so it stays in the pager and its scale
  // can still be read.
  EXPECT_DOUBLE_EQ(page->scrollView()->zoomScale(), 1);
  // The first call starts from scale 1 and the second brings the page back there, so zooming at a
  // point works as a switch.
  page->zoomAt({100, 100});
  sb.advance(1);
  page->zoomAt({100, 100});
  sb.advance(1);
  EXPECT_DOUBLE_EQ(page->scrollView()->zoomScale(), 1);
}

// The page a viewer shows whole again when it is left is the one that viewer settled on: a page
// settled on in an earlier gallery neither names it nor un-zooms another.
TEST_F(PhotoViewerTest, EachGalleryShowsItsOwnLeftPageWhole) {
  // Leaves the first gallery with 2 as its settled page, an index that also exists in the second
  // gallery's opening window.
  auto first = openSet();
  settleOn(*first, 1);
  settleOn(*first, 2);
  ASSERT_EQ(first->page(), 2);
  nav->popViewController(false);
  settle();

  auto second = openSet();
  ASSERT_EQ(second->page(), 0);
  auto* page = dynamic_cast<PhotoView*>(second->mainScrollView->viewWithTag(PhotoViewController::kPageTagBase));
  // Makes sure the second gallery has a live page at the index where the first one stopped. If the
  // index were shared between viewers, leaving page 0 would reset this page instead and page 0
  // would stay zoomed.
  auto* third = dynamic_cast<PhotoView*>(second->mainScrollView->viewWithTag(PhotoViewController::kPageTagBase + 2));
  ASSERT_TRUE(page && third);
  ASSERT_TRUE(sb.driver.tap(page->imageView().get(), 2));
  sb.advance(1);
  ASSERT_DOUBLE_EQ(page->scrollView()->zoomScale(), PhotoView::kMaximumZoom);
  settleOn(*second, 1);
  ASSERT_EQ(second->page(), 1);
  EXPECT_DOUBLE_EQ(page->scrollView()->zoomScale(), 1) << "the page left behind is shown whole";
}

TEST_F(PhotoViewerTest, CommentFieldAndCommentList) {
  auto viewer = openSet();
  // Opens the publish sheet, which takes the thread from the viewer; the typed text and the tap on
  // its button then go to that sheet.
  viewer->touchComment(nullptr);
  auto sheet = viewer->commentPublishView();
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(sheet->superview());
  ASSERT_TRUE(sb.driver.type("好看"));
  ASSERT_TRUE(sb.driver.tap("发送"));
  settle();
  auto posts = requests(kPostAction);
  ASSERT_EQ(posts.size(), 1u);
  // Compares the whole dictionary once the common parameters are gone, so a stray side or reply id
  // would fail.
  EXPECT_EQ(sentParams(posts[0]), (Json{{"commentid", kSetThread}, {"content", "好看"}}));
  EXPECT_FALSE(sheet->superview());

  viewer->comment(nullptr);
  settle();
  auto* list = dynamic_cast<CommentController*>(nav->topViewController());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->commentid(), kSetThread);
  EXPECT_TRUE(list->isShowWhiteStyle());
  ASSERT_FALSE(list->comments().empty());
  // The comment just posted comes first in the list. A record's own text is its last part, after
  // any quotes, hence back().
  EXPECT_EQ(list->comments()[0]->content.back().content, "好看");
}

// A tap while signed out opens the login screen and sends nothing. The viewer hands that screen a
// block which finishes the mark once login succeeds.
TEST_F(PhotoViewerTest, FavouriteAfterLoginWithoutAnotherTap) {
  auto viewer = openSet();
  viewer->fav(nullptr);
  settle();
  auto* login = dynamic_cast<LoginController*>(nav->topViewController());
  ASSERT_TRUE(login);
  EXPECT_TRUE(requests(kAddFavouriteAction).empty());
  // Signs in through the service and not through the screen's fields, so the test runs the success
  // block itself.
  signInAsSample();
  nav->popViewController(false);
  ASSERT_TRUE(login->loginSuccessBlock());
  login->loginSuccessBlock()();
  settle();
  auto adds = requests(kAddFavouriteAction);
  // Exactly one request, made without a second tap on the button.
  ASSERT_EQ(adds.size(), 1u);
  EXPECT_EQ(adds[0].params["id"], kSetId);
  EXPECT_EQ(adds[0].params["catid"], kSetCatid);
  // A tap sets the button to video_fav_h or video_fav, while a freshly loaded set shows
  // news_collection_h or news_collection. The identifier to expect depends on which of the two
  // last set the button.
  EXPECT_EQ(viewer->favBtn->accessibilityIdentifier(), "video_fav_h");
  // The mark is kept as text: "0" means not marked, 1 or more means marked. A missing value reads
  // as "0" and fails the check instead of throwing.
  EXPECT_GE(std::stoll(viewer->contentEntity()->ifinfavorite.value_or("0")), 1);
  // Tapped again, the mark is removed by its record.
  viewer->fav(nullptr);
  settle();
  EXPECT_EQ(viewer->favBtn->accessibilityIdentifier(), "video_fav");
  EXPECT_EQ(viewer->contentEntity()->ifinfavorite.value_or("?"), "0");
  // Opened again while marked, the set shows the mark.
  viewer->fav(nullptr);
  settle();
  // A new viewer loads the set again, so this state comes from the station's answer and not from
  // the earlier button.
  auto again = openSet();
  EXPECT_EQ(again->favBtn->accessibilityIdentifier(), "news_collection_h");
}

TEST_F(PhotoViewerTest, NothingToMarkOrShareBeforeTheSetHasLoaded) {
  // Replaced before the viewer opens, because the load happens inside openSet.
  station.addAction("mob", kShowAction, [](const station::Request&) {
    station::Reply r = station::Reply::failure(3, "envelope");
    r.body["data"] = {{"message", "图集已下线"}};
    return r;
  });
  auto viewer = openSet();
  auto alert = ui::AlertView::frontAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), "图集已下线");
  EXPECT_FALSE(ui::ProgressHUD::shared().isVisible());
  viewer->fav(nullptr);
  viewer->share(nullptr);
  settle();
  // The user is signed out, so a working mark button would have pushed the login screen; the
  // viewer staying on top shows that the tap was ignored.
  EXPECT_EQ(nav->topViewController(), viewer.get());
  EXPECT_FALSE(viewer->shareModalView()->superview());
}

TEST_F(PhotoViewerTest, ShareSheetCarriesTheSet) {
  auto viewer = openSet();
  // The sheet is filled from the loaded set: the title stands alone and also opens the content,
  // followed by the address. Settling first leaves time for the thumb to arrive.
  viewer->share(nullptr);
  settle();
  auto sheet = viewer->shareModalView();
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(sheet->superview());
  const auto& set = *viewer->contentEntity();
  EXPECT_EQ(sheet->title, set.title.value_or("?"));
  EXPECT_EQ(sheet->content, set.title.value_or("?") + " 网站：" + set.url.value_or("?"));
  EXPECT_EQ(sheet->url, set.url.value_or("?"));
  EXPECT_TRUE(sheet->image) << "the thumb comes through the picture cache";
}

TEST_F(PhotoViewerTest, MobileDataKeepsPlaceholdersWhenTheUserSaysSo) {
  auto& defaults = foundation::UserDefaults::standard();
  // Both defaults are in place before the viewer opens, since its first pages ask for their
  // pictures on the way up.
  defaults.setInteger("NetStatusKey", 1);
  defaults.setBool("isNotCanWWANLoadImage", true);
  size_t fetches = 0;
  // Counts the requests and answers each with no picture, so nothing is downloaded.
  ui::setImageFetcher([&](const std::string&, std::function<void(ui::ImageRef)> done) {
    ++fetches;
    done(nullptr);
  });
  auto viewer = openSet();
  // The pages are built as usual; holding back pictures affects only their loading.
  EXPECT_EQ(livePages(*viewer).size(), 3u);
  EXPECT_EQ(fetches, 0u);
  defaults.setBool("isNotCanWWANLoadImage", false);
  // Page 5 brings in pages 3 to 7, none of which were live before. They ask for pictures now, so
  // the setting is read at loading time and not once per viewer.
  settleOn(*viewer, 5);
  EXPECT_GT(fetches, 0u);
  // The defaults are shared with other tests, so both keys are removed again.
  defaults.removeObjectForKey("NetStatusKey");
  defaults.removeObjectForKey("isNotCanWWANLoadImage");
}

}  // namespace
}  // namespace comments_test

/*
 * Drives the detail page of one submission, from the station's reply to the sections, the video
 * player and the picture viewer. A test signs in, usually sets canned replies with `answer` or
 * `answerDetail`, and then opens the page, because the page sends its requests on opening. The
 * detail reply decides which sections unfold and whether a second request asks for the video's
 * address. That address is what the play button needs: without it the page prompts, with it the
 * page pushes the player. Tests that set no detail reply use the station's own submission 1002.
 */
#include "mysubmissions/MySubmissionsWorld.h"

#include "view/common/ImageZoomViewController.h"
#include "view/media/VideoView.h"

#include "platform/media/ClockMedia.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace mysubmissions_test {
namespace {

class MyShotDetailTest : public MySubmissionsWorld {
 protected:
  // Kind "1" is a picture and "2" a video. The picture address is made from the path, so path "a"
  // ends in "a.png", which the viewer test relies on.
  static Json file(const char* kind, const std::string& path) {
    return {{"filetype", kind}, {"filepath", path}, {"imgurl", "http://127.0.0.1:1/" + path + ".png"}};
  }
  // Wraps `data` in the envelope of a successful reply, where code 0 means success.
  void answerDetail(Json data) { answer("api/article/get/", {{"code", 0}, {"data", std::move(data)}}); }
};

// The top section follows the state name: hidden for 审核中, shown for the other two. A media section
// needs both a count above 0 and a file of its kind.
TEST_F(MyShotDetailTest, SectionFlagsFollowStateCountsAndFiles) {
  signIn();
  struct Case {
    const char* name;
    const char* imgNum;
    const char* videoNum;
    Json files;
    bool top, video, image;
  };
  // The second case has a picture count of 2 but no picture file, and a video file but a video
  // count of 0, so both sections stay folded. The third has a picture file with a count of 0, so
  // only the video shows.
  const Case cases[] = {
      {"审核中", "1", "1", Json::array({file("1", "/a.jpg"), file("2", "/v.mp4")}), false, true, true},
      {"已采用", "2", "0", Json::array({file("2", "/v.mp4")}), true, false, false},
      {"未采用", "0", "1", Json::array({file("1", "/a.jpg"), file("2", "/v.mp4")}), true, true, false},
      // `files` that is not an array: no media rows, whatever the counts say.
      {"已采用", "1", "1", Json("x"), true, false, false},
  };
  for (const Case& c : cases) {
    answerDetail({{"article_status_name", c.name},
                  {"article_img_num", c.imgNum},
                  {"article_video_num", c.videoNum},
                  {"files", c.files},
                  {"article_title", "标题"}});
    auto detail = openDetail("1");
    ASSERT_TRUE(detail->detailTableView()) << c.name;
    EXPECT_EQ(detail->isShowTop(), c.top) << c.name << c.imgNum;
    EXPECT_EQ(detail->isShowVideo(), c.video) << c.name << c.imgNum;
    EXPECT_EQ(detail->isShowImage(), c.image) << c.name << c.imgNum;
    auto& table = *detail->detailTableView();
    // The number of sections stays at 5 whatever is shown. Hidden ones shrink to height 0, so
    // section numbers keep their meaning.
    EXPECT_EQ(detail->numberOfSectionsInTableView(table), 5);
    if (!c.top) {
      EXPECT_EQ(detail->tableViewHeightForRowAtIndexPath(table, ui::IndexPath{0, 0}), 0);
      EXPECT_EQ(detail->tableViewHeightForHeaderInSection(table, 0), 0);
    }
    const double w = ui::Screen::mainBounds().width();
    // The video row is 4:3 inside a total margin of 30: at a width of 375 it is (375 - 30) * 3 / 4
    // = 258.75 high.
    EXPECT_EQ(detail->tableViewHeightForRowAtIndexPath(table, ui::IndexPath{2, 0}), c.video ? (w - 30) * 3 / 4 : 0);
    EXPECT_EQ(detail->tableViewHeightForHeaderInSection(table, 1), 15);
    // Without a video the folded row's play button shows nowhere: it would hang over the pictures.
    sb.window->layoutIfNeeded();
    const ui::View* play = sb.driver.findPath("#myshot_play");
    // A button missing from the view tree counts as not shown, just like a hidden one.
    EXPECT_EQ(play && !play->isHidden(), c.video) << c.name << c.imgNum;
  }
}

// Body and title rows add 40 to the text height (42 + 40 = 82, 24 + 40 = 64); the verdict row adds
// 70 (36 + 70 = 106).
TEST_F(MyShotDetailTest, RowHeightsAddTheLineSpacing) {
  EXPECT_EQ(MyShotDetaViewController::bodyRowHeight(42), 82);
  EXPECT_EQ(MyShotDetaViewController::titleRowHeight(24), 64);
  EXPECT_EQ(MyShotDetaViewController::verdictRowHeight(36), 106);
}

TEST_F(MyShotDetailTest, AsksForTheAddressOfTheLastVideoFile) {
  signIn();
  // Two videos with a picture between them and a stray number at the end: the last video wins, and
  // the element that is no object must be skipped.
  answerDetail({{"article_status_name", "审核中"},
                {"article_video_num", "2"},
                {"files", Json::array({file("2", "/first.mp4"), file("1", "/p.jpg"), file("2", "/last.mp4"), 5})}});
  answer("api/video/url", {{"code", 0}, {"data", {{"playurl", "http://127.0.0.1:1/last.mp4"}}}});
  auto detail = openDetail("9");
  auto urls = requests("api/video/url");
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(param(urls[0], "filepath"), "/last.mp4");
  EXPECT_EQ(detail->videoUrl(), "http://127.0.0.1:1/last.mp4");
  EXPECT_FALSE(spinnerShown());
}

TEST_F(MyShotDetailTest, WithoutAVideoNoAddressIsAskedFor) {
  signIn();
  // Nothing points to a video here: the count is absent and the only file is a picture.
  answerDetail({{"article_status_name", "已采用"}, {"files", Json::array({file("1", "/p.jpg")})}});
  openDetail("9");
  EXPECT_TRUE(requests("api/video/url").empty());
}

TEST_F(MyShotDetailTest, PlayWithoutAnAddressPromptsAndConfirmAsksAgain) {
  signIn();
  answerDetail(
      {{"article_status_name", "已采用"}, {"article_video_num", "1"}, {"files", Json::array({file("2", "/v.mp4")})}});
  // The detail loads but the address is refused, so the page has a play button and no address to
  // play.
  answer("api/video/url", {{"code", 1}, {"message", "视频转码中"}});
  auto detail = openDetail("9");
  EXPECT_EQ(alertText(), "视频转码中");
  EXPECT_FALSE(spinnerShown());
  // The refusal's alert has to go first, so that the alert read next is the one raised by the play
  // button.
  sb.driver.alert()->dismissWithClickedButtonIndex(0, false);
  detail->playVideoButtonClick(nullptr);
  ASSERT_TRUE(sb.driver.alert());
  EXPECT_EQ(sb.driver.alert()->title(), MyShotDetaViewController::kMissingAddressTitle);
  EXPECT_EQ(alertText(), MyShotDetaViewController::kMissingAddressMessage);
  // "取消" changes nothing.
  sb.driver.alert()->dismissWithClickedButtonIndex(0, false);
  // Turning the loop gives a wrongly sent request time to reach the log before the count is
  // checked.
  settleShots();
  EXPECT_EQ(requests("api/video/url").size(), 1u);
  EXPECT_EQ(nav->topViewController(), detail.get());
  detail->playVideoButtonClick(nullptr);
  // Button 1 confirms and asks for the address again, which brings the count from 1 to 2.
  sb.driver.alert()->dismissWithClickedButtonIndex(1, false);
  settleShots();
  EXPECT_EQ(requests("api/video/url").size(), 2u);
}

TEST_F(MyShotDetailTest, PlayBeforeTheAddressArrivesPrompts) {
  signIn();
  answerDetail(
      {{"article_status_name", "已采用"}, {"article_video_num", "1"}, {"files", Json::array({file("2", "/v.mp4")})}});
  auto detail = std::make_shared<MyShotDetaViewController>();
  detail->setArticle_id("9");
  showInNavigation(detail);
  // The wait ends as soon as the table exists, so play is pressed while the address is still
  // outstanding.
  ASSERT_TRUE(sb.loop.runUntil([&] { return detail->detailTableView() != nullptr; }, 10));
  detail->playVideoButtonClick(nullptr);
  EXPECT_EQ(alertText(), MyShotDetaViewController::kMissingAddressMessage);
}

TEST_F(MyShotDetailTest, ARefusedDetailLeavesThePageEmptyAndEndsTheSpinner) {
  signIn();
  answer("api/article/get/", {{"code", 1}, {"message", "文章不存在"}});
  auto detail = openDetail("404");
  EXPECT_FALSE(detail->detailTableView());
  EXPECT_FALSE(spinnerShown());
  // A successful code with an array in place of the submission object must also leave the page
  // without a table.
  answerDetail(Json::array());
  auto second = openDetail("405");
  EXPECT_FALSE(second->detailTableView());
}

TEST_F(MyShotDetailTest, TheStationsSubmissionPlaysAsASubmissionAndStopsOnLeaving) {
  signIn();
  auto detail = openDetail("1002");
  ASSERT_TRUE(detail->videoUrl());
  EXPECT_NE(detail->videoUrl()->find("/mob/media/"), std::string::npos);
  ASSERT_TRUE(detail->isShowTop());
  detail->playVideoButtonClick(nullptr);
  // Lets the push finish before the top controller is read; going back below needs the same wait.
  sb.advance(0.5);
  sb.loop.drain();
  auto* player = dynamic_cast<MyShotDetailVideoController*>(nav->topViewController());
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->videoUrlString(), *detail->videoUrl());
  ASSERT_TRUE(player->videoView());
  EXPECT_TRUE(player->videoView()->isShot());
  // The player hides the navigation bar, so leaving it must bring the bar back for the detail
  // page.
  EXPECT_TRUE(nav->isNavigationBarHidden());
  player->backClick(nullptr);
  sb.advance(0.5);
  sb.loop.drain();
  EXPECT_EQ(nav->topViewController(), detail.get());
  EXPECT_FALSE(nav->isNavigationBarHidden());
}

// A submission's video that cannot be opened has no address to refresh: the player says it failed
// and stops its spinner rather than promising a retry that never comes.
TEST_F(MyShotDetailTest, ASubmissionsVideoThatCannotBeOpenedSaysSoWithoutSpinning) {
  signIn();
  auto detail = openDetail("1002");
  ASSERT_TRUE(detail->videoUrl());
  media::ClockMediaDescription refused;
  refused.openError = media::Error{"AVFoundationErrorDomain", -11800, "404 Not Found", "no such file"};
  // The description is keyed by address and must be registered before play opens that address.
  media::ClockMedia::describe(*detail->videoUrl(), refused);
  detail->playVideoButtonClick(nullptr);
  sb.advance(0.5);
  sb.loop.drain();
  auto* player = dynamic_cast<MyShotDetailVideoController*>(nav->topViewController());
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(player->videoView());
  auto& video = *player->videoView();
  // The failure arrives through the loop, so the test waits for a loading text before it compares
  // which one is shown.
  ASSERT_TRUE(sb.loop.runUntil([&] { return !video.loadingText().empty(); }, 10));
  EXPECT_TRUE(sb.driver.isShowing(VideoView::kLoadFailedFinalText));
  EXPECT_FALSE(sb.driver.isShowing(VideoView::kLoadFailedText));
  EXPECT_TRUE(video.loadImageView().isHidden());
  EXPECT_FALSE(video.loadImageView().layer().animationForKeyForTesting("rotationAnimation"));
  // Drops the description, which would otherwise keep refusing this address in later tests of the
  // same process.
  media::ClockMedia::forget(*detail->videoUrl());
}

TEST_F(MyShotDetailTest, APictureTapOpensTheViewerOnAllPictures) {
  signIn();
  // Four files, of which "v" is a video: the viewer must get a, b and c in that order.
  answerDetail({{"article_status_name", "已采用"},
                {"article_img_num", "3"},
                {"files", Json::array({file("1", "a"), file("2", "v"), file("1", "b"), file("1", "c")})}});
  auto detail = openDetail("9");
  // Section 3 holds the pictures; its first row opens the viewer at index 0.
  detail->tableViewDidSelectRowAtIndexPath(*detail->detailTableView(), ui::IndexPath{3, 0});
  sb.advance(0.5);
  sb.loop.drain();
  auto* viewer = dynamic_cast<ImageZoomViewController*>(nav->topViewController());
  ASSERT_NE(viewer, nullptr);
  ASSERT_EQ(viewer->images().size(), 3u);
  EXPECT_EQ(std::get<std::string>(viewer->images()[0]), "http://127.0.0.1:1/a.png");
  EXPECT_EQ(viewer->index(), 0);
}

}  // namespace
}  // namespace mysubmissions_test

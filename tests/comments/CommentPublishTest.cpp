// The publish sheet: what a post sends in each mode, where the input area stands over the
// keyboard, what the owner hears, and the failure paths.
#include "CommentsFixture.h"

#include "view/comments/CommentPublishView.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ProgressHUD.h"
#include "support/AlertTaps.h"

namespace comments_test {
namespace {

// Keeps each success report as a pair of thread id and content, so tests can check both how often
// the sheet reported and what it passed.
class PublishListener : public CommentPublishViewDelegate {
 public:
  void onDidPublishSuccess(const std::string& commentid, const std::string& content) override {
    calls.push_back({commentid, content});
  }
  std::vector<std::pair<std::string, std::string>> calls;
};

// Compares whole dictionaries, so an extra key fails a case just as a missing one does. The sheet
// is neither loaded from its nib nor shown: the parameters depend on the setters, the text and the
// session.
TEST(CommentPublishParameters, ByModeSideAndReply) {
  request_test::setUpRequestState();
  struct Case {
    const char* label;
    bool live;
    int32_t direction;
    std::string pid, text;
    Json sent;
  };
  // Direction is sent for 1 and 2 and left out for 0 and 3. The key must match "directOion" letter
  // for letter.
  const std::vector<Case> cases = {
      {"thread, no side", false, 0, "", "好看", {{"commentid", "content_1-2-1"}, {"content", "好看"}}},
      {"thread, side A",
       false,
       1,
       "",
       "好看",
       {{"commentid", "content_1-2-1"}, {"content", "好看"}, {"directOion", 1}}},
      {"thread, side B",
       false,
       2,
       "",
       "好看",
       {{"commentid", "content_1-2-1"}, {"content", "好看"}, {"directOion", 2}}},
      {"thread, side 3 is none", false, 3, "", "好看", {{"commentid", "content_1-2-1"}, {"content", "好看"}}},
      {"thread ignores a reply id", false, 0, "77", "好看", {{"commentid", "content_1-2-1"}, {"content", "好看"}}},
      {"live, no reply", true, 0, "", "加油", {{"id", "55"}, {"pid", ""}, {"comment", "加油"}}},
      {"live, reply", true, 0, "77", "加油", {{"id", "55"}, {"pid", "77"}, {"comment", "加油"}}},
      {"empty text sends nothing", false, 1, "", "", Json::object()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CommentPublishView sheet;
    // The setters run alike in both modes. The live cases therefore also show that the thread id
    // is dropped, and the thread cases that "55" and the reply id are.
    sheet.setIsLiveImage(c.live);
    sheet.setDirection(c.direction);
    sheet.setCommentid("content_1-2-1");
    sheet.setId("55");
    sheet.setPid(c.pid);
    EXPECT_EQ(sheet.publishParameters(c.text), c.sent);
  }
  // Signed in, a live comment carries the session.
  request_test::signIn("tok-1");
  CommentPublishView sheet;
  sheet.setIsLiveImage(true);
  // A missing key would read as an empty string here and fail the comparison. The signed-out live
  // cases above expect no auth key at all.
  EXPECT_EQ(sheet.publishParameters("x").value("auth", ""), "tok-1");
  // The user service is shared by the whole process, so a session left here would add auth to live
  // comments in later tests.
  UserService::sharedInstance().removeUserInfo();
}

TEST(CommentPublishGeometry, InputAreaStandsOnTheKeyboard) {
  // The top is the screen height less the keyboard and the 130-point input area: 568 - 216 - 130 =
  // 222, and 667 - 258 - 130 = 279.
  EXPECT_DOUBLE_EQ(CommentPublishView::commentViewTop(568, 216), 222);
  EXPECT_DOUBLE_EQ(CommentPublishView::commentViewTop(667, 258), 279);
}

class CommentPublishTest : public CommentsWorld {
 protected:
  // Opens a sheet on the sample picture set's thread in its default mode, with no side chosen. The
  // loop is drained so that work queued by showing it has run before a test looks at the frames or
  // the keyboard.
  std::shared_ptr<CommentPublishView> openSheet() {
    auto sheet = CommentPublishView::loadFromNib();
    EXPECT_TRUE(sheet);
    sheet->setDelegate(listener);
    sheet->setCommentid(kSetThread);
    sheet->show(false);
    sb.loop.drain();
    return sheet;
  }
  // Owned by the fixture, so it outlives the sheet and can be read after the sheet has closed.
  std::shared_ptr<PublishListener> listener = std::make_shared<PublishListener>();
};

TEST_F(CommentPublishTest, ShownAboveTheKeyboardAndPostsOnce) {
  // Set before the sheet opens, because the frame check below measures from a screen 568 points
  // high.
  device::Device::current().setScreenForTesting({320, 568, 2});
  auto sheet = openSheet();
  ASSERT_TRUE(ui::Keyboard::shared().isVisible());
  EXPECT_DOUBLE_EQ(sheet->commentView->frame().y(), 568 - sheet->keyHeight() - 130);
  EXPECT_DOUBLE_EQ(sheet->keyHeight(), ui::Keyboard::shared().frame().height());

  // An empty text sends nothing.
  sheet->publish(nullptr);
  // Gives a wrongly sent request time to arrive; without the wait an empty list would prove
  // nothing.
  settle();
  EXPECT_TRUE(requests(kPostAction).empty());

  // Typing names no field, so the next check also shows that the sheet's text view has the
  // keyboard's focus.
  ASSERT_TRUE(sb.driver.type("好看"));
  EXPECT_EQ(sheet->commentTextView->text(), "好看");
  ASSERT_TRUE(sb.driver.tap("发送"));
  settle();
  auto posts = requests(kPostAction);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].params["commentid"], kSetThread);
  EXPECT_EQ(posts[0].params["content"], "好看");
  EXPECT_FALSE(posts[0].params.contains("directOion"));
  ASSERT_EQ(listener->calls.size(), 1u);
  // The listener gets the thread id with an empty content, not the text that was posted.
  EXPECT_EQ(listener->calls[0], std::make_pair(std::string(kSetThread), std::string()));
  EXPECT_FALSE(sheet->superview()) << "the sheet closes after a successful post";
  EXPECT_TRUE(sheet->commentTextView->text().empty());
}

// After a refusal the text and the sheet stay for another try, the progress sign is gone and the
// owner hears nothing. Code 7 shows the station's message to the user; 20004 and 10003 must not
// show it.
TEST_F(CommentPublishTest, RefusalsKeepTheSheetAndItsText) {
  struct Case {
    int64_t code;
    bool message;
  };
  for (Case c : {Case{7, true}, Case{20004, false}, Case{10003, false}}) {
    SCOPED_TRACE(c.code);
    // An alert left by the previous case would otherwise be found as the front one.
    testing_support::closeAlerts();
    // The case is captured by value because the station keeps the handler and calls it later, from
    // the request.
    station.addAction("mob", kPostAction, [c](const station::Request&) {
      station::Reply r = station::Reply::failure(c.code, "envelope");
      // The text for the user sits in data.message. It differs from "envelope", so the alert check
      // can tell which of the two was shown.
      r.body["data"] = {{"message", "评论已关闭"}};
      return r;
    });
    auto sheet = openSheet();
    sheet->commentTextView->setText("再试一次");
    sheet->publish(nullptr);
    settle();
    EXPECT_EQ(sheet->commentTextView->text(), "再试一次");
    EXPECT_TRUE(sheet->superview());
    EXPECT_FALSE(ui::ProgressHUD::shared().isVisible());
    auto alert = ui::AlertView::frontAlert();
    if (c.message) {
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->message(), "评论已关闭");
    } else {
      // Another alert is allowed for these codes, as long as it does not carry this message.
      EXPECT_FALSE(alert && alert->message() == "评论已关闭");
    }
    EXPECT_TRUE(listener->calls.empty());
    sheet->hide(false);
  }
}

// A reply id belongs to one showing: a later plain comment on a live report carries none.
TEST_F(CommentPublishTest, ReplyIdIsForgottenWhenTheSheetCloses) {
  auto sheet = openSheet();
  sheet->setIsLiveImage(true);
  sheet->setId("55");
  sheet->setPid("77");
  // The parameters are built from the sheet's fields at the moment of the call, so setters used
  // after showing still count.
  EXPECT_EQ(sheet->publishParameters("a")["pid"], "77");
  sheet->hideSelf(nullptr);
  EXPECT_FALSE(sheet->superview());
  EXPECT_EQ(sheet->publishParameters("a")["pid"], "");
  EXPECT_EQ(sheet->publishParameters("a")["id"], "55") << "the report stays the target";
}

}  // namespace
}  // namespace comments_test

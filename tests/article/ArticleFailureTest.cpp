// The article page when its reply brings no article: the reason (never the envelope's "成功")
// with "点击屏幕重新加载" in place of the page, no spinner left turning, and a tap that loads it.
#include "ArticleFixture.h"

#include "support/SpoiledReplies.h"

#include "view/common/BaseViewController.h"

#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"

#include <mutex>
#include <optional>

namespace article_test {
namespace {

class ArticleFailureTest : public ArticleWorld {};

TEST_F(ArticleFailureTest, ARefusalOrAReplyWithoutAnArticleSaysWhyAndATapLoadsIt) {
  std::mutex mutex;
  std::optional<station::Reply> spoiled;
  std::vector<testing_support::SpoiledReply> cases = testing_support::spoiledReplies();
  cases.push_back({"success without an item", station::Reply::ok(nullptr), ResponseModel::kUnreadableText});
  cases.push_back({"a refusal", station::Reply::failure(4, "文章不存在"), "文章不存在"});
  cases.push_back({"a refusal whose reason sits in data",
                   [] {
                     station::Reply r = station::Reply::failure(4, "成功");
                     r.body["data"] = {{"message", "文章已下线"}};
                     return r;
                   }(),
                   "文章已下线"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    station().addAction("mob", kShowAction, [&mutex, &spoiled](const station::Request&) {
      std::lock_guard lock(mutex);
      return *spoiled;
    });
    {
      std::lock_guard lock(mutex);
      spoiled = c.reply;
    }
    auto page = openArticle(kCatid, kFullId);
    EXPECT_EQ(sb.driver.alert(), nullptr);
    auto* label = dynamic_cast<ui::Label*>(sb.driver.find(BaseViewController::kReloadText));
    ASSERT_TRUE(label) << sb.driver.dump();
    EXPECT_EQ(page->loadFailureText(), c.reads);
    EXPECT_TRUE(sb.driver.isShowing(c.reads));
    ASSERT_TRUE(page->loadingBGView());
    auto* spinner = page->loadingBGView()->viewWithTag(BaseViewController::kLoadingSpinnerTag);
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_FALSE(ui::ProgressHUD::shared().isVisible());

    // The station serves the article again; a tap where the message is drawn loads it.
    {
      std::lock_guard lock(mutex);
      spoiled =
          station::Reply::ok({{"id", kFullId}, {"catid", kCatid}, {"title", "恢复的文章"}, {"content", "<p>正文</p>"}});
    }
    const size_t asked = requests(kShowAction).size();
    {
      // Where the message is drawn: the whole failure area takes the tap.
      const ui::Rect drawnAt = label->convertRectToView(label->bounds(), nullptr);
      ASSERT_TRUE(sb.driver.tapAt({drawnAt.midX(), drawnAt.midY()}));
    }
    settle();
    EXPECT_EQ(requests(kShowAction).size(), asked + 1);
    EXPECT_TRUE(page->contentEntity()) << sb.driver.dump();
    EXPECT_EQ(sb.driver.find(BaseViewController::kReloadText), nullptr);
    nav->popViewController(false);
    sb.loop.drain();
  }
}

}  // namespace
}  // namespace article_test

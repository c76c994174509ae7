// The one way back on the article page: whichever back a person uses (the shell's `back`, the
// window's keys), the comment sheet over the page goes first and the page stays; the next back takes
// the page. A sheet left behind by a page that went another way sends nothing for it.
#include "article/ArticleFixture.h"

#include "platform/shell/Shell.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "view/comments/CommentPublishView.h"

#include <functional>
#include <sstream>

namespace article_test {
namespace {

constexpr const char* kPostAction = "mob.php?m=mobile&c=norvicomment&a=post&_version=v2";

class BackRoadTest : public ArticleWorld {
 protected:
  std::ostringstream out;
  shell::Shell shell{out};
  BackRoadTest() { shell.setPrintAfterEachCommandForTesting(false); }
};

TEST_F(BackRoadTest, EveryBackClosesTheCommentSheetBeforeThePageGoes) {
  struct Road {
    const char* name;
    std::function<void()> press;
  };
  const std::vector<Road> roads = {
      {"the shell's back", [this] { shell.execute("back"); }},
      // Escape, Alt+Left and the mouse's back button in the window.
      {"the window's back keys", [] { ui::goBack(); }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    nav.reset();
    auto page = openArticle(kCatid, kFullId);
    auto sheet = page->commentPublishView();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sb.driver.tap(page->commentEntryBtn.get()));
    ASSERT_TRUE(sheet->superview());

    road.press();
    sb.advance(1);
    EXPECT_FALSE(sheet->superview());
    EXPECT_EQ(nav->topViewController(), page.get());

    // An alert over the page goes by its cancel button, and the page stays.
    auto alert = ui::AlertView::make("温馨提示", "确定要离开吗", nullptr, std::string("取消"), {"确定"});
    alert->show();
    road.press();
    sb.advance(1);
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(nav->topViewController(), page.get());

    // With nothing over it, the page goes.
    road.press();
    sb.advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
  }
  EXPECT_EQ(out.str().find("back: "), std::string::npos) << out.str();
}

TEST_F(BackRoadTest, ASheetLeftBehindByItsPageSendsNothing) {
  auto page = openArticle(kCatid, kFullId);
  auto sheet = page->commentPublishView();
  ASSERT_TRUE(sb.driver.tap(page->commentEntryBtn.get()));
  ASSERT_TRUE(sb.driver.type("好看"));
  // The page goes another way than back (a push opened another screen, a sign-out took it).
  nav->popToRootViewController(false);
  sb.advance(1);
  ASSERT_TRUE(sheet->superview());
  ASSERT_TRUE(sb.driver.tap("发送"));
  settle();
  EXPECT_TRUE(requests(kPostAction).empty());
  EXPECT_FALSE(sheet->superview());
}

}  // namespace
}  // namespace article_test

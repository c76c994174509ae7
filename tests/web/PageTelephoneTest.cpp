// Telephone links of a page, tapped where the engine drew them: a number written with an escaped
// "+" is asked about as the number it is, and a dialer that fails is said as failing, not as
// missing; a link whose text is no number a dialer takes (an option, a command, words) asks
// nothing, is refused in so many words, and the page stays.
#include "EngineSupport.h"

#include "lib/DataCenter/LinkPolicy.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "support/AlertTaps.h"

using namespace web_test;

namespace {

using PageTelephoneTest = EngineStartedWorld;

TEST_F(PageTelephoneTest, OnlyANumberIsAskedAboutAndAFailingDialerIsSaidAsFailing) {
  std::vector<std::string> dialled;
  ui::Application::sharedApplication().setDialer(
      [&](const std::string& address, std::function<void(ui::OpenResult)> done) {
        dialled.push_back(address);
        loop.post([done] { done(ui::OpenResult::Failed); });
      });
  auto web = open(page("activity.html"));
  ASSERT_TRUE(web);
  ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading() && web->webView->engineFrame(); }));
  ASSERT_EQ(js(*web->webView, R"js(document.body.insertAdjacentHTML('afterbegin',
                 '<div style="font-size:28px;line-height:60px">' +
                 '<a id="plus" href="tel:%2B8613800000000">客服</a><br>' +
                 '<a id="ext" href="tel:(0571)%208765.4321;ext=12">总机</a><br>' +
                 '<a id="sub" href="tel:87654321;isub=12">分机</a><br>' +
                 '<a id="option" href="tel:--help">帮助</a><br>' +
                 '<a id="command" href="tel:$(touch%20x)">命令</a><br>' +
                 '<a id="words" href="tel:110%E8%AF%B7%E6%8B%A8%E6%89%93">报警</a></div>');
               window.scrollTo(0, 0); 'ok')js"),
            "ok");
  const std::string shown = web->webView->request().url;
  struct Case {
    const char* id;
    const char* number;  // none: refused
  };
  // An extension is dialled after a pause; a part of the number no dialer takes refuses the link,
  // never a shorter number asked about.
  for (const Case& c : {Case{"plus", "+8613800000000"}, Case{"ext", "057187654321,12"}, Case{"sub", nullptr},
                        Case{"option", nullptr}, Case{"command", nullptr}, Case{"words", nullptr}}) {
    SCOPED_TRACE(c.id);
    testing_support::closeAlerts();
    auto at = drawnAt(*web->webView, std::string("#") + c.id);
    ASSERT_TRUE(at);
    ASSERT_TRUE(driver.tapAt(*at));
    ASSERT_TRUE(waitFor([&] { return driver.alert() != nullptr; }));
    if (c.number) {
      EXPECT_EQ(driver.alert()->title(), std::string("是否拨打") + c.number + "？");
      ASSERT_TRUE(driver.tapAlertButton("确定"));
      ASSERT_TRUE(waitFor([&] { return driver.alert() != nullptr; }));
      EXPECT_EQ(driver.alert()->message(), std::string("本机拨打电话的程序未能拨号，请用电话拨打") + c.number);
    } else {
      EXPECT_EQ(driver.alert()->message(), LinkPolicy::kRefusedText);
    }
    EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(js(*web->webView, "location.href"), shown);
    EXPECT_EQ(web->navigationController()->topViewController(), web.get());
  }
  EXPECT_EQ(dialled, (std::vector<std::string>{"tel://+8613800000000", "tel://057187654321,12"}));
  ui::Application::sharedApplication().setDialer({});
}

}  // namespace

// Links from outside open only web pages: the one table of schemes, and what a push, a banner's
// link and a menu entry make of a local file, a script or a data address.
#include "JumpFixture.h"

#include "lib/DataCenter/LinkPolicy.h"
#include "lib/DataCenter/PushHandleService.h"
#include "platform/ui/Application.h"
#include "program/JumpService.h"
#include "support/AlertTaps.h"

#include <vector>

using jump_test::JumpFixture;

TEST(LinkPolicy, OnlyWebAddressesOpenPagesTelephonesDialAndTheRestIsRefused) {
  using Kind = LinkPolicy::Kind;
  struct Case {
    const char* address;
    Kind kind;
  };
  for (auto c : std::initializer_list<Case>{
           {"http://h.cn/a", Kind::Web},
           {"https://h.cn/a?b=1", Kind::Web},
           {"HTTPS://H.CN", Kind::Web},
           {"  http://h.cn/a\n", Kind::Web},
           {"tel:96110", Kind::Phone},
           {"TEL://961 10", Kind::Phone},
           {"about:blank", Kind::Blank},
           {"About:Blank", Kind::Blank},
           {"file:///etc/passwd", Kind::Refused},
           {"FILE:///etc/passwd", Kind::Refused},
           {" file:///etc/passwd", Kind::Refused},
           {"fi\nle:///etc/passwd", Kind::Refused},
           {"javascript:alert('x')", Kind::Refused},
           {"java\tscript:alert(1)", Kind::Refused},
           {"data:text/html,<h1>x</h1>", Kind::Refused},
           {"about:config", Kind::Refused},
           {"about:blank#x", Kind::Refused},
           {"blob:http://h.cn/1", Kind::Refused},
           {"ftp://h.cn/a", Kind::Refused},
           {"mailto:a@h.cn", Kind::Refused},
           {"tvx:open", Kind::Refused},
           {"h.cn/a", Kind::Refused},
           {"/etc/passwd", Kind::Refused},
           {"", Kind::Refused},
           {"http", Kind::Refused},
           {"ht tp://h.cn", Kind::Refused},
       })
    EXPECT_EQ(LinkPolicy::kindOf(c.address), c.kind) << c.address;
  // The number a dialer is handed: digits and a leading "+", the separators numbers are written with
  // dropped, escapes decoded; any other text names none.
  for (auto [address, number] : std::initializer_list<std::pair<const char*, const char*>>{
           {"tel:96110", "96110"},
           {"tel://961 10", "96110"},
           {"TEL:110", "110"},
           {"tel:+86-10-1234;phone-context=x", "+86101234"},
           {"tel:%2B8613800000000", "+8613800000000"},
           {"tel:+86 (571) 8888.1234", "+8657188881234"},
           {"tel:%20+86%20571", "+86571"},
           {"tel:96110?body=x#y", "96110"},
           {"tel:12345678901234567890", "12345678901234567890"},
           {"tel:123456789012345678901", ""},
           {"tel:12", ""},
           {"tel:+", ""},
           {"tel:", ""},
           {"tel:--help", ""},
           {"tel:-110", "110"},
           {"tel:$(touch x)", ""},
           {"tel:110;$(touch x)", "110"},
           {"tel:110%3B$(touch%20x)", ""},
           {"tel:110%E8%AF%B7%E6%8B%A8%E6%89%93", ""},
           {"tel:110%", ""},
           {"tel:110%0A", ""},
           {"tel:1+10", ""},
           {"tel:++8610", ""},
           {"tel:96110,2", ""},
           // An extension after a pause, as a dialer writes it; a part no dialer takes refuses the link.
           {"tel:(0571) 8765.4321;ext=12", "057187654321,12"},
           {"tel:+86-571-87654321;phone-context=x;EXT=1-2", "+8657187654321,12"},
           {"tel:87654321;ext=%31%32", "87654321,12"},
           {"tel:87654321;ext=", ""},
           {"tel:87654321;ext=12a", ""},
           {"tel:87654321;ext=12;ext=3", ""},
           {"tel:87654321;ext=12345678901", ""},
           {"tel:87654321;isub=1234", ""},
           {"tel:87654321;postd=pp22", ""},
           {"tel:１１０", ""},
           {"tel:96110abc", ""},
           {"http://h.cn", ""},
       })
    EXPECT_EQ(LinkPolicy::phoneNumberOf(address), number) << address;
}

// A push, a banner's (a content item's) link, an outside link and a menu entry: a local file, a
// script or a data address opens nothing and is refused in so many words; a telephone dials; a web
// address still opens its page.
TEST_F(JumpFixture, LinksToLocalFilesScriptsAndDataOpenNothingOnAnyRoad) {
  auto& app = ui::Application::sharedApplication();
  const std::vector<std::string> refused = {"file:///etc/passwd", "javascript:alert('x')", "data:text/html,<h1>x</h1>",
                                            "about:config",       "0;file:///etc/passwd",  "1;javascript:alert(1)",
                                            "tel:--help",         "tel:$(touch x)",        "tel:110%E8%AF%B7%E6%8B%A8"};
  struct Road {
    const char* label;
    std::function<void(const std::string&)> open;
  };
  const std::vector<Road> roads = {
      {"push url",
       [](const std::string& v) {
         PushHandleService::sharedInstance().handRemoteNotification({{"type", "url"}, {"value", v}});
       }},
      {"push outurl",
       [](const std::string& v) {
         PushHandleService::sharedInstance().handRemoteNotification({{"type", "outurl"}, {"value", v}});
       }},
      {"push phonegap",
       [](const std::string& v) {
         PushHandleService::sharedInstance().handRemoteNotification({{"type", "phonegap"}, {"value", "x;;" + v}});
       }},
      {"banner url",
       [this](const std::string& v) {
         JumpService::sharedInstance().direct(
             item({{"contenttype", 1}, {"switch_type", "url"}, {"switch_value_iphone", v}}), nav.get());
       }},
      {"menu entry",
       [this](const std::string& v) {
         JumpService::sharedInstance().jumpSubMenu(menu({{"type", "menu4"}, {"type_value", v}}), nav.get());
       }},
  };
  for (const auto& road : roads) {
    for (const auto& address : refused) {
      SCOPED_TRACE(std::string(road.label) + " " + address);
      testing_support::closeAlerts();
      road.open(address);
      sandbox.loop.drain();
      EXPECT_EQ(nav->presentedViewController(), nullptr);
      EXPECT_EQ(nav->viewControllers().size(), 1u);
      EXPECT_TRUE(app.openedURLs().empty());
      ASSERT_NE(sandbox.driver.alert(), nullptr);
      EXPECT_EQ(sandbox.driver.alert()->message(), LinkPolicy::kRefusedText);
    }
  }
  // A telephone asks first, as the hotline does, then goes to the phone, with nothing opened.
  testing_support::closeAlerts();
  PushHandleService::sharedInstance().handRemoteNotification({{"type", "url"}, {"value", "tel:96110"}});
  sandbox.loop.drain();
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  ASSERT_NE(sandbox.driver.alert(), nullptr);
  EXPECT_EQ(sandbox.driver.alert()->title(), "是否拨打96110？");
  EXPECT_EQ(sandbox.driver.alert()->buttonTitles(), (std::vector<std::string>{"取消", "确定"}));
  EXPECT_TRUE(app.openedURLs().empty());
  ASSERT_TRUE(sandbox.driver.tapAlertButton("取消"));
  EXPECT_TRUE(app.openedURLs().empty());
  PushHandleService::sharedInstance().handRemoteNotification({{"type", "url"}, {"value", "tel:96110"}});
  sandbox.loop.drain();
  ASSERT_TRUE(sandbox.driver.tapAlertButton("确定"));
  EXPECT_EQ(sandbox.driver.alert(), nullptr);
  EXPECT_EQ(app.openedURLs(), std::vector<std::string>{"tel://96110"});
  // A "+" written as an escape is the number's own.
  PushHandleService::sharedInstance().handRemoteNotification({{"type", "url"}, {"value", "tel:%2B8613800000000"}});
  sandbox.loop.drain();
  ASSERT_NE(sandbox.driver.alert(), nullptr);
  EXPECT_EQ(sandbox.driver.alert()->title(), "是否拨打+8613800000000？");
  ASSERT_TRUE(sandbox.driver.tapAlertButton("确定"));
  EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"tel://96110", "tel://+8613800000000"}));
  // A web address still opens its page.
  PushHandleService::sharedInstance().handRemoteNotification({{"type", "url"}, {"value", "http://h.cn/news"}});
  sandbox.loop.drain();
  auto* presented = dynamic_cast<PzNavigationController*>(nav->presentedViewController());
  ASSERT_NE(presented, nullptr);
  EXPECT_EQ(JumpFixture::inputsOf(presented->topViewController()), (Json{{"url", "http://h.cn/news"}}));
  if (auto alert = sandbox.driver.alert()) {
    EXPECT_NE(alert->message(), LinkPolicy::kRefusedText);
  }
}

// A push naming the station's host in front of another one: the engine would connect to the host
// after the "@" with the station's token in hand. Such an address is refused before any signing
// and said so; the station's own pages, however they are written, are signed as the engine reads
// them; another host's page opens without the token.
TEST_F(JumpFixture, APushNeverHandsTheTokenToAHostBehindTheStationsName) {
  signIn();
  struct Case {
    const char* value;
    const char* opened;  // the web screen's address before the session parameters; none: refused
    bool signedForStation;
  };
  for (auto c : std::initializer_list<Case>{
           {"http://m.station.cn:8080\\@evil.cn:9/x", nullptr, false},
           {"http://m.station.cn:8080%5C@evil.cn:9/x", nullptr, false},
           {"http://m.station.cn@evil.cn/x", nullptr, false},
           {"http://m.station.cn/a b", nullptr, false},
           {"http://m.station.cn/a\\b", nullptr, false},
           {"http://m.station.cn%40evil.cn/", nullptr, false},
           {"http://m.station.cn/x", "http://m.station.cn/x?", true},
           {"HTTP://M.Station.CN:80/a/../x?id=1#top", "http://m.station.cn/x?id=1&", true},
           {"http:m.station.cn/x", "http://m.station.cn/x?", true},
           {"http://evil.cn/x?to=m.station.cn", "http://evil.cn/x?to=m.station.cn", false},
       }) {
    SCOPED_TRACE(c.value);
    testing_support::closeAlerts();
    if (auto* shown = nav->presentedViewController()) shown->dismissViewController(false);
    sandbox.loop.drain();
    PushHandleService::sharedInstance().handRemoteNotification({{"type", "url"}, {"value", c.value}});
    sandbox.loop.drain();
    auto* presented = dynamic_cast<PzNavigationController*>(nav->presentedViewController());
    if (!c.opened) {
      EXPECT_EQ(presented, nullptr);
      ASSERT_NE(sandbox.driver.alert(), nullptr);
      EXPECT_EQ(sandbox.driver.alert()->message(), LinkPolicy::kRefusedText);
      continue;
    }
    ASSERT_NE(presented, nullptr);
    auto* web = dynamic_cast<WebController*>(presented->topViewController());
    ASSERT_NE(web, nullptr);
    const std::string url = web->url();
    EXPECT_EQ(url.rfind(c.opened, 0), 0u) << url;
    EXPECT_EQ(url.find("auth=tok") != std::string::npos, c.signedForStation) << url;
    if (c.signedForStation) {
      EXPECT_NE(url.find("&userid=10086&"), std::string::npos) << url;
    }
    if (std::string(c.value).find("#top") != std::string::npos) {
      EXPECT_EQ(url.substr(url.size() - 4), "#top");
    }
  }
}

// Content items and sub-menu entries through the dispatcher: which screen opens, with which inputs,
// where it is placed, and what is reported.
#include "JumpFixture.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "program/JumpService.h"
#include "support/AlertTaps.h"
#include "view/common/WebController.h"

#include <vector>

using jump_test::JumpFixture;

namespace {

JumpService& dispatcher() { return JumpService::sharedInstance(); }

// An item with every flag the dispatcher may copy; the case adds its type and value.
Json baseItem() {
  // contentid "99" and id "5" differ on purpose, so a case that clears contentid can show that id
  // takes its place. Likewise isTopic is the text "1" here while the screens are expected to
  // receive the boolean true.
  return Json{
      {"catid", "7"},   {"contentid", "99"}, {"id", "5"},          {"title", "标题"},    {"full_path", "news_home"},
      {"nowtime", 120}, {"isTop", true},     {"isFromPush", true}, {"isRelation", true}, {"isGuess", false},
      {"isTopic", "1"}};
}

// The base is taken by value, so the caller's object stays as it was. A key present in both takes
// the value from extra and the other keys stay: merging {"contentid": "5"} into defaultVideo
// changes that one input and keeps the other six.
Json merged(Json base, const Json& extra) {
  base.update(extra);
  return base;
}

// Builds the reduced item that a screen is expected to receive as its contentModel. A key the item
// lacks becomes an empty text rather than an error, but a value of another type, such as a number,
// would throw.
Json described(const Json& item) {
  return Json{{"catid", item.value("catid", "")},
              {"contentid", item.value("contentid", "")},
              {"id", item.value("id", "")},
              {"title", item.value("title", "")}};
}

}  // namespace

TEST_F(JumpFixture, ContentItemsOpenTheirScreenWithTheirInputs) {
  // The inputs are compared as a whole, so a key the dispatcher adds fails a case just as a
  // missing or wrong one does.
  struct Case {
    std::string label;
    Json fields;  // merged over baseItem()
    std::string screen;
    Json inputs;
  };
  const Json base = baseItem();
  const Json model = described(base);
  // What the video screen gets when the switch type names no known target: the item's own ids and
  // flags. The "vod" cases differ, as they expect isFromPush and isRelation to be false although
  // the item has both set to true.
  const Json defaultVideo = {{"catid", "7"},       {"contentid", "99"}, {"isTop", true},     {"nowTime", 120},
                             {"isFromPush", true}, {"isGuess", false},  {"isRelation", true}};
  std::vector<Case> cases = {
      {"vod",
       {{"contenttype", 1}, {"switch_type", "vod"}, {"switch_value_iphone", "3;;44"}},
       "MediaContentVideoController",
       {{"catid", "3"},
        {"contentid", "44"},
        {"isTop", true},
        {"nowTime", 120},
        {"isFromPush", false},
        {"isGuess", false},
        {"isRelation", false}}},
      {"vod, three parts",
       {{"contenttype", 1}, {"switch_type", "vod"}, {"switch_value_iphone", "3;;44;;5"}},
       "MediaContentVideoController",
       {{"catid", "3"},
        {"contentid", "44"},
        {"isTop", true},
        {"nowTime", 120},
        {"isFromPush", false},
        {"isGuess", false},
        {"isRelation", false}}},
      {"storedesc",
       {{"contenttype", 1}, {"switch_type", "storedesc"}, {"switch_value_iphone", "501"}},
       "StoreDetailController",
       {{"faId", "501"}}},
      {"live",
       {{"contenttype", 1}, {"switch_type", "live"}, {"switch_value_iphone", "8;;9"}},
       "MediaTVVideoController",
       {{"catid", "8"}, {"contentid", "9"}, {"isLiveJump", true}}},
      {"cat_big",
       {{"contenttype", 1}, {"switch_type", "cat_big"}, {"switch_value_iphone", "12;;x"}},
       "SpecialCollectController",
       {{"catId", "12"}}},
      {"cat_small without a value",
       {{"contenttype", 1}, {"switch_type", "cat_small"}},
       "SpecialMiniController",
       {{"catId", ""}}},
      {"cat_list",
       {{"contenttype", 1}, {"switch_type", "cat_list"}, {"switch_value_iphone", "31;;x"}},
       "SpecialCaterotyListController",
       {{"catId", "31"}, {"titStr", "标题"}}},
      {"microlive",
       {{"contenttype", 1}, {"switch_type", "microlive"}, {"switch_value_iphone", "77"}},
       "GraphicLiveController",
       {{"catid", "77"},
        {"isTopic", true},
        {"isFromPush", true},
        {"isTop", true},
        {"isRelation", true},
        {"isGuess", false},
        {"contentModel", model}}},
      {"phonegap",
       {{"contenttype", 1}, {"switch_type", "phonegap"}, {"switch_value_iphone", "x;;http://h.cn/p\"q"}},
       "WebController",
       {{"url", "http://h.cn/p%22q"}, {"titStr", "标题"}}},
      {"images",
       {{"contenttype", 1}, {"switch_type", "images"}, {"switch_value_iphone", "1;;2"}},
       "PhotoViewController",
       {{"catid", "1"}, {"contentid", "2"}}},
      {"new",
       {{"contenttype", 1}, {"switch_type", "new"}, {"switch_value_iphone", "1;;2"}},
       "NewsContentController",
       {{"catid", "1"},
        {"contentid", "2"},
        {"isTopic", true},
        {"isFromPush", true},
        {"isTop", true},
        {"contentModel", model}}},
      {"audio",
       {{"contenttype", 1}, {"switch_type", "audio"}, {"switch_value_iphone", "1;;2"}},
       "MediaContentAudioController",
       {{"catid", "1"}, {"contentid", "2"}, {"isTop", true}}},
      {"url, one address",
       {{"contenttype", 1}, {"switch_type", "url"}, {"switch_value_iphone", "http://h.cn/新闻?x=1&y=2"}},
       "WebController",
       {{"url", "http://h.cn/%E6%96%B0%E9%97%BB?x=1&y=2"}, {"titStr", "标题"}, {"contentModel", model}}},
      {"url, open to all",
       {{"contenttype", 1}, {"switch_type", "url"}, {"switch_value_iphone", "0;;http://a.cn;;http://b.cn/x"}},
       "WebController",
       {{"url", "http://b.cn/x"}, {"titStr", "标题"}, {"contentModel", model}}},
      // A first part other than a flag leaves the whole value the address (one that is no web
      // address opens nothing: see LinkSchemeTest).
      {"url, other flag",
       {{"contenttype", 1}, {"switch_type", "url"}, {"switch_value_iphone", "http://a.cn/?q=2;;x"}},
       "WebController",
       {{"url", "http://a.cn/?q=2;;x"}, {"titStr", "标题"}, {"contentModel", model}}},
      {"unknown switch type",
       {{"contenttype", 1}, {"switch_type", "VOD"}, {"switch_value_iphone", "3;;44"}},
       "MediaContentVideoController",
       defaultVideo},
      {"no switch type", {{"contenttype", 1}}, "MediaContentVideoController", defaultVideo},
      {"no switch type, no content id",
       {{"contenttype", 1}, {"contentid", ""}},
       "MediaContentVideoController",
       merged(defaultVideo, {{"contentid", "5"}})},
      {"article",
       {{"contenttype", 2}, {"switch_type", "vod"}, {"switch_value_iphone", "1;;2"}},
       "NewsContentController",
       {{"catid", "7"},
        {"contentid", "99"},
        {"isTopic", true},
        {"isFromPush", true},
        {"isTop", true},
        {"isRelation", true},
        {"contentModel", model}}},
      {"picture set, no content id",
       {{"contenttype", 3}, {"contentid", ""}},
       "PhotoViewController",
       {{"catid", "7"}, {"contentid", "5"}, {"isFromPush", true}, {"isRelation", true}}},
      {"audio item",
       {{"contenttype", 4}},
       "MediaContentAudioController",
       {{"catid", "7"}, {"contentid", "99"}, {"isTop", true}, {"isRelation", true}, {"contentModel", model}}},
  };
  // Taken by non-const reference because the expected contentModel is rewritten inside the loop.
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Back to the root alone, so that the count of two below means exactly one screen was opened
    // by this case.
    nav->setViewControllers({rootScreen});
    Json fields = merged(base, c.fields);
    // The model in the table only marks that the screen receives one. The expected value is worked
    // out again from the merged fields, so a case that overrides an id or the title needs no model
    // of its own.
    if (c.inputs.contains("contentModel")) c.inputs["contentModel"] = described(fields);
    // The mirror is shared and keeps the events of earlier cases, so the count before the call
    // marks where this case's events begin.
    const auto seen = static_cast<std::ptrdiff_t>(services::AnalyticsMirror::shared().events().size());

    dispatcher().direct(item(fields), nav.get());

    // Checked without advancing the clock: the screen has to be on the stack when direct()
    // returns. A failure here ends the whole test, so the cases after it do not run.
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(topName(), c.screen);
    ASSERT_FALSE(topName().empty());
    EXPECT_EQ(topInputs(), c.inputs);
    EXPECT_EQ(sandbox.driver.alert(), nullptr);
    // The tap is reported before the screen opens, under the item's path.
    auto events = services::AnalyticsMirror::shared().events();
    // Works on a copy, so the mirror keeps its events. What remains was reported during this call,
    // and the size check that follows must come before events[0] is read.
    events.erase(events.begin(), events.begin() + seen);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].eventId, "nav_click");
    EXPECT_EQ(events[0].properties["pagename"], "news_home");
    EXPECT_EQ(events[0].properties["ctx"], "JumpService");
    EXPECT_NE(events[0].properties["extendinfo"].get<std::string>().find("news_home"), std::string::npos);
  }
}

TEST_F(JumpFixture, ItemsThatOpenNoScreen) {
  // Three outcomes are told apart: the unsupported message, an address handed to the system, and
  // nothing at all. A case with message false and an empty opened list expects the dispatcher to
  // end silently.
  struct Case {
    std::string label;
    Json fields;
    bool message;                     // the "unsupported" message is shown
    std::vector<std::string> opened;  // addresses the system is asked to open
  };
  // The expected address comes from the dispatcher's own helper, so the "app, not installed" case
  // checks that the second part, 123, is used as the store id and not how the address is spelled.
  const std::string store = JumpService::appStoreUrl("123");
  // Content type 5 has a complete "vod" value and still gives the message, so the switch type does
  // not rescue an unknown content type. A value with too few parts gives no message. "outurl"
  // passes its value on whole, including the ";;".
  std::vector<Case> cases = {
      {"content type 0", {{"contenttype", 0}}, true, {}},
      {"content type 5", {{"contenttype", 5}, {"switch_type", "vod"}, {"switch_value_iphone", "1;;2"}}, true, {}},
      {"vod, one part", {{"contenttype", 1}, {"switch_type", "vod"}, {"switch_value_iphone", "3"}}, false, {}},
      {"live, one part", {{"contenttype", 1}, {"switch_type", "live"}, {"switch_value_iphone", "3"}}, false, {}},
      {"phonegap, one part",
       {{"contenttype", 1}, {"switch_type", "phonegap"}, {"switch_value_iphone", "http://a"}},
       false,
       {}},
      {"images, empty", {{"contenttype", 1}, {"switch_type", "images"}, {"switch_value_iphone", ""}}, false, {}},
      {"new, one part", {{"contenttype", 1}, {"switch_type", "new"}, {"switch_value_iphone", "1"}}, false, {}},
      {"audio, one part", {{"contenttype", 1}, {"switch_type", "audio"}}, false, {}},
      {"app, one part", {{"contenttype", 1}, {"switch_type", "app"}, {"switch_value_iphone", "tvx"}}, false, {}},
      {"app, not installed",
       {{"contenttype", 1}, {"switch_type", "app"}, {"switch_value_iphone", "tvx;;123"}},
       false,
       {store}},
      {"app, installed",
       {{"contenttype", 1}, {"switch_type", "app"}, {"switch_value_iphone", "tvinst;;123"}},
       false,
       {"tvinst:"}},
      {"outurl",
       {{"contenttype", 1}, {"switch_type", "outurl"}, {"switch_value_iphone", "http://x.cn/a;;b"}},
       false,
       {"http://x.cn/a;;b"}},
  };
  // Only "tvinst" is registered. "tvx" stays unknown, which sends "tvx;;123" to the store while
  // "tvinst;;123" opens "tvinst:".
  ui::Application::sharedApplication().registerInstalledSchemeForTesting("tvinst");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The message of an earlier case would otherwise still be up and fail the next case that
    // expects no alert.
    testing_support::closeAlerts();
    Json fields = baseItem();
    fields.update(c.fields);
    // The list of opened addresses grows over the cases, so only the entries past this size belong
    // to the current one.
    size_t openedBefore = ui::Application::sharedApplication().openedURLs().size();

    dispatcher().direct(item(fields), nav.get());

    // The stack is not reset between cases, since each must leave the root alone; a screen opened
    // by mistake would fail the later cases as well.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    if (c.message) {
      ASSERT_NE(sandbox.driver.alert(), nullptr);
      EXPECT_EQ(sandbox.driver.alert()->message(), JumpService::kUnsupportedText);
    } else {
      EXPECT_EQ(sandbox.driver.alert(), nullptr);
    }
    const auto& opened = ui::Application::sharedApplication().openedURLs();
    EXPECT_EQ(std::vector<std::string>(opened.begin() + static_cast<std::ptrdiff_t>(openedBefore), opened.end()),
              c.opened);
  }
}

TEST_F(JumpFixture, PlacementFollowsTheHost) {
  auto article = item({{"contenttype", 2}, {"catid", "1"}, {"contentid", "2"}});

  // A screen inside a navigation stack: pushed on its stack.
  dispatcher().direct(article, rootScreen.get());
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_EQ(topName(), "NewsContentController");
  sandbox.advance(1);

  // A screen without one: presented by it.
  auto lone = std::make_shared<BaseViewController>();
  // Presented rather than pushed, so this host has no navigation stack of its own even though a
  // navigation controller presents it.
  nav->presentViewController(lone, false);
  sandbox.advance(1);
  dispatcher().direct(article, lone.get());
  ASSERT_NE(lone->presentedViewController(), nullptr);
  EXPECT_EQ(lone->presentedViewController()->nibName(), "NewsContentController");
  // Still the two screens from the first half: the second article did not also land on the stack.
  EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(JumpFixture, ShakeReturnsToTheRootAndPostsThePresetLater) {
  std::vector<Json> posted;
  auto token = foundation::NotificationCenter::defaultCenter().addObserver(
      "gameCenterNotification", [&](const foundation::Notification& n) { posted.push_back(n.object); });
  // The handler writes to posted by reference, so it must be gone before that vector is. Being
  // declared later, this guard is destroyed first, whichever way the test is left.
  struct Remove {
    foundation::ObserverToken token;
    ~Remove() { foundation::NotificationCenter::defaultCenter().removeObserver(token); }
  } remove{token};
  auto shake = item({{"contenttype", 1}, {"switch_type", "shake"}, {"switch_value_iphone", "channel_3"}});

  // Two extra screens make the stack three deep, so going back to the root differs from going back
  // one screen.
  nav->pushViewController(std::make_shared<BaseViewController>(), false);
  nav->pushViewController(std::make_shared<BaseViewController>(), false);
  dispatcher().direct(shake, nav.get());
  // The delay is pinned from both sides: nothing after 0.09 seconds, and the value "channel_3"
  // after 0.09 + 0.02 = 0.11.
  sandbox.advance(0.09);
  EXPECT_TRUE(posted.empty());
  sandbox.advance(0.02);
  EXPECT_EQ(posted, (std::vector<Json>{"channel_3"}));
  sandbox.advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);

  // From a presented page: the page goes without animation.
  auto page = std::make_shared<BaseViewController>();
  nav->presentViewController(page, false);
  sandbox.advance(1);
  dispatcher().direct(shake, page.get());
  // Read before the clock moves, so an animated dismissal that needs time would fail here.
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  sandbox.advance(0.2);
  // One post for each shake: the first came from the stack, the second from the presented page.
  EXPECT_EQ(posted.size(), 2u);
}

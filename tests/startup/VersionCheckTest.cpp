/*
 * Runs the version check against a station that answers for both the maker's host and the store.
 * The maker's reply comes first and decides whether the store is asked. It also carries the forced
 * flag and the release notes, while the store's result carries the version to compare and the page
 * to open. The fixture selects an edition, sets its keys and starts the station. A test then
 * registers its answers, creates a service, calls checkVersion and lets settle turn the loop
 * before it looks at the screen. The comparison rules and the look of the alert are tested without
 * the station.
 */
#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/DataEncrypt.h"
#include "lib/DataCenter/VersionCheckService.h"
#include "lib/DataCenter/class/netService/RequestContext.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Screen.h"
#include "station/Station.h"
#include "support/UiSandbox.h"
#include "view/common/VersionCheckAlertPrompt.h"
#include "view/common/ViewTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

namespace {

// The update alert the service's prompt shows; null once the user has closed it in this run.
std::shared_ptr<VersionCheckAlertView> alertOf(const VersionCheckService& service) {
  // The service hands out its prompt by a more general type, so the cast is needed to reach the
  // alert view. Casting a null pointer gives null, so a service without a prompt also yields null
  // here.
  auto prompt = std::dynamic_pointer_cast<VersionCheckAlertPrompt>(service.prompt());
  return prompt ? prompt->versionCheckAlertView() : nullptr;
}

TEST(VersionCompare, PartByPartAsNumbers) {
  struct Case {
    const char* local;
    const char* store;
    bool offer;
  };
  // Parts are compared from the left and the first difference decides. For "1.2.1" and "1.3" the
  // first parts tie at 1, then 2 < 3 offers the update and the trailing 1 no longer matters. The
  // pairs of "1.2" and "1.2.0" run both ways because the shorter version may stand on either side.
  for (auto c : std::initializer_list<Case>{
           {"1.2.0", "1.3.0", true},
           {"1.2.0", "1.2.0", false},
           {"1.2.1", "1.3", true},   // joined digits would compare 121 with 13
           {"2.0", "1.9.9", false},  // and 20 with 199
           {"3.2.0", "3.10", true},  // 10 is a number, not a digit
           {"3.10", "3.9.9", false},
           {"1.2", "1.2.0", false},  // missing parts are 0
           {"1.2.0", "1.2", false},
           {"1.2", "1.2.0.1", true},
           {"", "1.0", true},                            // no local version: any store version is newer
           {"1.0", "", false},                           // no store version offers nothing
           {"1.0b", "1.0", false},                       // a part's leading digits count
           {"1.x", "1.1", true},                         // a part without digits is 0
           {"1.99999999999999999999999", "1.2", false},  // held, not wrapped
       })
    EXPECT_EQ(VersionCheckService::isUpdateOffered(c.local, c.store), c.offer) << c.local << " vs " << c.store;
  // The result is the sign of the first argument against the second: 1 for newer, -1 for older, 0
  // for equal. Swapping the arguments must flip it.
  EXPECT_EQ(VersionCheckService::compareVersions("1.3", "1.2.9"), 1);
  EXPECT_EQ(VersionCheckService::compareVersions("1.2.9", "1.3"), -1);
  EXPECT_EQ(VersionCheckService::compareVersions("4.0.0", "4"), 0);
}

// LongReleaseNotesMakeTheBoxTaller requires this text to need more height than the label has in
// the interface file. Shortening it can make that test stop at its own precondition.
const std::string kLongDesc =
    "1. 新增区县频道，可以在侧边菜单中切换到您所在的区县，查看本地新闻和服务\n"
    "2. 优化直播播放体验，弱网下自动切换清晰度，减少卡顿\n"
    "3. 新增评论回复提醒，第一时间知道谁回复了您\n"
    "4. 修复已知问题，提升稳定性";

// gtest builds a new fixture for each test, but the shared instances and the standard defaults
// live as long as the process. SetUp therefore sets again what the check reads from them.
class VersionCheckTest : public ::testing::Test {
 protected:
  testing_support::UiSandbox ui;
  station::Station station;

  void SetUp() override {
    ASSERT_TRUE(foundation::Bundle::selectEdition("VelMora"));
    // The check runs after the start-up has handed over the edition's keys.
    RequestContext::sharedInstance().setEncryptKey("encVelmora7Yh2");
    RequestContext::sharedInstance().setFunKey("funVelmora3Kp9");
    // A page stored by an earlier test would otherwise still be there and could pass for one
    // written by the current check.
    foundation::UserDefaults::standard().removeObjectForKey(VersionCheckService::kAppUrlKey);
    ASSERT_TRUE(station.start(0));
  }
  // MakerHostDownEndsTheCheckSilently has already stopped the station when this runs, so stop has
  // to bear a second call.
  void TearDown() override { station.stop(); }

  // Builds the service with the real alert prompt and points both of its requests at the station.
  // The two addresses must be set before checkVersion, or the requests would go to the configured
  // hosts.
  std::shared_ptr<VersionCheckService> makeService() {
    auto service = VersionCheckService::create(ConfigService::sharedInstance(), RequestContext::sharedInstance(),
                                               &VersionCheckAlertPrompt::create);
    service->netService().setHostName(station.hostUrl("maker"));
    // The service adds the query itself, so the station logs "store/lookup?id=" followed by the
    // app id.
    service->setStoreLookupUrl(station.hostUrl("store") + "lookup");
    return service;
  }

  // The reply is captured by value because the handler outlives this call and may answer several
  // requests. Tests that call this twice count on the later answer replacing the earlier one.
  void answerUpdate(station::Reply reply) {
    station.addAction("maker", "api/update", [reply](const station::Request&) { return reply; });
  }
  // Matches by prefix because the app id follows the question mark. The body goes out raw, so a
  // test can send text that is not JSON, and signing is off because the store request carries no
  // signature.
  void answerLookup(const std::string& body, int status = 200) {
    station.addPrefixAction(
        "store", "lookup?",
        [body, status](const station::Request&) {
          station::Reply r;
          r.status = status;
          r.raw = body;
          return r;
        },
        station::Signing::None);
  }
  // The extra braces around the two fields make "results" an array holding one object. Without
  // them it would be a bare object, which is one of the shapes the failure cases expect to be
  // refused.
  static std::string lookupBody(const std::string& version,
                                const std::string& page = "https://store.example/app/id987654321") {
    return Json{{"resultCount", 1}, {"results", {{{"trackViewUrl", page}, {"version", version}}}}}.dump();
  }

  // Turns the loop until every request of the check, and what its answer started, has finished.
  void settle() {
    // The count of pending requests can touch zero between the maker's answer and the store lookup
    // it leads to. Draining the loop runs the queued work, which may start the next request, so
    // the wait is repeated. A failed assertion leaves only this helper, and the test body goes on.
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(ui.loop.runUntil([] { return net::HttpClient::shared().pendingRequests() == 0; }, 10));
      ui.loop.drain();
    }
  }

  // Gives the requests in the order they arrived, each as method, host and action, for example
  // "POST maker/api/update".
  std::vector<std::string> actions() const {
    std::vector<std::string> out;
    for (const auto& r : station.requestLog()) out.push_back(r.method + " " + r.host + "/" + r.action);
    return out;
  }

  // Looks for the title on the screen, whereas alertOf asks the service what it holds. Tests use
  // both, since closing must clear the two together.
  bool alertShowing() const { return ui.driver.isShowing(VersionCheckService::kAlertTitle); }
};

TEST_F(VersionCheckTest, VoluntaryUpdateAsksTheMakerAndTheStoreThenOffersUpdateAndClose) {
  answerUpdate(station::Reply::ok({{"is_update", 0}, {"desc", "修复已知问题"}}));
  answerLookup(lookupBody("3.10"));  // 3.2.0 < 3.10, though 320 > 310
  auto service = makeService();
  service->checkVersion();
  settle();

  // An empty id would let the comparison below pass on a lookup that names no app, so the test
  // stops first.
  const std::string appId = ConfigService::sharedInstance().getAppId().value_or("");
  ASSERT_FALSE(appId.empty());
  EXPECT_EQ(actions(), (std::vector<std::string>{"POST maker/api/update", "POST store/lookup?id=" + appId}));
  const auto log = station.requestLog();
  // Guards the indexing below, since an EXPECT would carry on into a missing entry.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].edition, "VelMora");  // signed with the edition's keys
  EXPECT_EQ(log[1].signature, "");       // the store lookup is a plain request

  ASSERT_TRUE(alertShowing());
  auto alert = alertOf(*service);
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->contentLabel->text(), "修复已知问题");
  EXPECT_TRUE(ui.driver.isShowing("更新"));
  EXPECT_TRUE(ui.driver.isShowing("关闭"));
  EXPECT_FALSE(service->isforceCheckVersion());
  // In a window of its own, in front of everything, key.
  ASSERT_NE(alert->statusLevelWindow, nullptr);
  EXPECT_EQ(alert->statusLevelWindow->windowLevel(), ui::kWindowLevelAlert);
  EXPECT_TRUE(alert->statusLevelWindow->isKeyWindow());
  EXPECT_EQ(alert->frame(), ui::Screen::mainBounds());
  EXPECT_EQ(alert->backgroundColor(), ui::Color::rgba(0, 0, 0, 0.2));
  EXPECT_EQ(service->trackViewUrl(), "https://store.example/app/id987654321");
  // The key is written out here, so a change to the stored name shows up as a failure.
  EXPECT_EQ(foundation::UserDefaults::standard().stringForKey("appUrl"), "https://store.example/app/id987654321");

  // "关闭" closes it for the rest of the run, and the application window is key again.
  ASSERT_TRUE(ui.driver.tap("关闭"));
  EXPECT_FALSE(alertShowing());
  EXPECT_EQ(alertOf(*service), nullptr);
  EXPECT_TRUE(ui.window->isKeyWindow());
  EXPECT_TRUE(ui::Application::sharedApplication().openedURLs().empty());
  // The local pointer keeps the view alive after the prompt has let go of it, so its removal from
  // the window can still be seen.
  EXPECT_EQ(alert->superview(), nullptr);

  // Clearing the log makes the count below cover the second check alone. Both requests are sent
  // again, so closing suppresses the alert and not the check.
  station.clearRequestLog();
  service->checkVersion();
  settle();
  EXPECT_EQ(actions().size(), 2u);
  EXPECT_FALSE(alertShowing());
}

TEST_F(VersionCheckTest, VoluntaryUpdateTakesTheUserToTheStore) {
  // The flag arrives as text here and as a number in the other tests. Both forms of zero must mean
  // a voluntary update.
  answerUpdate(station::Reply::ok({{"is_update", "0"}, {"desc", "新版本"}}));
  answerLookup(lookupBody("3.3"));
  auto service = makeService();
  service->checkVersion();
  settle();
  ASSERT_TRUE(alertShowing());
  ASSERT_TRUE(ui.driver.tap("更新"));
  EXPECT_EQ(ui::Application::sharedApplication().openedURLs(),
            std::vector<std::string>{"https://store.example/app/id987654321"});
  EXPECT_FALSE(alertShowing());
  EXPECT_EQ(alertOf(*service), nullptr);
  EXPECT_TRUE(ui.window->isKeyWindow());
}

TEST_F(VersionCheckTest, ForcedUpdateCannotBeClosedAndEveryTapOpensTheStore) {
  answerUpdate(station::Reply::ok({{"is_update", 1}, {"desc", "重要安全更新"}}));
  answerLookup(lookupBody("4.0.0"));
  auto service = makeService();
  service->checkVersion();
  settle();

  ASSERT_TRUE(alertShowing());
  EXPECT_TRUE(service->isforceCheckVersion());
  auto alert = alertOf(*service);
  EXPECT_TRUE(ui.driver.isShowing("更新"));
  EXPECT_FALSE(ui.driver.isShowing("关闭"));
  // Hidden and disabled are checked apart, because the button must neither show nor react.
  EXPECT_TRUE(alert->cancelBtn->isHidden());
  EXPECT_FALSE(alert->cancelBtn->isEnabled());
  // The single button stands centred in the box.
  EXPECT_EQ(alert->submitBtn->frame().x(), VersionCheckAlertView::kSingleSubmitLeft);
  EXPECT_DOUBLE_EQ(alert->submitBtn->frame().midX(), alert->bgView->bounds().midX());

  // The alert survives each tap, so the button is there again for the next one and three taps open
  // three pages.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(ui.driver.tap("更新"));
  EXPECT_EQ(ui::Application::sharedApplication().openedURLs().size(), 3u);
  EXPECT_TRUE(alertShowing());
  EXPECT_EQ(alertOf(*service), alert);
  // Still in front of the application window.
  EXPECT_TRUE(alert->statusLevelWindow->isKeyWindow());
}

// One service runs both checks. The first answer sets the flag although 3.2.0 is not newer than
// the local version. The second says voluntary and offers 3.2.1, and the alert still comes without
// a close button.
TEST_F(VersionCheckTest, ForcedFlagStaysForTheRun) {
  answerUpdate(station::Reply::ok({{"is_update", 1}, {"desc", "x"}}));
  answerLookup(lookupBody("3.2.0"));  // nothing newer yet
  auto service = makeService();
  service->checkVersion();
  settle();
  EXPECT_TRUE(service->isforceCheckVersion());
  EXPECT_FALSE(alertShowing());

  answerUpdate(station::Reply::ok({{"is_update", 0}, {"desc", "y"}}));
  answerLookup(lookupBody("3.2.1"));
  service->checkVersion();
  settle();
  ASSERT_TRUE(alertShowing());
  EXPECT_TRUE(service->isforceCheckVersion());
  EXPECT_FALSE(ui.driver.isShowing("关闭"));
}

TEST_F(VersionCheckTest, FailuresEndTheCheckSilently) {
  struct Case {
    const char* name;
    station::Reply update;
    std::string lookup;
    int lookupStatus;
    // Tells whether the maker's answer is good enough for the store to be asked: two requests if
    // so, one if not.
    bool looksUp;
  };
  // The failure code travels in the body, while the HTTP status is set separately on the next
  // line, so this row fails on both levels.
  station::Reply serverError = station::Reply::failure(500, "服务器错误");
  serverError.status = 500;
  // Far above the local 3.2.0, so a check that wrongly went on would show an alert and fail the
  // row. The refused lookup also carries this body, which leaves its 503 status as the only reason
  // to stop.
  const std::string newer = lookupBody("9.0.0");
  for (const auto& c : std::initializer_list<Case>{
           {"non-zero code", station::Reply::failure(1, "暂无版本信息"), newer, 200, false},
           {"data not an object", station::Reply::ok(Json::array({1, 2})), newer, 200, false},
           {"data text", station::Reply::ok("1"), newer, 200, false},
           {"HTTP 500", serverError, newer, 200, false},
           {"no results", station::Reply::ok({{"is_update", 1}}), R"({"resultCount":0,"results":[]})", 200, true},
           {"results not an array", station::Reply::ok({{"is_update", 1}}), R"({"results":{"version":"9"}})", 200,
            true},
           {"result not an object", station::Reply::ok({{"is_update", 1}}), R"({"results":["9.0"]})", 200, true},
           {"not JSON", station::Reply::ok({{"is_update", 1}}), "<html>gateway</html>", 200, true},
           {"truncated JSON", station::Reply::ok({{"is_update", 1}}), newer.substr(0, newer.size() / 2), 200, true},
           {"lookup refused", station::Reply::ok({{"is_update", 1}}), newer, 503, true},
           {"same version", station::Reply::ok({{"is_update", 1}}), lookupBody("3.2.0"), 200, true},
           {"older version", station::Reply::ok({{"is_update", 0}}), lookupBody("3.1.9"), 200, true},
       }) {
    SCOPED_TRACE(c.name);
    station.clearRequestLog();
    answerUpdate(c.update);
    answerLookup(c.lookup, c.lookupStatus);
    // A new service for each row keeps the forced flag of one row from reaching the next.
    auto service = makeService();
    service->checkVersion();
    settle();
    EXPECT_EQ(actions().size(), c.looksUp ? 2u : 1u);
    EXPECT_FALSE(alertShowing());
    // The alert lives in a window of its own, so a single window means that only the application's
    // is left.
    EXPECT_EQ(ui::Application::sharedApplication().windows().size(), 1u);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
  }
}

TEST_F(VersionCheckTest, MakerHostDownEndsTheCheckSilently) {
  auto service = makeService();
  // The service is made first because makeService takes its addresses from the station. The
  // request then meets a host that no longer answers, and it must still count as finished for
  // settle to return.
  station.stop();
  service->checkVersion();
  settle();
  EXPECT_FALSE(alertShowing());
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

TEST_F(VersionCheckTest, ResultWithoutPageKeepsTheStoredOne) {
  foundation::UserDefaults::standard().setString("appUrl", "https://store.example/old");
  answerUpdate(station::Reply::ok({{"is_update", 0}, {"desc", "d"}}));
  // The result has a version but no page, and the version equals the local one. The stored page
  // must survive rather than be overwritten with an empty value.
  answerLookup(R"({"results":[{"version":"3.2.0"}]})");
  auto service = makeService();
  service->checkVersion();
  settle();
  EXPECT_EQ(foundation::UserDefaults::standard().stringForKey("appUrl"), "https://store.example/old");
}

TEST_F(VersionCheckTest, LongReleaseNotesMakeTheBoxTaller) {
  // A second view, loaded but never shown, supplies the heights from the interface file before
  // release notes have changed them.
  auto probe = VersionCheckAlertView::loadFromNib();
  ASSERT_NE(probe, nullptr);
  const double label = probe->contentHeightConstraint, box = probe->bgViewHeightConstraint;
  // The height the label should take: the measured text at the content width plus 10, rounded
  // down.
  const double needed = std::floor(
      ViewTool::heightNSString(kLongDesc, VersionCheckAlertView::kContentWidth, probe->contentLabel->font()) + 10);
  ASSERT_GT(needed, label) << "the sample text must need more than the label's height";

  answerUpdate(station::Reply::ok({{"is_update", 0}, {"desc", kLongDesc}}));
  answerLookup(lookupBody("3.3.0"));
  auto service = makeService();
  service->checkVersion();
  settle();
  ASSERT_TRUE(alertShowing());
  auto alert = alertOf(*service);
  EXPECT_DOUBLE_EQ(alert->contentLabel->frame().height(), needed);
  // The box grows by just what the label gains. With a label of 60, a box of 200 and a need of 95,
  // the box would become 235.
  EXPECT_DOUBLE_EQ(alert->bgView->frame().height(), box + (needed - label));
  // The buttons stay below the text, inside the box.
  EXPECT_GE(alert->submitBtn->frame().y(), alert->contentLabel->frame().maxY());
  EXPECT_LE(alert->submitBtn->frame().maxY(), alert->bgView->bounds().height());
}

// Text that fits must not shrink the box either: its height stays at the value from the interface
// file.
TEST_F(VersionCheckTest, ShortReleaseNotesKeepTheBox) {
  auto probe = VersionCheckAlertView::loadFromNib();
  answerUpdate(station::Reply::ok({{"is_update", 0}, {"desc", "修复"}}));
  answerLookup(lookupBody("3.3.0"));
  auto service = makeService();
  service->checkVersion();
  settle();
  ASSERT_TRUE(alertShowing());
  EXPECT_DOUBLE_EQ(alertOf(*service)->bgView->frame().height(), probe->bgViewHeightConstraint);
}

// Needs no station, only the sandbox, which must exist before the view is loaded and compared with
// the screen.
TEST(VersionCheckAlertViewLook, RoundedBoxAndButtons) {
  testing_support::UiSandbox ui;
  auto alert = VersionCheckAlertView::loadFromNib();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->frame(), ui::Screen::mainBounds());
  EXPECT_EQ(alert->submitBtn->layer().cornerRadius, 4);
  EXPECT_TRUE(alert->submitBtn->clipsToBounds());
  EXPECT_EQ(alert->cancelBtn->layer().cornerRadius, 4);
  EXPECT_EQ(alert->cancelBtn->layer().borderWidth, 1);
  EXPECT_EQ(alert->cancelBtn->layer().borderColor, ui::Color::rgb255(240, 240, 240));
  EXPECT_EQ(alert->bgView->layer().cornerRadius, 4);
  EXPECT_TRUE(alert->bgView->clipsToBounds());
}

}  // namespace

// The user centre against the station: the header signed out and in, the menu of each edition and
// its sign-in redirects, the balance and the daily sign-in, and the header's scroll effects.
#include "usercentre/UserCentreFixture.h"

#include "lib/DataCenter/class/netService/ShotService.h"
#include "service/ftp/FTPService.h"
#include "view/common/SingleWebController.h"
#include "view/store/PrizeCenerController.h"
#include "view/upload/MyShotViewController.h"
#include "view/user/AboutController.h"
#include "view/user/FavListController.h"
#include "view/user/LoginController.h"
#include "view/user/SettingController.h"
#include "view/user/UserCenterController.h"
#include "view/user/UserCenterListCell.h"
#include "view/user/UserInfoEditController.h"

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "support/AlertTaps.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

namespace usercenter_screen_test {
namespace {

using usercentre_test::UserCentreWorld;

class UserCenterScreen : public UserCentreWorld {
 protected:
  void TearDown() override {
    if (submissions_) {
      if (nav) nav->popToRootViewController(false);
      sb.loop.runUntil([] { return ShotService::sharedInstance().requestsInFlight() == 0; }, 10);
      sb.loop.drain();
    }
    UserCentreWorld::TearDown();
  }
  // The submissions host on the station (a login also fetches the upload account there).
  void usesSubmissions() {
    submissions_ = true;
    ShotService::sharedInstance().setHostName(station.hostUrl("pai"));
  }
  bool submissions_ = false;

  std::shared_ptr<UserCenterController> openCentre() {
    auto centre = openInNavigation<UserCenterController>();
    waitForIdle();
    return centre;
  }
  void waitForIdle() {
    sb.loop.runUntil([] { return UserService::sharedInstance().netService().requestsInFlight() == 0; }, 10);
    settle();
  }
  std::vector<std::vector<std::string>> shownMenu(UserCenterController& centre) {
    std::vector<std::vector<std::string>> out;
    auto& table = *centre.tableView;
    for (int64_t s = 0; s < table.numberOfSections(); ++s) {
      out.emplace_back();
      for (int64_t r = 0; r < table.numberOfRowsInSection(s); ++r) {
        auto* cell = dynamic_cast<UserCenterListCell*>(table.cellForRowAtIndexPath({s, r}));
        out.back().push_back(cell ? cell->titLabel->text() : "?");
      }
    }
    return out;
  }
  // The colour of each character of a label's attributed text, as 'w' (white), 'y' (the days'
  // yellow) or '?'.
  static std::string colourRuns(const ui::Label& label) {
    std::string out;
    if (!label.attributedText()) return out;
    const auto& text = *label.attributedText();
    for (size_t i = 0; i < text.length(); ++i) {
      auto c = text.colorAtForTesting(i);
      out += !c ? '?' : *c == ui::Color::white() ? 'w' : *c == ui::Color::rgb255(255, 221, 1) ? 'y' : '?';
    }
    return out;
  }
  // Whether a one-line label shows its whole text: at its font, or at the smallest font it may
  // shrink to when it fits its text to its width.
  static bool showsWhole(const ui::Label& label) {
    ui::Font font = label.font();
    if (label.adjustsFontSizeToFitWidth()) font.pointSize *= label.minimumScaleFactor();
    return ui::TextMeasurer::lineWidth(label.text(), font) <= label.bounds().width();
  }
  static std::vector<double> fontSizes(const ui::Label& label) {
    std::vector<double> out;
    if (!label.attributedText()) return out;
    const auto& text = *label.attributedText();
    for (size_t i = 0; i < text.length(); ++i) {
      auto f = text.fontAt(i);
      out.push_back(f ? f->pointSize : 0);
    }
    return out;
  }
  void serveSignState(Json reply) {
    station.addAction("fun", UserCenterController::kCheckAction, [reply](const station::Request&) {
      station::Reply r;
      r.body = reply;
      return r;
    });
  }
};

TEST_F(UserCenterScreen, SignedOutTheOwnPagesAskForALoginAndTheOthersOpen) {
  auto centre = openCentre();
  EXPECT_FALSE(centre->noLoginView->isHidden());
  EXPECT_TRUE(centre->userInfoView->isHidden());
  EXPECT_FALSE(centre->infoBtn->isEnabled());
  EXPECT_TRUE(centre->loginBtn->isEnabled());
  EXPECT_EQ(shownMenu(*centre),
            (std::vector<std::vector<std::string>>{{"我的奖品", "我的收货地址"},
                                                   {"我的随手拍", "浏览历史", "我的收藏", "关于我们", "系统设置"}}));
  // Every row fits the table.
  const auto* last = centre->tableView->cellForRowAtIndexPath({1, 4});
  ASSERT_NE(last, nullptr);
  EXPECT_LE(last->frame().maxY(), centre->tableView->frame().height());
  EXPECT_TRUE(onHost("fun", UserCenterController::kCheckAction).empty());

  // The sign-in button does nothing.
  ASSERT_TRUE(sb.driver.tap(centre->qiandaoBtn.get()));
  settle();
  EXPECT_TRUE(onHost("fun", UserCenterController::kSignAction).empty());

  for (const char* title : {"浏览历史", "我的收藏", "我的奖品", "我的收货地址", "我的随手拍"}) {
    ASSERT_TRUE(sb.driver.tap(title)) << title;
    pass();
    EXPECT_NE(top<LoginController>(), nullptr) << title;
    nav->popViewController(false);
    pass();
  }
  EXPECT_EQ(navLabels(), (std::vector<std::string>{"登陆", "登陆", "登陆", "登陆", "登陆"}));
  ASSERT_TRUE(sb.driver.tap("关于我们"));
  pass();
  EXPECT_NE(top<AboutController>(), nullptr);
  nav->popViewController(false);
  pass();
  ASSERT_TRUE(sb.driver.tap("系统设置"));
  pass();
  EXPECT_NE(top<SettingController>(), nullptr);
  EXPECT_EQ(navLabels().back(), "系统设置");
}

TEST_F(UserCenterScreen, SignedInTheHeaderShowsTheUserBalanceAndSignInState) {
  signIn();
  auto centre = openCentre();
  waitFor(UserCenterController::kCheckAction, 1);
  EXPECT_TRUE(centre->noLoginView->isHidden());
  EXPECT_FALSE(centre->userInfoView->isHidden());
  EXPECT_EQ(centre->userNameLabel->text(), "jiangxiaoyu");
  EXPECT_EQ(centre->phoneLabel->text(), "13800138000");
  ASSERT_TRUE(centre->fumGoldLabel->attributedText());
  EXPECT_EQ(centre->fumGoldLabel->attributedText()->string(), "1280 个");
  EXPECT_EQ(fontSizes(*centre->fumGoldLabel), (std::vector<double>{18, 18, 18, 18, 14, 14}));
  ASSERT_TRUE(centre->signLabel->attributedText());
  EXPECT_EQ(centre->signLabel->attributedText()->string(), "已领3天");
  EXPECT_EQ(colourRuns(*centre->signLabel), "wwyw");
  EXPECT_EQ(centre->signInfoLabel->text(), "今日还未签到，签到可领10个积分");
  EXPECT_TRUE(showsWhole(*centre->signInfoLabel));
  EXPECT_EQ(onHost("fun", UserCenterController::kCheckAction).back().params["dosubmit"], 1);

  // Signing in: the state and the balance come back changed.
  ASSERT_TRUE(sb.driver.tap(centre->qiandaoBtn.get()));
  waitFor(UserCenterController::kSignAction, 1);
  waitFor(UserCenterController::kCheckAction, 2);
  waitForIdle();
  EXPECT_EQ(hudTexts(ui::ProgressHUD::Display::Success).back(), "签到成功，获得10个积分");
  EXPECT_EQ(centre->signLabel->attributedText()->string(), "已领4天");
  EXPECT_EQ(centre->signInfoLabel->text(), "今日已签到，明日再来");
  EXPECT_TRUE(showsWhole(*centre->signInfoLabel));
  EXPECT_EQ(centre->fumGoldLabel->attributedText()->string(), "1290 个");
  ASSERT_FALSE(events("btn_click").empty());
  EXPECT_EQ(extras(events("btn_click").back())["label"], "签到成功");

  // A second sign-in the same day is refused in an error HUD and still recorded.
  ASSERT_TRUE(sb.driver.tap(centre->qiandaoBtn.get()));
  waitFor(UserCenterController::kSignAction, 2);
  EXPECT_EQ(ui::ProgressHUD::shared().display(), ui::ProgressHUD::Display::Error);
  EXPECT_EQ(ui::ProgressHUD::shared().status(), "今日已签到，明日再来");
  EXPECT_EQ(events("btn_click").size(), 2u);
  EXPECT_EQ(centre->fumGoldLabel->attributedText()->string(), "1290 个");
}

TEST_F(UserCenterScreen, SignInStateRepliesColourTheDaysAndKickedOffCodesStaySilent) {
  signIn();
  serveSignState({{"code", 0}, {"message", "ok"}, {"data", {{"lianxu", 12}, {"message", "连续签到12天"}}}});
  auto centre = openCentre();
  waitFor(UserCenterController::kCheckAction, 1);
  EXPECT_EQ(centre->signLabel->attributedText()->string(), "已领12天");
  EXPECT_EQ(colourRuns(*centre->signLabel), "wwyyw");
  EXPECT_EQ(centre->signInfoLabel->text(), "连续签到12天");

  // A refusal shows its message; a taken-over session none from this screen; labels stay.
  serveSignState({{"code", 30001}, {"message", "x"}, {"data", {{"message", "签到服务维护中"}}}});
  centre->fetchSign();
  waitFor(UserCenterController::kCheckAction, 2);
  EXPECT_EQ(alertText(), "签到服务维护中");
  testing_support::closeAlerts();
  serveSignState({{"code", 20004}, {"message", "x"}, {"data", {{"message", "被踢"}}}});
  centre->fetchSign();
  waitFor(UserCenterController::kCheckAction, 3);
  EXPECT_NE(alertText(), "被踢");
  EXPECT_EQ(centre->signLabel->attributedText()->string(), "已领12天");
}

// A station restarted without the session it handed out refuses it with "请先登录" (20001). The
// program then no longer shows the reader signed in: the session ends as on logout and the login is
// offered once, however many replies refuse it.
TEST_F(UserCenterScreen, ASessionTheStationNoLongerKnowsEndsOnceAndTheLoginIsOffered) {
  request_test::signIn("tok-of-an-earlier-station");
  // The station answers only once both requests below are in, so that the second goes out with the
  // session before the first refusal arrives.
  auto arrived = std::make_shared<std::atomic<int>>(0);
  station.addAction("fun", UserCenterController::kCheckAction, [arrived](const station::Request&) {
    ++*arrived;
    for (int i = 0; i < 500 && *arrived < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return station::Reply::failure(20001, "请先登录");
  });
  auto centre = std::make_shared<UserCenterController>();
  showInNavigation(centre);
  centre->fetchSign();
  waitFor(UserCenterController::kCheckAction, 2);
  waitForIdle();
  for (const auto& r : onHost("fun", UserCenterController::kCheckAction))
    EXPECT_EQ(r.params["auth"], "tok-of-an-earlier-station");

  EXPECT_FALSE(UserService::sharedInstance().isLogin());
  EXPECT_FALSE(centre->noLoginView->isHidden());
  EXPECT_TRUE(centre->userInfoView->isHidden());
  EXPECT_TRUE(centre->loginBtn->isEnabled());
  // The screen's own refusals come first, then the one offer.
  std::vector<std::string> shown;
  for (const auto& alert : ui::AlertView::visibleAlerts()) shown.push_back(alert->message());
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "登录已失效，请重新登录"), 1) << ::testing::PrintToString(shown);
  while (sb.driver.alert() && sb.driver.alert()->message() == "请先登录") ASSERT_TRUE(sb.driver.tapAlertButton("好的"));
  ASSERT_TRUE(sb.driver.alert());
  EXPECT_EQ(sb.driver.alert()->message(), "登录已失效，请重新登录");
  EXPECT_EQ(sb.driver.alert()->buttonTitles(), (std::vector<std::string>{"取消", "重新登录"}));
  ASSERT_TRUE(sb.driver.tapAlertButton("重新登录"));
  pass();
  // As after a session taken over elsewhere: the login screen comes up from the screen in front.
  auto* presented = dynamic_cast<PzNavigationController*>(nav->presentedViewController());
  ASSERT_NE(presented, nullptr);
  ASSERT_FALSE(presented->viewControllers().empty());
  EXPECT_NE(dynamic_cast<LoginController*>(presented->viewControllers()[0].get()), nullptr);
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
  // Signed out, nothing asks the station with the forgotten session again.
  EXPECT_EQ(onHost("fun", UserCenterController::kCheckAction).size(), 2u);
}

// A run of sign-ins is a count: never below 0, and one longer than anyone can have is no count.
TEST_F(UserCenterScreen, TheSignInDaysReadAsACount) {
  signIn();
  struct Case {
    const char* name;
    Json days;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"a count", 12, "已领12天"},
      {"negative", -5, "已领0天"},
      {"the largest integer", std::numeric_limits<int64_t>::max(), "已领天"},
      {"as text", "9223372036854775807", "已领天"},
      {"the longest run", UserCenterController::kMostSignDays, "已领36500天"},
  };
  std::shared_ptr<UserCenterController> centre;
  size_t asked = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    serveSignState({{"code", 0}, {"message", "ok"}, {"data", {{"lianxu", c.days}, {"message", "连续签到"}}}});
    if (asked++ == 0)
      centre = openCentre();
    else
      centre->fetchSign();
    waitFor(UserCenterController::kCheckAction, asked);
    EXPECT_EQ(centre->signLabel->attributedText()->string(), c.shown);
  }
}

TEST_F(UserCenterScreen, OtherEditionsShowOneSectionAndNoPoints) {
  ConfigService::sharedInstance().setValue("kAppType", "CorLen");
  signIn();
  auto centre = openCentre();
  EXPECT_EQ(shownMenu(*centre),
            (std::vector<std::vector<std::string>>{{"我的随手拍", "浏览历史", "我的收藏", "关于我们", "系统设置"}}));
  for (const auto& v :
       std::initializer_list<std::shared_ptr<ui::View>>{centre->velmorraImageView, centre->fumGoldLabel,
                                                        centre->signLabel, centre->signInfoLabel, centre->qiandaoBtn})
    EXPECT_TRUE(v->isHidden());
  // The state is still asked for.
  waitFor(UserCenterController::kCheckAction, 1);
  ASSERT_TRUE(sb.driver.tap("我的收藏"));
  pass();
  EXPECT_NE(top<FavListController>(), nullptr);
  EXPECT_EQ(navLabels().back(), "我的收藏");
}

// A reader finds their submissions in the centre: signed out the login comes first and the list
// opens once it succeeds; signed in the row opens the list at once.
TEST_F(UserCenterScreen, MySubmissionsRowLogsInFirstThenOpensTheList) {
  usesSubmissions();
  auto centre = openCentre();
  ASSERT_TRUE(sb.driver.tap("我的随手拍"));
  pass();
  auto* login = top<LoginController>();
  ASSERT_NE(login, nullptr);
  EXPECT_TRUE(onHost("pai", "api/article/lists/").empty());
  for (auto [field, text] :
       {std::pair{login->usernameField.get(), "jiangxiaoyu"}, std::pair{login->passwordField.get(), "yu123456"}}) {
    field->setText("");
    ASSERT_TRUE(sb.driver.typeInto(field, text));
  }
  ASSERT_TRUE(sb.driver.tap(LoginController::kLoginButtonTitle));
  ASSERT_TRUE(sb.loop.runUntil([&] { return top<MyShotViewController>() != nullptr; }, 10));
  pass();
  EXPECT_TRUE(UserService::sharedInstance().isLogin());
  EXPECT_EQ(nav->viewControllers().size(), 2u) << "the login screen has gone from under the list";
  ASSERT_TRUE(sb.loop.runUntil([&] { return !onHost("pai", "api/article/lists/").empty(); }, 10));
  EXPECT_EQ(onHost("pai", "api/article/lists/")[0].params.value("auth", ""), UserService::sharedInstance().auth());

  // Back in the centre, signed in now: the row opens the list directly.
  nav->popViewController(false);
  pass();
  ASSERT_TRUE(sb.driver.tap("我的随手拍"));
  pass();
  EXPECT_NE(top<MyShotViewController>(), nullptr);
  EXPECT_EQ(navLabels(), (std::vector<std::string>{"登陆", "我的随手拍"}));
}

TEST_F(UserCenterScreen, ScrollingStretchesTheHeaderAndShadesTheButtons) {
  auto centre = openCentre();
  const double base = centre->redBGView->frame().height();
  struct Case {
    double y, stretch, alpha;
  };
  for (auto c : {Case{-40, 40, 0}, Case{60, 0, 0.2}, Case{150, 0, 1.0 / 3}}) {
    centre->scrollView->setContentOffset(ui::Point{0, c.y});
    EXPECT_DOUBLE_EQ(centre->redBGViewHeightConstraint, c.stretch) << c.y;
    EXPECT_DOUBLE_EQ(centre->redBGView->frame().height(), base + c.stretch) << c.y;
    EXPECT_DOUBLE_EQ(centre->backParentBtn->backgroundColor()->alpha, c.alpha) << c.y;
    EXPECT_DOUBLE_EQ(centre->searchBtn->backgroundColor()->alpha, c.alpha) << c.y;
  }
}

TEST_F(UserCenterScreen, ALoginFromTheCentreRefreshesItsHeader) {
  auto centre = openCentre();
  ASSERT_TRUE(sb.driver.tap(centre->loginBtn.get()));
  pass();
  ASSERT_NE(top<LoginController>(), nullptr);
  signIn();
  foundation::NotificationCenter::defaultCenter().post(notifications::kUserInfoChangeNotification);
  waitFor(UserCenterController::kCheckAction, 1);
  EXPECT_FALSE(centre->userInfoView->isHidden());
  EXPECT_EQ(centre->userNameLabel->text(), "jiangxiaoyu");
  // The profile opens from the header while signed in.
  nav->popViewController(false);
  pass();
  ASSERT_TRUE(sb.driver.tap(centre->infoBtn.get()));
  pass();
  EXPECT_NE(top<UserInfoEditController>(), nullptr);
}

}  // namespace
}  // namespace usercenter_screen_test

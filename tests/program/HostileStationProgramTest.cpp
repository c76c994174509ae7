// tvapp against a hostile station: a proxy in front of the station spoils the replies of one
// request at a time (an error status, a redirect loop, HTML, an empty or cut body, JSON nested past
// any parser's limit, nulls, wrong types, huge numbers, a reset, a stall) while the shell opens the
// main screen of each subsystem. Each case fails on what a person would meet: a crash or a
// sanitizer report, a shell that does not answer while a reply is held, a spinner that never stops,
// the HTTP library's English or an empty message on screen, a black or blank screen, and a failure
// with no way to try again (the case's retry must ask the station again).
//
// One program per group of screens, driven line by line through a named pipe, so that the time a
// command takes is measured; the groups are dealt to the program tests' shards.
#include "program/RunTvapp.h"
#include "program/ScreenTour.h"
#include "program/ShellSession.h"
#include "support/ProgramHome.h"
#include "support/SpoilingProxy.h"
#include "support/TempDir.h"
#include "support/UiWorld.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "station/AnalyticsSink.h"
#include "station/Station.h"
#include "view/common/BaseViewController.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace hostile_station {
namespace {

using Attack = testing_support::SpoilingProxy::Attack;

// How long the shell may take to answer a command while a reply is held, to run a case's steps, for
// the spoiled request to go out once its screen opens, and for the program to end, at most.
constexpr double kAnswerSeconds = 3;
constexpr double kStepSeconds = 240;
constexpr double kRequestSeconds = 90;
constexpr double kEndSeconds = 90;

// One case: the screen, the shell lines that open it from where the case before left off, the
// request it spoils (a part of its address), how, the lines a person uses to try again, and those
// that leave the screen afterwards.
struct Case {
  std::string screen;
  std::string reach;
  std::string match;
  Attack attack;
  // Empty: leave the screen and open it again.
  std::string retry;
  std::string leave;
  int status = 500;
  // The retry meets the same spoiled reply (the login, whose retry that went through would sign in
  // and leave the screen the next case needs).
  bool retryStaysSpoiled = false;
  // The request the retry must send, when it is not the spoiled one: a screen that could use the
  // spoiled reply goes on with it (the editor, whose unusable limits read as the defaults, posts).
  std::string retryAsks = {};
};

// A push as the shell delivers it: received while the application is in the background.
std::string push(const std::string& type, const std::string& value) {
  return "background\npush " + Json({{"type", type}, {"value", value}}).dump() + "\nforeground\n";
}

// Requests by a part of their address.
constexpr const char* kCategories = "c=index&a=category&__";
constexpr const char* kLists = "c=index&a=lists&_version=v2";
constexpr const char* kShow = "c=index&a=show&_version=v2";
constexpr const char* kComments = "c=norvicomment&a=init2";
constexpr const char* kLive = "c=norviplay&a=live&";
constexpr const char* kRadio = "program/radio";
constexpr const char* kSearch = "c=search&a=init";
constexpr const char* kSignCheck = "usercenter/qiandaocheck";
constexpr const char* kShotList = "api/article/lists/";
constexpr const char* kShotConfig = "api/common/config";
constexpr const char* kShotPost = "api/article/post/";
constexpr const char* kStoreList = "award/lists";
constexpr const char* kStoreBanner = "a=category_index";
constexpr const char* kPrizeList = "award/exchangerecord";
constexpr const char* kGameRoom = "single/getroominfo";
constexpr const char* kNotices = "/message/publiclists";
constexpr const char* kPostText = "/message/posttext";
constexpr const char* kLogin = "v2/api/login";

const std::string kMenu = "tap menu_toggle\nidle 60\n";
const std::string kBack = "back\nidle 60\n";

struct Group {
  const char* name;
  bool signedIn;
  std::vector<Case> cases;
};

// Cases known to fail until the change that mends their screen is in, by name ("screen / attack"),
// each with what it waits for. They are not run; the run names them.
const std::map<std::string, std::string> kKnownFailing = {};

std::string caseName(const Case& c) { return c.screen + " / " + testing_support::SpoilingProxy::name(c.attack); }

std::vector<Group> groups() {
  const std::string article = push("new", "12;;3400");
  const std::string live = kMenu + "tap 直播\nidle 60\n";
  const std::string vod = push("vod", "40;;9001");
  const std::string search = kMenu + "tap 搜索\nidle 60\ntap 请输入查询关键字\ntype 新闻\nreturn\n";
  const std::string chat = "open ConversationCenterController {\"channel\":1}\nidle 60\n";
  const std::string say = "tap #messageText\ntype 你好\ntap 发送\n";
  const std::string login = "tap 立即登录\n";
  const std::string filledEditor = std::string(
      "open ShotEditController {}\nidle 60\ntap 请输入标题\ntype 滨江步道的夜景\ntap #contentTextView\n"
      "type 今晚在滨江步道拍到的灯光。\ntap 分类\nidle 60\ntap 城市随拍\nidle 60\n");
  const std::string toLogin = std::string(
      "tap uc_default_head\nidle 60\ntap 我的随手拍\nidle 60\ntap 请输入用户名/手机号\n"
      "type jiangxiaoyu\ntap 请输入密码\ntype yu123456\n");
  return {
      // The news home asks for its categories once, at start: its cases spoil the start itself.
      {"home_status", true, {{"news home", "", kCategories, Attack::Status, "tap 点击屏幕重新加载\n", ""}}},
      {"home_stall", true, {{"news home", "", kCategories, Attack::Stall, "tap 点击屏幕重新加载\n", ""}}},
      {"news",
       true,
       {
           {"news list", "swipe down\n", kLists, Attack::Html, "swipe down\n", ""},
           {"news list", "swipe down\n", kLists, Attack::Cut, "swipe down\n", ""},
           {"news list", "swipe down\n", kLists, Attack::WrongTypes, "swipe down\n", ""},
           {"article", article, kShow, Attack::Empty, "tap 点击屏幕重新加载\n", kBack},
           {"article", article, kShow, Attack::Redirect, "tap 点击屏幕重新加载\n", kBack},
           {"article", article, kShow, Attack::HugeNumbers, "", kBack},
           {"comments", article + "idle 60\ntap news_comment\n", kComments, Attack::Reset, "swipe down\n",
            kBack + kBack},
           {"comments", article + "idle 60\ntap news_comment\n", kComments, Attack::Deep, "swipe down\n",
            kBack + kBack},
       }},
      {"live",
       true,
       {
           {"live list", live, kLive, Attack::Status, "swipe down\n", "", 404},
           {"live list", "swipe down\n", kLive, Attack::Stall, "swipe down\n", ""},
           {"live list", "swipe down\n", kLive, Attack::Nulls, "swipe down\n", ""},
           {"radio list", "tap 广播直播\n", kRadio, Attack::Html, "swipe down\n", ""},
           {"radio list", "swipe down\n", kRadio, Attack::Reset, "swipe down\n", ""},
           {"live player", push("live", "30;;5001"), kShow, Attack::Status, "tap 点击屏幕重新加载\n", kBack, 503},
           {"live player", push("live", "30;;5001"), kShow, Attack::WrongTypes, "tap 点击屏幕重新加载\n", kBack},
           {"on-demand page", vod, kShow, Attack::Cut, "", kBack},
           {"on-demand page", vod, kShow, Attack::Stall, "", kBack},
           {"on-demand page", vod, kShow, Attack::HugeNumbers, "", kBack},
           {"audio page", push("audio", "40;;7001"), kShow, Attack::Stall, "", kBack},
       }},
      {"services",
       true,
       {
           {"search", search, kSearch, Attack::Status, "tap 新闻\nreturn\n", "", 502},
           {"search", search, kSearch, Attack::Deep, "tap 新闻\nreturn\n", ""},
           {"public services", kMenu + "tap 便民服务\n", kLists, Attack::Empty, "swipe down\n", ""},
           {"public services", "swipe down\n", kLists, Attack::HugeNumbers, "swipe down\n", ""},
           {"chat notices", chat + "tap 公告消息\n", kNotices, Attack::Html, "swipe down\n", kBack},
           {"chat notices", chat + "tap 公告消息\n", kNotices, Attack::Stall, "swipe down\n", kBack},
           {"chat", chat + say, kPostText, Attack::Status, say, kBack},
           {"chat", chat + say, kPostText, Attack::Redirect, say, kBack},
       }},
      {"account",
       true,
       {
           {"user centre", "open UserCenterController {}\n", kSignCheck, Attack::Status, "", kBack},
           {"user centre", "open UserCenterController {}\n", kSignCheck, Attack::WrongTypes, "", kBack},
           {"my submissions", "open MyShotViewController {}\n", kShotList, Attack::Reset, "swipe down\n", kBack},
           {"my submissions", "open MyShotViewController {}\n", kShotList, Attack::Nulls, "swipe down\n", kBack},
           {"editor", "open ShotEditController {}\n", kShotConfig, Attack::Html, "tap 提交\n", kBack},
           // Limits beyond any sane size read as the defaults: the filled form posts, and the
           // editor closes itself once the post is in.
           {"editor", filledEditor, kShotConfig, Attack::HugeNumbers, "tap 提交\n", "idle 60\n", 500, false, kShotPost},
       }},
      {"store",
       true,
       {
           {"store", push("storedesc", ""), kStoreList, Attack::Status, "swipe down\n", kBack},
           {"store", push("storedesc", ""), kStoreList, Attack::HugeNumbers, "swipe down\n", kBack},
           // The list alone fails: its failure state says why, and its own retry asks again.
           {"store", push("storedesc", ""), kStoreList, Attack::Status, "tap 点击屏幕重新加载\n", kBack, 404},
           // The banner fails: the cover over the page says which failure, and its retry asks again.
           {"store banner", push("storedesc", ""), kStoreBanner, Attack::Html, "tap 点击屏幕重新加载\n", kBack},
           {"store banner", push("storedesc", ""), kStoreBanner, Attack::Empty, "tap 点击屏幕重新加载\n", kBack},
           {"store banner", push("storedesc", ""), kStoreBanner, Attack::Cut, "tap 点击屏幕重新加载\n", kBack},
           {"store banner", push("storedesc", ""), kStoreBanner, Attack::Deep, "tap 点击屏幕重新加载\n", kBack},
           // Leaves of the wrong type still make a banner: nothing failed, and a new visit asks again.
           {"store banner", push("storedesc", ""), kStoreBanner, Attack::WrongTypes, "", kBack},
           {"store banner", push("storedesc", ""), kStoreBanner, Attack::Status, "tap 点击屏幕重新加载\n", kBack},
           {"store banner", push("storedesc", ""), kStoreBanner, Attack::Status, "tap 点击屏幕重新加载\n", kBack, 404},
           {"store banner", push("storedesc", ""), kStoreBanner, Attack::Reset, "tap 点击屏幕重新加载\n", kBack},
           {"store banner", push("storedesc", ""), kStoreBanner, Attack::Redirect, "tap 点击屏幕重新加载\n", kBack},
           {"prizes", "open PrizeCenerController {}\nidle 60\ntap 我知道了\n", kPrizeList, Attack::Cut, "swipe down\n",
            kBack},
           {"prizes", "open PrizeCenerController {}\nidle 60\ntap 我知道了\n", kPrizeList, Attack::WrongTypes,
            "swipe down\n", kBack},
           {"prizes", "open PrizeCenerController {}\nidle 60\ntap 我知道了\n", kPrizeList, Attack::Status,
            "tap 点击屏幕重新加载\n", kBack},
           {"game", "open GameRoomController {\"roomId\":\"12\"}\n", kGameRoom, Attack::Stall, "", kBack},
           {"game", "open GameRoomController {\"roomId\":\"12\"}\n", kGameRoom, Attack::HugeNumbers, "", kBack},
       }},
      {"login",
       false,
       {
           {"login", toLogin + login, kLogin, Attack::Status, login, "", 500, true},
           {"login", login, kLogin, Attack::Reset, login, "", 500, true},
           {"login", login, kLogin, Attack::Nulls, login, "", 500, true},
       }},
  };
}

using program_support::Session;

// What the dump of a screen says a person reads: alert titles and messages, HUD texts, the texts of
// the views drawn.
struct Shown {
  std::vector<std::string> alerts;   // "title|message"
  std::vector<std::string> buttons;  // the first button of each alert
  std::vector<std::string> huds;     // "kind" or "kind \"text\""
  std::vector<std::string> texts;    // the text of every drawn view
  // A screen's loading view: its spinner still drawn, and a retry that gives no reason.
  bool loadingSpinner = false;
  bool retryWithoutReason = false;
};

std::string quoted(const std::string& line, size_t from) {
  auto open = line.find('"', from);
  if (open == std::string::npos) return {};
  auto close = line.find('"', open + 1);
  return close == std::string::npos ? std::string() : line.substr(open + 1, close - open - 1);
}

// A view's line of the dump reads `Label {x, y, w, h} <Screen> tag=N "text" hidden` (or
// `alpha=A` in place of `hidden`): the text stands between the line's first and last quote as the
// view shows it, quotes and line breaks included, so that a text of several lines goes on over the
// lines after its first. Nothing follows the text but whether the view is drawn.
Shown readShown(const std::string& segment) {
  Shown shown;
  std::istringstream lines(segment);
  std::string line;
  // The text read so far of a view whose text goes on over the next lines.
  std::optional<std::string> open;
  auto drawnAfter = [](const std::string& rest) { return rest != " hidden" && rest != " alpha=0"; };
  while (std::getline(lines, line)) {
    if (open) {
      const auto close = line.rfind('"');
      if (close == std::string::npos) {
        *open += "\n" + line;
        continue;
      }
      if (drawnAfter(line.substr(close + 1))) shown.texts.push_back(*open + "\n" + line.substr(0, close));
      open.reset();
      continue;
    }
    if (line.rfind("AlertView", 0) == 0) {
      const std::string title = quoted(line, 0);
      const auto messageAt = line.find("message=\"");
      const std::string message = messageAt == std::string::npos ? "" : quoted(line, messageAt + 8);
      shown.alerts.push_back(title + "|" + message);
      const auto buttonsAt = line.find("buttons=");
      shown.buttons.push_back(buttonsAt == std::string::npos ? "" : quoted(line, buttonsAt));
      continue;
    }
    if (line.rfind("HUD ", 0) == 0) {
      shown.huds.push_back(line.substr(4));
      continue;
    }
    if (line.rfind("ActionSheet", 0) == 0) continue;
    if (const auto first = line.find('"'); first != std::string::npos) {
      const auto last = line.rfind('"');
      if (last == first)
        open = line.substr(first + 1);
      else if (drawnAfter(line.substr(last + 1)))
        shown.texts.push_back(line.substr(first + 1, last - first - 1));
    }
    // A hidden view's line ends in "hidden", and nothing under it is listed.
    const bool drawn = !foundation::endsWith(line, " hidden");
    const std::string spinner = " tag=" + std::to_string(BaseViewController::kLoadingSpinnerTag);
    if (drawn && (foundation::endsWith(line, spinner) || line.find(spinner + " ") != std::string::npos))
      shown.loadingSpinner = true;
    if (drawn && line.find(" tag=" + std::to_string(BaseViewController::kLoadingLabelTag) + " \"" +
                           BaseViewController::kReloadText + "\"") != std::string::npos)
      shown.retryWithoutReason = true;
  }
  return shown;
}

// Words of the HTTP library and the parser that must never reach a person.
constexpr const char* kLibraryWords[] = {"Request failed", "Could not connect", "connection was lost", "HTTP redirects",
                                         "timed out",      "unsupported URL",   "could not be",        "hostname",
                                         "SSL error",      "Unsupported",       "cancelled",           "exception",
                                         "parse error",    "type_error"};

bool hasLibraryWords(const std::string& text) {
  for (const char* word : kLibraryWords)
    if (text.find(word) != std::string::npos) return true;
  return false;
}

// The reading of a screen as the shell prints it finds the library's English wherever a person
// reads it, and only there: the screen is printed by the same driver the shell prints with.
class ReadingAPrintedScreen : public UiWorld {};

TEST_F(ReadingAPrintedScreen, FindsTheLibrarysWordsInEveryTextAPersonReads) {
  struct Planted {
    std::string text;
    bool hidden;
    bool found;
  };
  const Planted cases[] = {
      {"Request failed: internal server error (500)", false, true},
      // Over two lines, and with quotes of its own.
      {"加载失败\nThe request timed out.", false, true},
      {"服务器说\"Could not connect to the server.\"", false, true},
      {"Unsupported result type", false, true},
      // What is not drawn is not read.
      {"Request failed: not found (404)", true, false},
      {"网络不给力，请稍后再试", false, false},
  };
  for (const auto& planted : cases) {
    auto screen = std::make_shared<ui::ViewController>();
    show(screen);
    auto label = std::make_shared<ui::Label>();
    label->setNumberOfLines(0);
    label->setText(planted.text);
    label->setFrame(ui::Rect(10, 100, 300, 60));
    label->setHidden(planted.hidden);
    screen->view()->addSubview(label);
    auto retry = ui::Button::withType(ui::ButtonType::System);
    retry->setTitle("点击重试", ui::ControlStateNormal);
    retry->setFrame(ui::Rect(10, 200, 300, 40));
    screen->view()->addSubview(retry);
    window->layoutIfNeeded();
    const std::string printed = driver.dump();
    const Shown shown = readShown(printed);
    bool found = false;
    for (const auto& text : shown.texts) found = found || hasLibraryWords(text);
    EXPECT_EQ(found, planted.found) << printed;
    EXPECT_NE(std::find(shown.texts.begin(), shown.texts.end(), "点击重试"), shown.texts.end()) << printed;
    if (!planted.hidden) {
      EXPECT_NE(std::find(shown.texts.begin(), shown.texts.end(), planted.text), shown.texts.end()) << printed;
    }
  }

  // A HUD's spinner with words of its own still turns.
  ui::ProgressHUD::shared().show("正在加载");
  const Shown turning = readShown(driver.dump());
  ui::ProgressHUD::shared().dismiss();
  ASSERT_EQ(turning.huds.size(), 1u);
  EXPECT_EQ(turning.huds[0].rfind("spinner", 0), 0u) << turning.huds[0];
}

// The seconds the `wait` and `idle` lines of a script pause at most.
double pauses(const std::string& lines) {
  double total = 0;
  std::istringstream in(lines);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("wait ", 0) == 0 || line.rfind("idle ", 0) == 0) total += std::atof(line.c_str() + 5);
  return total;
}

class HostileStationTest : public ::testing::TestWithParam<size_t> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sink.start(0));
    station.setLogServerPort(sink.port());
    station.setLogSink([](const std::string&) {});
    ASSERT_TRUE(station.start(0));
    proxy = std::make_unique<testing_support::SpoilingProxy>(station.port());
  }

  // The findings of one case, each a sentence.
  std::vector<std::string> runCase(Session& session, const Case& c, const std::string& picture);

  testing_support::TempDir dir;
  station::AnalyticsSink sink;
  station::Station station;
  std::unique_ptr<testing_support::SpoilingProxy> proxy;
};

std::vector<std::string> HostileStationTest::runCase(Session& session, const Case& c, const std::string& picture) {
  std::vector<std::string> found;
  // A case without lines of its own spoils the start: its rule was in place before the program
  // started, and its screen shows once the start-up advert has gone, as a person skips it.
  const bool atStart = c.reach.empty();
  const std::string reach = atStart ? std::string("skip 跳过\n") : c.reach;
  if (!atStart) proxy->spoil(c.match, c.attack, c.status);
  const int spoiledBefore = atStart ? 0 : proxy->spoiled(c.match);
  // A held reply must not hold the shell: the lines that open the screen take their own pauses and
  // little more (at start, the start's own time is no held reply's: the shell's answer while it is
  // held is asked below).
  const auto opening = std::chrono::steady_clock::now();
  if (!session.run(reach, kStepSeconds)) return {"the shell did not finish opening the screen"};
  const double opened = std::chrono::duration<double>(std::chrono::steady_clock::now() - opening).count();
  if (c.attack == Attack::Stall && !atStart && opened > pauses(reach) + kAnswerSeconds)
    found.push_back("opening the screen took " + std::to_string(static_cast<int>(opened)) +
                    " s while the reply was held");
  // The request may go out a moment after the screen opens.
  const auto asking = std::chrono::steady_clock::now() + std::chrono::duration<double>(kRequestSeconds);
  while (proxy->spoiled(c.match) == spoiledBefore && std::chrono::steady_clock::now() < asking)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (proxy->spoiled(c.match) == spoiledBefore) found.push_back("the screen never asked for " + c.match);

  if (c.attack == Attack::Stall) {
    if (!session.run("dump", kAnswerSeconds))
      found.push_back("the shell did not answer within " + std::to_string(static_cast<int>(kAnswerSeconds)) +
                      " s while the reply was held");
    proxy->release();
  }

  auto settled = session.run("idle 60\ndump", kStepSeconds);
  if (!settled) return {"the shell did not answer after the failure"};
  const Shown shown = readShown(*settled);
  std::string dismiss;
  for (size_t i = 0; i < shown.alerts.size(); ++i) {
    const std::string& alert = shown.alerts[i];
    if (alert == "|" || foundation::endsWith(alert, "|")) found.push_back("an alert without a message: " + alert);
    if (hasLibraryWords(alert)) found.push_back("the library's words in an alert: " + alert);
    if (!shown.buttons[i].empty()) dismiss += "tap " + shown.buttons[i] + "\n";
  }
  for (const auto& hud : shown.huds) {
    if (hud.rfind("spinner", 0) == 0) found.push_back("a spinner still turns after the failure: HUD " + hud);
    if (hud == "error" || hasLibraryWords(hud)) found.push_back("a HUD without a readable message: " + hud);
  }
  for (const auto& text : shown.texts)
    if (hasLibraryWords(text)) found.push_back("the library's words on screen: " + text);
  if (shown.loadingSpinner) found.push_back("a loading view's spinner still turns after the failure");
  if (shown.retryWithoutReason) found.push_back("a retry that does not say which failure it follows");

  auto look = session.run(dismiss + "idle 60\nscreenshot " + picture + "\ncheck", kStepSeconds);
  if (!look) return {"the shell did not answer taking the picture"};
  std::vector<ui::Rect> pictures, videos;
  std::istringstream lines(*look);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("check: picture ", 0) != 0 && line.rfind("check: video ", 0) != 0) continue;
    double x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(line.c_str() + line.find(' ', 7) + 1, "%lf %lf %lf %lf", &x, &y, &w, &h) == 4)
      (line[7] == 'v' ? videos : pictures).emplace_back(x, y, w, h);
  }
  auto image = ui::Image::withContentsOfFile(picture);
  if (!image || image->isEmpty()) {
    found.push_back("no picture was taken");
  } else {
    const double scale = image->pixelWidth() / 375.0;
    for (const auto& area :
         screen_tour::blackAreas(image->rgba(), image->pixelWidth(), image->pixelHeight(), scale, pictures, videos))
      found.push_back("pure black " + ui::toString(area));
    if (screen_tour::isBlank(image->rgba(), image->pixelWidth(), image->pixelHeight(), scale))
      found.push_back("the screen shows nothing below its bars");
  }

  // The way to try again asks the station again, now answering as it should.
  if (c.retryStaysSpoiled)
    proxy->release();
  else
    proxy->clear();
  const std::string asks = c.retryAsks.empty() ? c.match : c.retryAsks;
  const int before = proxy->arrived(asks);
  const std::string retry = c.retry.empty() ? c.leave + reach : c.retry;
  if (!session.run(retry + "\nidle 60", kStepSeconds)) return {"the shell did not answer trying again"};
  if (proxy->arrived(asks) == before)
    found.push_back("trying again (" + retry + ") did not send " + asks + " to the station");
  auto after = session.run("dump", kStepSeconds);
  std::string dismissAgain;
  if (after) {
    const Shown again = readShown(*after);
    for (size_t i = 0; i < again.alerts.size(); ++i) {
      if (!c.retryStaysSpoiled) found.push_back("an alert after trying again: " + again.alerts[i]);
      if (!again.buttons[i].empty()) dismissAgain += "tap " + again.buttons[i] + "\n";
    }
  }
  proxy->clear();
  if (!session.run(dismissAgain + c.leave, kStepSeconds)) found.push_back("the shell did not leave");
  return found;
}

TEST_P(HostileStationTest, EveryFailureIsSaidAndCanBeTriedAgain) {
  const Group group = groups()[GetParam()];
  std::vector<Case> cases;
  for (const auto& c : group.cases) {
    if (auto known = kKnownFailing.find(caseName(c)); known != kKnownFailing.end())
      std::printf("skipped, known to fail: %s (waits for %s)\n", known->first.c_str(), known->second.c_str());
    else
      cases.push_back(c);
  }
  if (cases.empty()) GTEST_SKIP() << "every case of the group is known to fail";
  ASSERT_TRUE(foundation::Bundle::selectEdition("VelMora"));
  const std::string home = dir.file("home");
  Json session = nullptr;
  if (group.signedIn) {
    session = testing_support::sampleReaderSession(station, "VelMora");
    ASSERT_TRUE(session.is_object() && session.contains("auth")) << session.dump();
  }
  ASSERT_TRUE(testing_support::prepareHomeRunBefore(home, session));
  const bool atStart = cases.front().reach.empty();
  if (atStart) proxy->spoil(cases.front().match, cases.front().attack, cases.front().status);
  Session tvapp(dir, {"--home", home, "--config-host", proxy->url("config/"), "--maker-host", proxy->url("maker/"),
                      "--store-lookup", proxy->url("store/lookup"), "--media", "clock"});
  ASSERT_TRUE(tvapp.started()) << tvapp.output();
  // Past the start-up advert (a case that spoils the start waits for it itself).
  if (!atStart) {
    ASSERT_TRUE(tvapp.run(program_support::kPastTheAdvert, 90)) << tvapp.output();
  }

  // The pictures and the program's output go to TVAPP_TOUR_PICTURES when that is set, to look at them.
  const char* keep = std::getenv("TVAPP_TOUR_PICTURES");
  const std::string folder = keep && *keep ? std::string(keep) : dir.path();
  int ran = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string name = caseName(c);
    ++ran;
    const auto start = std::chrono::steady_clock::now();
    const auto found = runCase(tvapp, c, folder + "/" + group.name + "-" + std::to_string(i) + ".png");
    std::printf("%s: %zu finding(s) in %.1f s\n", name.c_str(), found.size(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    for (const auto& f : found) ADD_FAILURE() << name << ": " << f;
    if (!tvapp.alive()) break;
  }
  tvapp.run("quit", kEndSeconds);
  const int status = tvapp.waitForExit(kEndSeconds) ? tvapp.status() : -1;
  const std::string output = tvapp.output();
  if (keep && *keep) foundation::paths::writeFileAtomically(folder + "/" + group.name + "-output.txt", output);
  EXPECT_EQ(status, 0) << output.substr(output.size() > 20000 ? output.size() - 20000 : 0);
  EXPECT_EQ(output.find("ERROR: AddressSanitizer"), std::string::npos);
  EXPECT_EQ(output.find("runtime error:"), std::string::npos);
  EXPECT_GT(ran, 0);
}

INSTANTIATE_TEST_SUITE_P(Groups, HostileStationTest, ::testing::Range<size_t>(0, 8),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return std::string(groups()[info.param].name);
                         });

}  // namespace
}  // namespace hostile_station

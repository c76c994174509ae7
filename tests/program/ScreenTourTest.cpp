// The screen tour: tvapp against the station, signed in as the station's sample reader, walks every
// row of the side menu, every tab of every pager, a push of every type and every screen the shell
// opens by name; each screen's picture and check must show nothing a person would call broken (see
// ScreenTour.h). One process per group of screens, so the groups run side by side.
//
// The pictures go to TVAPP_TOUR_PICTURES/<group> when that is set, to look at them.
#include "program/ScreenTour.h"
#include "support/ProgramHome.h"

#include "platform/foundation/Paths.h"
#include "station/AnalyticsSink.h"
#include "station/Station.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

namespace screen_tour {
namespace {

// Groups walked at once, how long a screen may take to settle (no request in flight, its web page
// drawn by the engine) before its picture, and how long a group may take at most, a guard against
// a hang alone. A screen that settles goes on at once; the longest wait is a group's first web
// page, which starts the web engine (its virtual display and its processes, sanitized), and on two
// cores with the others busy that took more than 15 seconds.
constexpr std::ptrdiff_t kGroupsAtOnce = 4;
constexpr double kSettleSeconds = 60;
constexpr int kGroupSeconds = 600;

// Faults the tour meets that changes under way mend; each entry names the fault it waits for, and
// goes once that change is in. None is left.
const std::vector<Known> kKnown = {};

// The days of a schedule's tabs ("12-08周二" … today), by the station's clock in its time zone.
std::vector<std::string> scheduleDays(int64_t now) {
  static const char* const kWeekdays[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
  std::vector<std::string> days;
  for (int back = 6; back >= 0; --back) {
    const time_t at = static_cast<time_t>(now + 8 * 3600 - back * 86400);
    std::tm day{};
    gmtime_r(&at, &day);
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d", day.tm_mon + 1, day.tm_mday);
    days.push_back(std::string(text) + kWeekdays[day.tm_wday]);
  }
  return days;
}

// A push as the shell delivers it: received while the application is in the background.
std::string pushSteps(const std::string& type, const std::string& value) {
  return "background\npush " + Json({{"type", type}, {"value", value}}).dump() + "\nforeground\n";
}

// Tabs of a pager already on screen, one stop each.
void addTabs(std::vector<Stop>& stops, const std::string& prefix, const std::vector<std::string>& tabs) {
  for (const auto& tab : tabs) stops.push_back({prefix + "-" + tab, "tap " + tab + "\n"});
}

// A stop reached from the side menu: open it and tap the row.
Stop menuRow(const std::string& row, const std::string& leave = "") {
  return {"menu-" + row, "tap menu_toggle\nidle 60\ntap " + row + "\n", leave};
}

struct Group {
  std::string name;
  std::vector<Stop> stops;
};

// Every group of the tour, each walked by one process.
std::vector<Group> tourGroups(const station::Station& station) {
  std::vector<Group> groups;
  const std::string back = "back\nidle 60\n";

  // Each row of the side menu, signed in (the forum asks for no login then).
  groups.push_back(
      {"menu",
       {menuRow("新闻"), menuRow("推荐"), menuRow("直播"), menuRow("生活"), menuRow("搜索"), menuRow("区县"),
        menuRow("论坛"), menuRow("实时路况"), menuRow("名人堂"), menuRow("便民服务"), menuRow("专题")}});

  // The entries of the life and public-service pages; a hotline asks before it calls.
  Group entries{"entries", {}};
  auto addEntries = [&](const std::string& page, const std::vector<std::string>& names) {
    for (size_t i = 0; i < names.size(); ++i) {
      const bool hotline = names[i].find("热线") != std::string::npos;
      entries.stops.push_back({page + "-" + names[i],
                               (i == 0 ? "tap menu_toggle\nidle 60\ntap " + page + "\nidle 60\n" : std::string()) +
                                   "tap " + names[i] + "\n",
                               hotline ? "tap 取消\n" : back, hotline ? "拨打" : ""});
    }
  };
  addEntries("生活", {"积分商城", "便民热线", "办事指南", "活动报名", "会员专区"});
  // The mini page's sub-menu pop-up, over the guide page.
  entries.stops[2].leave.clear();
  // The first back closes the pop-up, the second leaves the guide page.
  entries.stops.insert(entries.stops.begin() + 3, Stop{"生活-办事指南-热门服务", "tap 热门服务\n", back + back});
  addEntries("便民服务", {"办事指南", "民生视频", "服务集锦", "生活提示", "活动报名", "便民热线", "政务办事",
                          "新闻资讯", "出行提示", "服务热线"});
  groups.push_back(entries);

  // Every tab of the pagers the side menu leads to.
  Group tabs{"tabs", {}};
  auto addMenuTabs = [&](const std::string& row, const std::vector<std::string>& names) {
    tabs.stops.push_back({row + "-" + names[0], "tap menu_toggle\nidle 60\ntap " + row + "\nidle 60\ntap " + names[0]});
    addTabs(tabs.stops, row, std::vector<std::string>(names.begin() + 1, names.end()));
  };
  addMenuTabs("新闻", {"要闻", "本地", "社会", "文娱", "体育", "视频"});
  addMenuTabs("直播", {"电视直播", "广播直播"});
  addMenuTabs("名人堂", {"本土名人", "道德模范", "非遗传人"});
  // A person of the hall of fame opens a page of their own.
  tabs.stops.push_back({"名人堂-person", "tap 赵丽华\n", back});
  addMenuTabs("专题", {"本地新闻", "精彩专题", "趣味视频", "更多"});
  groups.push_back(tabs);

  // A push of every type the router knows, and one it does not. The audio page comes last of
  // those with a screen: its now-playing strip stays.
  const std::string web = station.hostUrl("mob") + "web/";
  struct Push {
    std::string type, value;
    bool opensScreen;
    std::string name = {};
  };
  const std::vector<Push> pushes = {
      {"storedesc", "", true},
      {"clhlocaleactivity", "12", true},
      {"url", web + "news.html", true},
      {"url", "1;" + web + "activity.html", true, "url-login"},
      {"outurl", web + "news.html", false},
      {"app_ios", "tvapp;;123456", false},
      {"live", "30;;5001", true},
      {"phonegap", "x;;" + web + "news.html", true},
      {"vod", "40;;9001", true},
      {"cat_big", "310", true},
      {"cat_small", "301", true},
      {"images", "12;;3402", true},
      {"new", "12;;3400", true},
      {"microlive", "801", true},
      {"audio", "40;;7001", true},
      {"nosuchtype", "1", false},
  };
  Group push{"push", {}};
  for (const auto& p : pushes)
    push.stops.push_back({"push-" + (p.name.empty() ? p.type : p.name), pushSteps(p.type, p.value),
                          p.opensScreen ? back : std::string()});
  // A type the router does not know: the message that asks for a newer version.
  push.stops.back().alert = "当前版本不支持该跳转类型";
  push.stops.back().leave = "tap 好的\n";
  groups.push_back(push);

  // Every screen the shell opens by name (tvapp --help lists them). The prize notice over the
  // prize centre is confirmed before leaving, as a person must.
  const std::vector<std::pair<std::string, std::string>> screens = {
      {"ConversationCenterController", R"({"channel":1})"},
      {"GameCenterController", R"({"switchValue":"7;;FM;;音乐广播;;1"})"},
      {"GameRoomController", R"({"roomId":"12"})"},
      {"MediaCenterController",
       R"({"live_catid":"30","vod_catlist_catid":"40","vod_banner_catid":"60","vodMoreCatid":"61"})"},
      {"MyShotViewController", "{}"},
      {"PrizeCenerController", "{}"},
      {"QrCodeController", "{}"},
      {"ShotEditController", "{}"},
      {"StroeViewController", "{}"},
      {"UserAddressController", "{}"},
      {"UserCenterController", "{}"},
      {"UserEditMobileController", "{}"},
      {"UserEditPasswordController", "{}"},
      {"UserNameEditController", "{}"},
      {"VideoPlayViewController", R"({"videoUrl":")" + station.hostUrl("mob") + R"(media/pattern.mp4"})"},
      {"VideoRecordingViewController", "{}"},
  };
  Group open{"open", {}};
  for (const auto& [screen, inputs] : screens)
    open.stops.push_back({"open-" + screen, "open " + screen + " " + inputs,
                          (screen == "PrizeCenerController" ? "tap 我知道了\n" : "") + back});
  // The detail of a post of pictures only: no empty video row over them.
  open.stops.push_back(
      {"myshot-pictures-only", "open MyShotViewController {}\nidle 60\ntap 滨江公园的樱花开了\n", back + back});
  // Last, as it cannot be left while its upload runs: the editor after a picture is picked, the
  // text typed and the upload started (this station runs no FTP server), the attachment's state
  // in sight.
  open.stops.push_back({"editor-typed",
                        "open ShotEditController {}\nidle 60\ntap #attachment1\nidle 60\ntap 从相册中选择\nidle 60\n"
                        "pick " TVSTATION_DATA_DIR
                        "/pictures/news_2.png\nidle 60\ntap 请输入标题\ntype 滨江步道的夜景\n"
                        "tap #contentTextView\ntype 今晚在滨江步道拍到的灯光和江面。\ntap 上传附件\n",
                        ""});
  groups.push_back(open);

  // The television page's tabs and the seven days of its schedule.
  const auto days = scheduleDays(station.nowTime());
  Group tv{"tv", {{"tv-详情", "tap menu_toggle\nidle 60\ntap 直播\nidle 60\ntap 新闻综合频道\n"}}};
  addTabs(tv.stops, "tv", {"评论", "回放"});
  std::vector<std::string> dates;
  for (const auto& day : days) dates.push_back(day.substr(0, 5));
  // Each day tab shows the date over the weekday: the date is what a finger aims at.
  addTabs(tv.stops, "tv-schedule", dates);
  groups.push_back(tv);

  // The radio list's schedule with its seven days (each tab shows the weekday over the date), and
  // a station's page.
  Group radio{"radio",
              {{"radio-schedule", "tap menu_toggle\nidle 60\ntap 直播\nidle 60\ntap 广播直播\nidle 60\ntap 回放\n"}}};
  addTabs(radio.stops, "radio-schedule", dates);
  radio.stops.back().leave = back;
  radio.stops.push_back({"radio-交通广播", "tap 交通广播\n"});
  radio.stops.push_back({"radio-sleep-timer", "tap fm_timing\n"});
  groups.push_back(radio);

  // The tabs of the pages that pushes and the shell's open reach: on-demand video, live report,
  // store, conversations, prizes, the media centre and, last for its now-playing strip, audio.
  Group pages{"pages", {{"vod-剧集", pushSteps("vod", "40;;9001")}}};
  addTabs(pages.stops, "vod", {"详情", "评论"});
  pages.stops.back().leave = back;
  pages.stops.push_back({"microlive-直播", pushSteps("microlive", "801")});
  addTabs(pages.stops, "microlive", {"评论"});
  pages.stops.back().leave = back;
  pages.stops.push_back({"store-积分奖品", pushSteps("storedesc", "")});
  addTabs(pages.stops, "store", {"Zolla乐奖"});
  pages.stops.back().leave = back;
  pages.stops.push_back({"conversation-在线互动", "open ConversationCenterController {\"channel\":1}\n"});
  addTabs(pages.stops, "conversation", {"公告消息"});
  pages.stops.back().leave = back;
  pages.stops.push_back({"prizes-已确定", "open PrizeCenerController {}\nidle 60\ntap 我知道了\n"});
  addTabs(pages.stops, "prizes", {"未确定"});
  pages.stops.back().leave = back;
  pages.stops.push_back({"mediacentre-直播", std::string("open MediaCenterController ") + screens[3].second + "\n"});
  addTabs(pages.stops, "mediacentre", {"点播"});
  pages.stops.back().leave = back;
  pages.stops.push_back({"audio-详情", pushSteps("audio", "40;;7001")});
  addTabs(pages.stops, "audio", {"评论", "相关"});
  // With the now-playing strip up, the conversations' input box.
  pages.stops.push_back(
      {"strip-conversation", back + "open ConversationCenterController {\"channel\":1}\nidle 60\ntap #messageText\n"});
  groups.push_back(pages);

  // The user centre and what it opens; the sign-in last, its message over the centre.
  // An article kept as a favourite and an on-demand video watched first, so the favourites and the
  // history have a row to edit.
  Group user{"user",
             {{"user-article", pushSteps("new", "12;;3400") + "idle 60\ntap news_collection\n", back},
              {"user-vod", pushSteps("vod", "40;;9001"), back},
              {"user-centre", "open UserCenterController {}\n"}}};
  for (const char* row : {"我的收货地址", "关于我们", "系统设置", "个人资料"})
    user.stops.push_back({std::string("user-") + row, std::string("tap ") + row + "\n", back});
  for (const char* row : {"浏览历史", "我的收藏"}) {
    user.stops.push_back({std::string("user-") + row, std::string("tap ") + row + "\n"});
    user.stops.push_back({std::string("user-") + row + "-编辑", "tap 编辑\n", back});
  }
  user.stops.push_back({"user-我的奖品", "tap 我的奖品\n", "tap 我知道了\n" + back});
  user.stops.push_back({"user-签到", "tap 签到\n"});
  groups.push_back(user);

  // A back with each kind of thing over a screen closes that thing and leaves the screen, and a
  // picture taken while a screen slides away shows the screen coming back. (The tour's players
  // play no stream, so the full-screen player is left to the video tests.)
  Group backs{"back", {}};
  const std::string article = pushSteps("new", "12;;3400") + "idle 60\n";
  auto sheetBack = [&](const std::string& name, const std::string& steps, const std::string& shows,
                       const std::string& hides, const std::string& leave) {
    Stop stop{"back-" + name, steps + "idle 60\nback\n", leave};
    stop.shows = shows;
    stop.hides = hides;
    backs.stops.push_back(stop);
  };
  sheetBack("comment-sheet", article + "tap 写评论...\n", "写评论...", "发送", back);
  sheetBack("editor-picture-sheet", "open ShotEditController {}\nidle 60\ntap #attachment1\n", "请输入标题",
            "从相册中选择", back);
  sheetBack(
      "sleep-timer",
      "tap menu_toggle\nidle 60\ntap 直播\nidle 60\ntap 广播直播\nidle 60\ntap 交通广播\nidle 60\ntap fm_timing\n",
      "交通广播", "定时停止播放", back);
  // An article of the news list, pushed onto the list's navigation, slides away.
  Stop sliding{"back-during-the-slide",
               "tap menu_toggle\nidle 60\ntap 新闻\nidle 60\ntap 市政府召开常务会议 研究部署今冬明春保供稳价工作\nidle "
               "60\nback\n"};
  sliding.settle = false;
  backs.stops.push_back(sliding);
  groups.push_back(backs);
  return groups;
}

class ScreenTourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sink.start(0));
    station.setLogServerPort(sink.port());
    station.setLogSink([](const std::string&) {});
    ASSERT_TRUE(station.start(0));
    // A session of the station's sample reader, which each group's installation keeps from an
    // earlier run.
    user = testing_support::sampleReaderSession(station, "VelMora");
    ASSERT_TRUE(user.is_object() && user.contains("auth")) << user.dump();
  }

  testing_support::TempDir dir;
  station::AnalyticsSink sink;
  station::Station station;
  Json user;
};

// The groups run side by side (a few at a time: most of a group's time is its pauses), each in
// its own installation; TVAPP_TOUR_GROUPS=menu,push walks only those.
TEST_F(ScreenTourTest, EveryScreenAsAPersonSeesIt) {
  const char* keep = std::getenv("TVAPP_TOUR_PICTURES");
  const char* only = std::getenv("TVAPP_TOUR_GROUPS");
  std::vector<Group> groups;
  for (auto& group : tourGroups(station))
    if (!only || !*only || ("," + std::string(only) + ",").find("," + group.name + ",") != std::string::npos)
      groups.push_back(std::move(group));

  struct Walk {
    int status = -1;
    std::string output;
    std::vector<Finding> findings;
    double seconds = 0;
  };
  std::vector<Walk> walks(groups.size());
  std::counting_semaphore<> slots(kGroupsAtOnce);
  std::vector<std::thread> threads;
  for (size_t g = 0; g < groups.size(); ++g) {
    const std::string folder = dir.file(groups[g].name);
    const std::string pictures = keep && *keep ? std::string(keep) + "/" + groups[g].name : folder + "/pictures";
    ASSERT_TRUE(foundation::paths::createDirectories(pictures));
    // An installation that has run before (no welcome pages) and keeps the reader's session.
    ASSERT_TRUE(testing_support::prepareHomeRunBefore(folder + "/home", user));
    ASSERT_TRUE(foundation::paths::writeFileAtomically(folder + "/tour.txt",
                                                       tourScript(groups[g].stops, pictures, kSettleSeconds)));
    threads.emplace_back([&, g, folder, pictures] {
      slots.acquire();
      const auto start = std::chrono::steady_clock::now();
      const std::string out = pictures + "/output.txt";
      walks[g].status = program_support::runTvapp(
          {"--home", folder + "/home", "--config-host", station.hostUrl("config"), "--maker-host",
           station.hostUrl("maker"), "--store-lookup", station.hostUrl("store") + "lookup", "--media", "clock",
           "--capture", "stand-in", "--script", folder + "/tour.txt"},
          {}, out, kGroupSeconds);
      walks[g].seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      slots.release();
      foundation::paths::readFile(out, walks[g].output);
      walks[g].findings = readTour(walks[g].output, groups[g].stops, pictures);
    });
  }
  for (auto& thread : threads) thread.join();

  std::vector<bool> met(kKnown.size(), false);
  for (size_t g = 0; g < groups.size(); ++g) {
    std::printf("group %s: %zu screens in %.1f s\n", groups[g].name.c_str(), groups[g].stops.size(), walks[g].seconds);
    EXPECT_EQ(walks[g].status, 0) << groups[g].name << "\n" << walks[g].output;
    std::vector<bool> used;
    for (const auto& finding : unknownFindings(walks[g].findings, kKnown, used))
      ADD_FAILURE() << groups[g].name << ": " << toString(finding);
    for (size_t i = 0; i < used.size(); ++i) met[i] = met[i] || used[i];
  }
  // A known fault no group met is mended: its entry can go (said only when every group ran).
  for (size_t i = 0; i < kKnown.size(); ++i)
    if (met[i] || !only || !*only)
      std::printf("%s: %s [%s] %s (waits for %s)\n", met[i] ? "known fault met" : "known fault not met, remove it",
                  kKnown[i].kind, kKnown[i].stop, kKnown[i].detail, kKnown[i].waitsFor);
}

}  // namespace
}  // namespace screen_tour

// tvapp itself, started as a person starts it: its flags and environment point it at a station,
// a script drives the shell, and the program ends after the last command.
#include "program/RunTvapp.h"
#include "support/ProgramHome.h"
#include "support/TempDir.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Image.h"
#include "station/AnalyticsSink.h"
#include "station/Station.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sink.start(0));
    station.setLogServerPort(sink.port());
    station.setLogSink([](const std::string&) {});
    ASSERT_TRUE(station.start(0));
    script = writeScript("script.txt", "idle 60\nquit\n");
    home = dir.file("home");
  }
  // The home folder of an installation that has run this version before: the welcome pages are
  // behind it, and so is the first start that drops a leftover session.
  void startedBefore() {
    ASSERT_TRUE(foundation::Bundle::selectEdition("VelMora"));
    ASSERT_TRUE(testing_support::prepareHomeRunBefore(home));
  }
  std::string writeScript(const std::string& name, const std::string& text) {
    std::string path = dir.file(name);
    EXPECT_TRUE(foundation::paths::writeFileAtomically(path, text));
    return path;
  }
  // tvapp on the station in its own home folder, running the script; its exit status.
  int runScript(const std::string& scriptPath, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--home",   home,      "--config-host", station.hostUrl("config"),
                                     "--script", scriptPath};
    args.insert(args.end(), more.begin(), more.end());
    return program_support::runTvapp(args, {}, dir.file("out.txt"));
  }
  std::string output() const {
    std::string text;
    foundation::paths::readFile(dir.file("out.txt"), text);
    return text;
  }
  std::vector<station::Request> requests(const std::string& action) const {
    std::vector<station::Request> out;
    for (auto& r : station.requestLog())
      if (r.action == action) out.push_back(r);
    return out;
  }
  // The screens whose page views reached the log server, in arrival order.
  std::vector<std::string> pageViews() const {
    std::vector<std::string> out;
    for (const auto& r : sink.records())
      if (r.decoded && r.json.contains("record") && r.json["record"].value("action", "") == "pageview")
        out.push_back(r.json["record"].value("ctx", ""));
    return out;
  }
  // The part of the output after the echo of a script line (from its first occurrence on).
  std::string outputAfter(const std::string& echoedLine) const {
    const std::string text = output();
    auto at = text.find("> " + echoedLine + "\n");
    return at == std::string::npos ? std::string() : text.substr(at);
  }

  testing_support::TempDir dir;
  station::AnalyticsSink sink;
  station::Station station;
  std::string script;
  std::string home;
};

TEST_F(ProgramTest, FlagsChooseEditionHomeAndConfigurationHost) {
  ASSERT_EQ(program_support::runTvapp(
                {"--edition", "CorLen", "--home", home, "--config-host", station.hostUrl("config"), "--script", script},
                {}, dir.file("out.txt")),
            0)
      << output();
  auto adverts = requests("mob.php?m=mobile&c=showposter&a=newst");
  ASSERT_EQ(adverts.size(), 1u) << output();
  EXPECT_EQ(adverts[0].edition, "CorLen");
  EXPECT_EQ(adverts[0].params["spaceid"], 12);
  EXPECT_EQ(requests("api.php?os=iPhone").size(), 1u);
  // The shell printed the start-up view over the least main screen and its menu entries.
  const std::string text = output();
  EXPECT_NE(text.find("AdvertStartView"), std::string::npos);
  EXPECT_NE(text.find("<MainViewController>"), std::string::npos);
  EXPECT_NE(text.find("\"新闻\""), std::string::npos);
  EXPECT_NE(text.find("> quit"), std::string::npos);
  EXPECT_TRUE(foundation::paths::exists(home + "/Library/Preferences/defaults.json"));
}

TEST_F(ProgramTest, EnvironmentNamesTheConfigurationHostAndBadFlagsAreRefused) {
  ASSERT_EQ(
      program_support::runTvapp({"--edition", "TamSel", "--home", home, "--script", script},
                                {std::string("TVAPP_CONFIG_HOST=") + station.hostUrl("config")}, dir.file("out.txt")),
      0)
      << output();
  auto adverts = requests("mob.php?m=mobile&c=showposter&a=newst");
  ASSERT_EQ(adverts.size(), 1u) << output();
  EXPECT_EQ(adverts[0].edition, "TamSel");
  EXPECT_EQ(adverts[0].params["spaceid"], 15);  // edition 4 on screen class 3

  EXPECT_EQ(program_support::runTvapp({"--colour", "red"}, {}, dir.file("out.txt")), 2) << output();
  EXPECT_NE(output().find("unknown option --colour"), std::string::npos);
  EXPECT_EQ(program_support::runTvapp({"--edition", "Nowhere", "--home", home}, {}, dir.file("out.txt")), 2)
      << output();
  EXPECT_EQ(program_support::runTvapp({"--script"}, {}, dir.file("out.txt")), 2) << output();
}

// The run path of the README: the program against a station, a script that waits, dumps and
// quits. The main screen is up with its first page, and the menu button opens the side menu.
TEST_F(ProgramTest, ReadmeRunPathShowsTheMainScreenAndItsMenu) {
  startedBefore();
  ASSERT_EQ(runScript(writeScript(
                "readme.txt", std::string(program_support::kPastTheAdvert) + "dump\ntap menu_toggle\nidle 60\nquit\n")),
            0)
      << output();
  const std::string dumped = outputAfter("dump");
  ASSERT_FALSE(dumped.empty()) << output();
  EXPECT_EQ(dumped.find("AdvertStartView"), std::string::npos) << "the start-up view is gone by now";
  EXPECT_NE(dumped.find("<NewsCenterController>"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("<SideMenuContainerViewController>"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("image=menu_toggle"), std::string::npos) << dumped;

  const std::string menu = outputAfter("tap menu_toggle");
  ASSERT_FALSE(menu.empty()) << output();
  EXPECT_EQ(menu.find("tap: nothing on screen"), std::string::npos) << menu;
  for (const char* row : {"\"新闻\"", "\"直播\"", "\"生活\"", "\"搜索\"", "\"区县\"", "\"论坛\""})
    EXPECT_NE(menu.find(row), std::string::npos) << row << "\n" << menu;
  EXPECT_NE(menu.find("<LeftViewController>"), std::string::npos) << menu;
}

// A person in the shell opens the side menu with the menu button or a pan and reaches every row;
// the forum asks for a login first.
TEST_F(ProgramTest, EveryMenuRowIsReachedFromTheShell) {
  startedBefore();
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"直播", "ZhiBoPageViewController"}, {"生活", "LifeCenterController"}, {"搜索", "SearchController"},
      {"区县", "CountyController"},        {"新闻", "NewsCenterController"}, {"论坛", "LoginController"}};
  std::string text = program_support::kPastTheAdvert;
  bool byPan = false;
  for (const auto& [row, screen] : rows) {
    text += byPan ? "pan 200 0\n" : "tap menu_toggle\n";
    text += "idle 60\ntap " + row + "\nidle 60\ndump\n";
    byPan = !byPan;
  }
  text += "back\nidle 60\nquit\n";
  ASSERT_EQ(runScript(writeScript("rows.txt", text)), 0) << output();

  const std::string all = output();
  size_t from = all.find("> skip 跳过\n");
  for (const auto& [row, screen] : rows) {
    size_t tap = all.find("> tap " + row + "\n", from);
    ASSERT_NE(tap, std::string::npos) << row << "\n" << all;
    size_t dump = all.find("> dump\n", tap);
    ASSERT_NE(dump, std::string::npos) << row;
    const std::string shown = all.substr(dump, all.find("\n> ", dump) - dump);
    EXPECT_NE(shown.find("<" + screen + ">"), std::string::npos) << row << "\n" << shown;
    from = dump;
  }
  EXPECT_EQ(all.find("tap: nothing on screen"), std::string::npos) << all;
}

// Leaving a screen reports its page view, and the record reaches the log server.
TEST_F(ProgramTest, PageViewsOfTheScreensLeftReachTheLogServer) {
  startedBefore();
  ASSERT_EQ(runScript(writeScript("pageviews.txt", std::string(program_support::kPastTheAdvert) +
                                                       "tap menu_toggle\nidle 60\ntap 直播\nidle 60\n"
                                                       "tap menu_toggle\nidle 60\ntap 新闻\nidle 60\nquit\n")),
            0)
      << output();
  auto views = pageViews();
  std::set<std::string> screens(views.begin(), views.end());
  EXPECT_TRUE(screens.count("NewsCenterController")) << ::testing::PrintToString(views) << "\n" << output();
  EXPECT_TRUE(screens.count("ZhiBoPageViewController")) << ::testing::PrintToString(views);
}

// With a session kept from an earlier run, the arrival of the configuration fetches the FTP
// account of the reader submissions, and the account is kept.
TEST_F(ProgramTest, StoredSessionFetchesAndKeepsTheFtpAccount) {
  // A real session of the station's sample reader, signed in by the same request layer.
  Json user = testing_support::sampleReaderSession(station, "VelMora");
  ASSERT_TRUE(user.is_object() && user.contains("auth")) << user.dump();
  const std::string token = user["auth"].get<std::string>();

  // The home folder of an installation that signed in before: the record in the keychain, and the
  // installation's first start behind it.
  ASSERT_TRUE(testing_support::prepareHomeRunBefore(home, user));
  station.clearRequestLog();

  ASSERT_EQ(runScript(writeScript("ftp.txt", "idle 60\nquit\n"), {"--edition", "VelMora"}), 0) << output();
  auto fetches = requests("api/common/ftpaccount");
  ASSERT_EQ(fetches.size(), 1u) << output();
  EXPECT_EQ(fetches[0].params.value("auth", ""), token);
  foundation::UserDefaults kept(home + "/Library/Preferences/defaults.json");
  EXPECT_EQ(kept.stringForKey("FTPUserName").value_or(""), "ftp") << output();
  EXPECT_FALSE(kept.hasKey("FTPPassword")) << "the password lives in the keychain only";
}

// The start-up advert's picture is fetched from the station and drawn over the blank start-up
// screen: the screen pictures show the poster's red banner.
TEST_F(ProgramTest, AdvertPictureIsFetchedAndDrawn) {
  startedBefore();
  const std::string shots = dir.file("shots");
  // A picture once every request of the start is answered: the advert is up for three seconds
  // after its reply.
  ASSERT_EQ(runScript(writeScript("advert.txt", "idle 60\nquit\n"), {"--screenshots", shots}), 0) << output();
  EXPECT_EQ(requests("pictures/winter_festival.png").size(), 1u) << output();

  // The poster's banner is RGB(200, 40, 50); neither the start-up image nor a blank view has it.
  size_t mostBanner = 0;
  for (int i = 1; i <= 13; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/%03d.png", i);
    auto picture = ui::Image::withContentsOfFile(shots + name);
    if (!picture) continue;
    const auto& rgba = picture->rgba();
    size_t banner = 0;
    for (size_t p = 0; p + 3 < rgba.size(); p += 4)
      if (std::abs(rgba[p] - 200) < 12 && std::abs(rgba[p + 1] - 40) < 12 && std::abs(rgba[p + 2] - 50) < 12) ++banner;
    mostBanner = std::max(mostBanner, banner);
  }
  // The banner covers about a tenth of the poster.
  EXPECT_GT(mostBanner, 5000u) << output();
}

}  // namespace

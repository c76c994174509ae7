// tvapp's shell opens the media centre, which no menu entry reaches, with `open`; the person then
// unfolds the television list and turns to the on-demand catalogue.
#include "program/RunTvapp.h"
#include "support/ProgramHome.h"
#include "support/TempDir.h"
#include "view/common/OpenableScreens.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"
#include "station/Station.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace media_centre_program {
namespace {

class MediaCentreProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    station.setLogSink([](const std::string&) {});
    ASSERT_TRUE(station.start(0));
    // Seven channels, so the television section folds.
    station.addAction("mob", "mob.php?m=mobile&c=norviplay&a=live&_version=v2", [](const station::Request&) {
      Json tvs = Json::array(), fms = Json::array();
      for (int i = 1; i <= 7; ++i) tvs.push_back({{"id", std::to_string(i)}, {"title", "频道" + std::to_string(i)}});
      fms.push_back({{"id", "81"}, {"title", "交通广播"}});
      return station::Reply::ok({{"lists", Json::array({{{"data", tvs}}, {{"data", fms}}})}});
    });
    home = dir.file("home");
    // An installation that has run before: no welcome pages.
    ASSERT_TRUE(foundation::Bundle::selectEdition("VelMora"));
    ASSERT_TRUE(testing_support::prepareHomeRunBefore(home));
  }

  int run(const std::string& text, std::vector<std::string> more = {}) {
    const std::string script = dir.file("script.txt");
    EXPECT_TRUE(foundation::paths::writeFileAtomically(script, text));
    std::vector<std::string> args = {"--home", home, "--config-host", station.hostUrl("config"), "--script", script};
    args.insert(args.end(), more.begin(), more.end());
    return program_support::runTvapp(args, {}, dir.file("out.txt"));
  }
  std::string output() const {
    std::string text;
    foundation::paths::readFile(dir.file("out.txt"), text);
    return text;
  }
  // What the shell printed after the echo of a script line, up to the next command.
  std::string shownAfter(const std::string& line, size_t from = 0) const {
    const std::string text = output();
    auto at = text.find("> " + line + "\n", from);
    if (at == std::string::npos) return {};
    auto end = text.find("\n> ", at + 1);
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
  size_t count(const std::string& text, const std::string& what) const {
    size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  size_t requestsOf(const std::string& action, const std::string& catid = "") const {
    size_t n = 0;
    for (auto& r : station.requestLog())
      n += r.action == action && (catid.empty() || r.params.value("catid", std::string()) == catid);
    return n;
  }

  testing_support::TempDir dir;
  station::Station station;
  std::string home;
};

TEST_F(MediaCentreProgramTest, ShellOpensTheMediaCentreWithItsCategories) {
  ASSERT_EQ(run(std::string(program_support::kPastTheAdvert) +
                "open MediaCenterController {\"live_catid\":\"30\",\"vod_catlist_catid\":\"40\","
                "\"vod_banner_catid\":\"60\",\"vodMoreCatid\":\"61\"}\n"
                "idle 60\ndump\ntap 展开更多\ndump\ntap 点播\nidle 60\ndump\n"
                "open MediaCenterController {\"colour\":\"red\"}\nopen NoSuchScreen\nquit\n"),
            0)
      << output();
  const std::string live = shownAfter("dump");
  EXPECT_NE(live.find("<MediaCenterController>"), std::string::npos) << output();
  EXPECT_EQ(count(live, "MediaLiveListTvCell"), 6u) << live;
  EXPECT_NE(live.find("展开更多"), std::string::npos) << live;
  const std::string unfolded = shownAfter("tap 展开更多");
  EXPECT_EQ(count(unfolded, "MediaLiveListTvCell"), 7u) << unfolded;
  EXPECT_NE(unfolded.find("折叠显示"), std::string::npos) << unfolded;
  const std::string vod = shownAfter("idle 60", output().find("> tap 点播"));
  EXPECT_NE(vod.find("百姓生活"), std::string::npos) << vod;
  EXPECT_NE(vod.find("\"展开\""), std::string::npos) << vod;
  EXPECT_EQ(requestsOf("mob.php?m=mobile&c=index&a=categorys&_version=v2"), 1u);
  // The on-demand banner; the news home behind the media centre asks for its own lists.
  EXPECT_EQ(requestsOf("mob.php?m=mobile&c=index&a=lists&_version=v2", "60"), 1u);
  EXPECT_GE(requestsOf("mob.php?m=mobile&c=norviplay&a=live&_version=v2"), 1u);
  EXPECT_NE(output().find("open: MediaCenterController takes no input \"colour\""), std::string::npos);
  EXPECT_NE(output().find("open: no screen \"NoSuchScreen\""), std::string::npos);
}

TEST_F(MediaCentreProgramTest, HelpListsTheScreensTheShellOpens) {
  ASSERT_EQ(program_support::runTvapp({"--help"}, {}, dir.file("out.txt")), 0);
  EXPECT_NE(output().find("open MediaCenterController {\"live_catid\""), std::string::npos) << output();
  // The help registers only the files that add such screens: it lists every screen the program's
  // whole registration (this process's) has, each with its inputs, and no other.
  const auto screens = OpenableScreens::list();
  ASSERT_FALSE(screens.empty());
  for (const auto& [name, inputs] : screens)
    EXPECT_NE(output().find("\n  open " + name + " " + inputs + "\n"), std::string::npos) << name << "\n" << output();
  EXPECT_EQ(count(output(), "\n  open "), screens.size()) << output();
  // The screens nothing opens are those the application's openers do not reach: the avatar opens
  // the user centre, whose rows open the addresses, the prizes and the reader's own submissions,
  // and the services' page opens the store.
  const auto opened = output().find("Screens the application opens");
  ASSERT_NE(opened, std::string::npos) << output();
  const std::string unreached = output().substr(0, opened);
  for (const char* name : {"MyShotViewController", "UserCenterController", "UserAddressController",
                           "PrizeCenerController", "StroeViewController", "ShotEditController"}) {
    EXPECT_EQ(unreached.find("open " + std::string(name) + " "), std::string::npos) << name << "\n" << output();
    EXPECT_NE(output().find("open " + std::string(name) + " ", opened), std::string::npos) << name;
  }
  EXPECT_NE(unreached.find("open MediaCenterController "), std::string::npos) << output();
}

TEST_F(MediaCentreProgramTest, HelpNamesEveryKeyTheWindowTakes) {
  ASSERT_EQ(program_support::runTvapp({"--help"}, {}, dir.file("out.txt")), 0);
  for (const char* key :
       {"Escape",       "Alt+Left",  "Alt+Right", "back button", "forward button", "middle click", "Return",
        "Tab",          "Shift+Tab", "Backspace", "Delete",      "Ctrl+Backspace", "Ctrl+Delete",  "Home",
        "End",          "Ctrl+Left", "Page Up",   "Page Down",   "Space",          "Ctrl+Home",    "Ctrl+A",
        "Ctrl+C",       "Ctrl+X",    "Ctrl+V",    "Ctrl+Insert", "Shift+Delete",   "Shift+Insert", "Ctrl+Z",
        "Ctrl+Shift+Z", "Ctrl+Y",    "F5",        "F6",          "Ctrl+Q",         "Ctrl+W",       "wheel"})
    EXPECT_NE(output().find(key), std::string::npos) << key << "\n" << output();
}

}  // namespace
}  // namespace media_centre_program

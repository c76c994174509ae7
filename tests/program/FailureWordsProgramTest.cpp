// The failures a person meets in the running program against the station are said in Chinese, the
// platform's own descriptions included (the player's, the photo library's, the picture downloads'),
// and a share the machine has no program for is said rather than dropped: tvapp's text shell,
// driven by taps at what it draws.
#include "program/ShellSession.h"
#include "support/ProgramHome.h"
#include "support/TempDir.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"
#include "platform/media/MediaErrorText.h"
#include "platform/ui/PhotoLibrary.h"
#include "station/Station.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace failure_words_program {
namespace {

using program_support::Session;

// The screen the last `dump` of a run printed (every command prints the screen it leaves).
std::string lastDump(const std::string& run) {
  const auto at = run.rfind("> dump\n");
  return at == std::string::npos ? std::string() : run.substr(at);
}

// The alerts of the last printed screen, each as title|message|buttons.
std::vector<std::string> alertsOf(const std::string& run) {
  std::vector<std::string> out;
  std::istringstream lines(lastDump(run));
  std::string line;
  static const std::regex alert(R"re(^AlertView "([^"]*)" message="([^"]*)" buttons=\[(.*)\])re");
  std::smatch m;
  while (std::getline(lines, line))
    if (std::regex_search(line, m, alert)) out.push_back(m[1].str() + "|" + m[2].str() + "|" + m[3].str());
  return out;
}

// The texts of the last printed screen a person reads (between quotes) that hold a sentence of Latin words:
// a library's or the system's English ("Could not connect to the server.").
std::vector<std::string> latinSentencesOf(const std::string& run) {
  std::vector<std::string> out;
  static const std::regex quoted("\"([^\"]*)\"");
  static const std::regex sentence("[A-Za-z]{2,}[ ,.:;'’-]+[A-Za-z]{2,}");
  std::istringstream lines(lastDump(run));
  std::string line;
  while (std::getline(lines, line)) {
    // The program's own log lines (on standard error here) are no screen.
    if (line.find(" [info] ") != std::string::npos || line.find(" [error] ") != std::string::npos) continue;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), quoted); it != std::sregex_iterator(); ++it)
      if (std::regex_search((*it)[1].str(), sentence)) out.push_back((*it)[1].str());
  }
  return out;
}

class FailureWordsProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    station.setLogSink([](const std::string&) {});
    ASSERT_TRUE(station.start(0));
    ASSERT_TRUE(foundation::Bundle::selectEdition("VelMora"));
    ASSERT_TRUE(testing_support::prepareHomeRunBefore(home));
  }
  std::vector<std::string> arguments() const { return {"--home", home, "--config-host", station.hostUrl("config")}; }

  static constexpr const char* kArticle =
      "background\npush {\"type\":\"new\",\"value\":\"12;;3400\"}\nforeground\nidle 60\n";

  testing_support::TempDir dir;
  std::string home = dir.file("home");
  station::Station station;
};

TEST_F(FailureWordsProgramTest, EveryFailureOnTheArticleRoadIsSaidInChinese) {
  // The album's folder is a file: no picture can be saved into it.
  std::filesystem::create_directories(home + "/Media");
  std::ofstream(home + "/Media/DCIM") << "not a folder";
  Session tvapp(dir, arguments());
  ASSERT_TRUE(tvapp.started()) << tvapp.output();

  // A video played from an address the station does not have.
  auto video =
      tvapp.run(std::string(program_support::kPastTheAdvert) + "open VideoPlayViewController {\"videoUrl\":\"" +
                    station.hostUrl("mob") + "media/nothing.mp4\"}\nwaitfor 视频无法播放 60\ndump",
                300);
  ASSERT_TRUE(video) << tvapp.output();
  EXPECT_NE(video->find("\"视频无法播放\""), std::string::npos) << *video;
  EXPECT_EQ(latinSentencesOf(*video), std::vector<std::string>{});

  // The article's share sheet: the shell's machine has no program for text messages.
  auto share =
      tvapp.run("back\nidle 60\n" + std::string(kArticle) + "tap web_share\nidle 60\ntap 短信\nidle 60\ndump", 300);
  ASSERT_TRUE(share) << tvapp.output();
  EXPECT_EQ(alertsOf(*share), std::vector<std::string>{"温馨提示|本机没有发送短信的程序，无法分享|\"好的\""}) << *share;

  // A picture of the article saved into the album that cannot take it.
  // The page's tap reaches the program as a message of its own, later than the screen settles: the
  // picture's screen is waited for, then its picture.
  auto saved = tvapp.run(
      "tap 好的\npan 0 -450\nidle 60\ntap 会议现场\nwaitfor download 60\nidle 60\ntap download\nidle 60\ndump", 300);
  ASSERT_TRUE(saved) << tvapp.output();
  EXPECT_EQ(alertsOf(*saved), std::vector<std::string>{std::string("温馨提示|") + ui::PhotoLibrary::kPhotoNotSavedText +
                                                       "存放的文件夹不存在或无法使用|\"好的\""})
      << *saved;
  EXPECT_EQ(latinSentencesOf(*saved), std::vector<std::string>{});

  // The article's audio with the station gone: the alert shows the player's own description.
  station.stop();
  auto audio = tvapp.run("tap 好的\nback\nidle 60\nswipe down\nswipe down\nidle 60\ntap audio_play.png\nwaitfor " +
                             std::string(media::error_text::kCannotOpen) + " 60\ndump",
                         300);
  ASSERT_TRUE(audio) << tvapp.output();
  EXPECT_EQ(alertsOf(*audio), std::vector<std::string>{std::string(media::error_text::kCannotOpen) + "|" +
                                                       media::error_text::kCannotConnect + "|\"OK\""})
      << *audio;
  EXPECT_EQ(latinSentencesOf(*audio), std::vector<std::string>{});
  // What the library said is in the log, for whoever looks into it.
  EXPECT_NE(tvapp.output().find("cannot be opened: Connection refused"), std::string::npos);
}

TEST_F(FailureWordsProgramTest, PicturesThatCannotBeWrittenLeaveNoEnglishOnTheScreen) {
  // The picture cache's folder is a file: every picture download fails to write.
  std::filesystem::create_directories(home + "/Library/Caches");
  std::ofstream(home + "/Library/Caches/cache") << "not a folder";
  Session tvapp(dir, arguments());
  ASSERT_TRUE(tvapp.started()) << tvapp.output();
  auto article = tvapp.run(std::string(program_support::kPastTheAdvert) + kArticle + "dump", 300);
  ASSERT_TRUE(article) << tvapp.output();
  EXPECT_NE(article->find("市政府召开常务会议"), std::string::npos) << *article;
  EXPECT_EQ(alertsOf(*article), std::vector<std::string>{});
  EXPECT_EQ(latinSentencesOf(*article), std::vector<std::string>{});
  // The download's description is the person's; the cause in the system's words is logged beside it.
  const std::string log = tvapp.output();
  EXPECT_NE(log.find("文件无法写入：存放的文件夹不存在或无法使用"), std::string::npos) << log;
  EXPECT_NE(log.find("cannot be made: Not a directory"), std::string::npos) << log;
}

}  // namespace
}  // namespace failure_words_program

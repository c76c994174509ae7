// Where the application's log goes: a file in its home folder, named once at start, so that the
// terminal shows the shell alone; --log-stderr brings it back to standard error.
#include "program/RunTvapp.h"
#include "support/TempDir.h"

#include "platform/foundation/Paths.h"
#include "station/Station.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

namespace log_file_test {

// tvapp as a person starts it (without the tests' --log-stderr); its output. It ends as a quit ends it.
std::string runWithoutFlag(const std::vector<std::string>& args, const std::string& outputFile) {
  const int status = program_support::runTvapp(args, {}, outputFile, 180, program_support::Log::InHome);
  std::string text;
  foundation::paths::readFile(outputFile, text);
  EXPECT_EQ(status, 0) << text;
  return text;
}

TEST(LogFileTest, TheLogGoesToAFileInTheHomeNamedOnceAndTheTerminalShowsTheShell) {
  testing_support::TempDir dir;
  station::Station station;
  station.setLogSink([](const std::string&) {});
  ASSERT_TRUE(station.start(0));
  const std::string home = dir.file("home");
  ASSERT_TRUE(foundation::paths::writeFileAtomically(dir.file("script.txt"), "idle 60\ndump\nquit\n"));
  const std::string output =
      runWithoutFlag({"--home", home, "--config-host", station.hostUrl("config"), "--script", dir.file("script.txt")},
                     dir.file("out.txt"));

  const std::string folder = home + "/Library/Logs";
  std::string logFile;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) logFile = entry.path().string();
  ASSERT_FALSE(logFile.empty()) << output;
  const std::string named = "tvapp: the log goes to " + logFile;
  ASSERT_NE(output.find(named), std::string::npos) << output;
  EXPECT_EQ(output.find("the log goes to"), output.rfind("the log goes to")) << "named once";
  // The shell's own lines are there; the log's are in the file.
  EXPECT_NE(output.find("> dump"), std::string::npos) << output;
  EXPECT_EQ(output.find("[info]"), std::string::npos) << output;
  std::string logged;
  foundation::paths::readFile(logFile, logged);
  EXPECT_NE(logged.find("[info]"), std::string::npos);
  EXPECT_NE(logged.find("设备类型"), std::string::npos) << "what the launch logs is in the file";

  // With the flag the log is on standard error again, no file is named, and none is written: not in
  // the log folder, nor anywhere else in the home.
  const std::string flaggedHome = dir.file("flagged");
  const std::string flagged = runWithoutFlag({"--log-stderr", "--home", flaggedHome, "--config-host",
                                              station.hostUrl("config"), "--script", dir.file("script.txt")},
                                             dir.file("out2.txt"));
  EXPECT_NE(flagged.find("[info]"), std::string::npos) << flagged;
  EXPECT_EQ(flagged.find("the log goes to"), std::string::npos) << flagged;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(flaggedHome, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    EXPECT_FALSE(it->path().extension() == ".log") << it->path();
}

// A home that cannot take the log (its log folder cannot be made), or a log file on a full disk:
// the program says once on standard error that the log cannot be written, and the terminal shows
// the shell alone, with none of the log's lines nor the logging library's own error lines.
TEST(LogFileTest, ALogThatCannotBeWrittenIsSaidOnceAndTheTerminalStaysQuiet) {
  testing_support::TempDir dir;
  station::Station station;
  station.setLogSink([](const std::string&) {});
  ASSERT_TRUE(station.start(0));
  ASSERT_TRUE(foundation::paths::writeFileAtomically(dir.file("script.txt"), "idle 60\ndump\nquit\n"));
  struct Case {
    const char* what;
    std::function<void(const std::string& logs)> spoil;
    const char* why;  // the cause, in the person's words
  };
  const Case cases[] = {
      {"no log folder", [](const std::string& logs) { ASSERT_TRUE(foundation::paths::writeFileAtomically(logs, "")); },
       "存放的文件夹不存在或无法使用"},
      {"a full disk",
       [](const std::string& logs) {
         // Today's file is the disk that is full.
         std::filesystem::create_directories(logs);
         const std::time_t now = std::time(nullptr);
         std::tm local{};
         ::localtime_r(&now, &local);
         char name[64];
         std::strftime(name, sizeof name, "tvapp_%Y-%m-%d.log", &local);
         std::filesystem::create_symlink("/dev/full", logs + "/" + name);
       },
       "磁盘空间不足"},
  };
  for (const auto& c : cases) {
    const std::string home = dir.file(std::string("home-") + c.what);
    c.spoil(home + "/Library/Logs");
    const std::string output =
        runWithoutFlag({"--home", home, "--config-host", station.hostUrl("config"), "--script", dir.file("script.txt")},
                       dir.file(std::string("out-") + c.what));
    const std::string said = "tvapp: 日志无法写入";
    EXPECT_NE(output.find(said), std::string::npos) << c.what << ": " << output;
    EXPECT_EQ(output.find(said), output.rfind(said)) << c.what << ": said once";
    // The sentence is Chinese through: the logging library's English stays out of it.
    const size_t at = output.find(said);
    const std::string sentence =
        at == std::string::npos ? std::string() : output.substr(at, output.find('\n', at) - at);
    EXPECT_EQ(sentence, std::string(said) + "（" + c.why + "），此后不再记录日志；程序照常运行") << c.what;
    EXPECT_EQ(output.find("LOG ERROR"), std::string::npos) << c.what << ": " << output;
    EXPECT_EQ(output.find("[info]"), std::string::npos) << c.what << ": " << output;
    EXPECT_EQ(output.find("[error]"), std::string::npos) << c.what << ": " << output;
    EXPECT_NE(output.find("> dump"), std::string::npos) << c.what << ": " << output;
  }
}

}  // namespace log_file_test

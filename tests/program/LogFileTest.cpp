// Where the application's log goes: a file in its home folder, named once at start, so that the
// terminal shows the shell alone; --log-stderr brings it back to standard error.
#include "program/RunTvapp.h"
#include "support/TempDir.h"

#include "platform/foundation/Paths.h"
#include "station/Station.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace log_file_test {

// tvapp as a person starts it (without the tests' --log-stderr); its output.
std::string runWithoutFlag(const std::vector<std::string>& args, const std::string& outputFile) {
  program_support::runTvapp(args, {"ASAN_OPTIONS=detect_leaks=0"}, outputFile, 180, program_support::Log::InHome);
  std::string text;
  foundation::paths::readFile(outputFile, text);
  return text;
}

TEST(LogFileTest, TheLogGoesToAFileInTheHomeNamedOnceAndTheTerminalShowsTheShell) {
  testing_support::TempDir dir;
  station::Station station;
  station.setLogSink([](const std::string&) {});
  ASSERT_TRUE(station.start(0));
  const std::string home = dir.file("home");
  ASSERT_TRUE(foundation::paths::writeFileAtomically(dir.file("script.txt"), "wait 2\ndump\nquit\n"));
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

  // With the flag the log is on standard error again, and no file is named.
  const std::string flagged = runWithoutFlag(
      {"--log-stderr", "--home", home, "--config-host", station.hostUrl("config"), "--script", dir.file("script.txt")},
      dir.file("out2.txt"));
  EXPECT_NE(flagged.find("[info]"), std::string::npos) << flagged;
  EXPECT_EQ(flagged.find("the log goes to"), std::string::npos) << flagged;
}

}  // namespace log_file_test

// The README's first walk, run as it is written there: a newcomer who types it on a new home gets
// through the welcome pages, past the start-up advert and into a live channel without one refusal.
#include "program/RunTvapp.h"
#include "support/TempDir.h"

#include "platform/foundation/Paths.h"
#include "station/Station.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace readme_walk_test {

// The indented block after the README's marker, without its indentation.
std::vector<std::string> walkOfTheReadme() {
  std::string readme;
  if (!foundation::paths::readFile(foundation::paths::resources() + "/../../README.md", readme)) return {};
  const auto marker = readme.find("<!-- tests/program/ReadmeWalkTest.cpp runs this block");
  if (marker == std::string::npos) return {};
  std::istringstream in(readme.substr(readme.find('\n', marker) + 1));
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line) && line.rfind("    ", 0) == 0) lines.push_back(line.substr(4));
  return lines;
}

TEST(ReadmeWalkTest, TheFirstWalkRunsAsWrittenOnANewHome) {
  const auto walk = walkOfTheReadme();
  ASSERT_GE(walk.size(), 5u) << "the README's walk is missing";
  EXPECT_EQ(walk.back(), "quit");
  std::string script;
  for (const auto& line : walk) script += line + "\n";

  testing_support::TempDir dir;
  station::Station station;
  station.setLogSink([](const std::string&) {});
  ASSERT_TRUE(station.start(0));
  ASSERT_TRUE(foundation::paths::writeFileAtomically(dir.file("walk.txt"), script));
  const int status = program_support::runTvapp(
      {"--home", dir.file("new-home"), "--config-host", station.hostUrl("config"), "--script", dir.file("walk.txt")},
      {}, dir.file("out.txt"));
  std::string output;
  foundation::paths::readFile(dir.file("out.txt"), output);
  ASSERT_EQ(status, 0) << output;
  for (const char* refusal : {"covered by another view", "nothing on screen shows", "unknown command",
                              "usage:", "there is no screen to go back from"})
    EXPECT_EQ(output.find(refusal), std::string::npos) << refusal << "\n" << output;
  // Every line ran, in order, and the channel's page was on show before going back.
  size_t at = 0;
  for (const auto& line : walk) {
    if (line.empty() || line[0] == '#') continue;
    at = output.find("> " + line + "\n", at);
    ASSERT_NE(at, std::string::npos) << line << "\n" << output;
  }
  const auto channel = output.find("> tap 新闻综合频道");
  const auto back = output.find("> back");
  ASSERT_NE(channel, std::string::npos);
  EXPECT_NE(output.substr(channel, back - channel).find("AVPlayerLayer"), std::string::npos)
      << "the channel plays\n"
      << output.substr(channel, back - channel);
}

}  // namespace readme_walk_test

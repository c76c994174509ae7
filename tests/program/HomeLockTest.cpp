// One home, one program: a second tvapp started on a home another one is using says so and ends
// before it touches the home's settings, keychain or store; a program on another home, or on the
// same home once the first has ended, starts as ever.
#include "program/RunTvapp.h"
#include "program/ShellSession.h"
#include "support/TempDir.h"

#include "platform/foundation/Paths.h"
#include "station/Station.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace home_lock_test {

TEST(HomeLockTest, ASecondProgramOnAHomeInUseSaysSoAndEnds) {
  testing_support::TempDir dir;
  station::Station station;
  station.setLogSink([](const std::string&) {});
  ASSERT_TRUE(station.start(0));
  const std::string home = dir.file("home");
  const std::string other = dir.file("other");
  ASSERT_TRUE(foundation::paths::writeFileAtomically(dir.file("script.txt"), "dump\nquit\n"));

  // The last holder's id was longer than any the first program can have: what the first writes
  // over it is its own id alone.
  ASSERT_TRUE(foundation::paths::createDirectories(home));
  ASSERT_TRUE(foundation::paths::writeFileAtomically(home + "/.tvapp.lock", "1234567890123456789\n"));

  testing_support::TempDir firstDir;
  program_support::Session first(firstDir, {"--home", home, "--config-host", station.hostUrl("config")});
  ASSERT_TRUE(first.started());
  ASSERT_TRUE(first.run("dump", 120)) << first.output();
  std::string settingsBefore;
  foundation::paths::readFile(home + "/Library/Preferences/defaults.json", settingsBefore);

  auto run = [&](const std::string& onHome, const std::string& output) {
    const int status = program_support::runTvapp(
        {"--home", onHome, "--config-host", station.hostUrl("config"), "--script", dir.file("script.txt")}, {},
        dir.file(output), 180);
    std::string text;
    foundation::paths::readFile(dir.file(output), text);
    return std::make_pair(status, text);
  };
  const auto [refused, said] = run(home, "second.txt");
  // A leak found by the check at its end would also end it with 1.
  EXPECT_EQ(refused, 1) << said;
  EXPECT_EQ(said.find("LeakSanitizer"), std::string::npos) << said;
  EXPECT_NE(said.find("tvapp: 主目录 " + home + " 正被另一个 tvapp（进程 " + std::to_string(first.pid()) + "）使用"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("> dump"), std::string::npos) << "it ran nothing: " << said;
  std::string settingsAfter;
  foundation::paths::readFile(home + "/Library/Preferences/defaults.json", settingsAfter);
  EXPECT_EQ(settingsAfter, settingsBefore);

  // Another home is no concern of the first program's.
  const auto [elsewhere, elsewhereSaid] = run(other, "other.txt");
  EXPECT_EQ(elsewhere, 0) << elsewhereSaid;

  // The first ends; its home is free again.
  first.run("quit", 1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (first.alive() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_FALSE(first.alive());
  EXPECT_EQ(first.status(), 0) << first.output();
  const auto [again, againSaid] = run(home, "again.txt");
  EXPECT_EQ(again, 0) << againSaid;
  EXPECT_NE(againSaid.find("> dump"), std::string::npos) << againSaid;
}

}  // namespace home_lock_test

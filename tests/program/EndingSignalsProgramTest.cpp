// Whatever ends the program keeps what it promised: texts sent on a disk that stays full (the
// screen promised to keep them), then Ctrl+C (SIGINT), a logout (SIGTERM) or a closed terminal
// (SIGHUP). The program ends as `quit` ends it, with the quit's sentence on the terminal, and the
// next start with room shows every promised text once. Going to the background keeps them too,
// before anything ends the program without a word.
#include "program/RunTvapp.h"
#include "program/ShellSession.h"
#include "support/ProgramHome.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"

#include "platform/foundation/Paths.h"
#include "station/Station.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace ending_signals_program {
namespace {

// What the screen says when a save fails and the room set aside takes what was typed.
constexpr const char* kPromised = "程序会保留这些内容，空间恢复后自动保存";
// What the terminal hears as the program ends with what it kept aside.
constexpr const char* kKeptAtQuit =
    "tvapp: 存储空间不足，部分聊天记录和投稿未能保存，已另行保留，下次打开时将自动恢复。";

size_t countOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

class EndingSignalsProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    station.setLogSink([](const std::string&) {});
    ASSERT_TRUE(station.start(0));
    user = testing_support::sampleReaderSession(station, "VelMora");
    ASSERT_TRUE(user.is_object() && user.contains("auth")) << user.dump();
    home = dir.file("home");
    ASSERT_TRUE(testing_support::prepareHomeRunBefore(home, user));
  }
  std::vector<std::string> args() const { return {"--home", home, "--config-host", station.hostUrl("config")}; }

  // Texts sent in the chat while the disk is full: the first failed save brings the promise, which
  // the person answers before sending the next; the chat shows each.
  void sendOnAFullDisk(program_support::Session& session, const std::vector<std::string>& texts) {
    ASSERT_TRUE(session.run(std::string(program_support::kPastTheAdvert) +
                                "open ConversationCenterController {\"channel\":1}\nwaitfor #messageText 60",
                            300))
        << session.output();
    // The store has set its room aside as it opened; the disk fills now.
    testing_support::leaveFree(0);
    int promises = 0;
    for (const auto& text : texts) {
      const auto sent = session.run("tap #messageText\ntype " + text + "\ntap 发送\nidle 60", 300);
      ASSERT_TRUE(sent) << session.output();
      if (sent->find(kPromised) == std::string::npos) continue;
      ++promises;
      ASSERT_TRUE(session.run("tap 好的\nidle 60", 300)) << session.output();
    }
    EXPECT_EQ(promises, 1) << session.output();
    const auto shown = session.run("dump chat", 120);
    ASSERT_TRUE(shown) << session.output();
    for (const auto& text : texts) EXPECT_EQ(countOf(*shown, text), 1u) << text << "\n" << *shown;
  }

  // A start with room: the chat shows each text, once.
  void expectEachOnceAfterAStart(const std::vector<std::string>& texts) {
    testing_support::giveBackRoom();
    testing_support::TempDir runDir;
    program_support::Session session(runDir, args());
    ASSERT_TRUE(session.started());
    const auto shown = session.run(std::string(program_support::kPastTheAdvert) +
                                       "open ConversationCenterController {\"channel\":1}\nwaitfor #messageText 60\n"
                                       "idle 60\ndump chat",
                                   300);
    ASSERT_TRUE(shown) << session.output();
    const std::string chat = program_support::shownAfter(*shown, "dump chat");
    for (const auto& text : texts) EXPECT_EQ(countOf(chat, text), 1u) << text << "\n" << chat;
    EXPECT_TRUE(session.run("quit", 120) || session.waitForExit(120));
  }

  testing_support::TempDir dir;
  station::Station station;
  Json user;
  std::string home;
};

TEST_F(EndingSignalsProgramTest, CtrlCALogoutAndAClosedTerminalKeepWhatWasPromised) {
  if (!testing_support::onSmallDisk()) return testing_support::runOnSmallDisk(8 << 20);
  testing_support::placeOnSmallDisk(home + "/Library/Application Support");
  const std::pair<int, const char*> signals[] = {{SIGINT, "中断"}, {SIGTERM, "注销"}, {SIGHUP, "挂断"}};
  for (const auto& [signal, name] : signals) {
    SCOPED_TRACE(name);
    const std::vector<std::string> texts = {std::string(name) + "前的第一条", std::string(name) + "前的第二条"};
    {
      testing_support::TempDir runDir;
      program_support::Session session(runDir, args());
      ASSERT_TRUE(session.started());
      sendOnAFullDisk(session, texts);
      ASSERT_EQ(::kill(session.pid(), signal), 0);
      ASSERT_TRUE(session.waitForExit(120)) << session.output();
      // Ended as `quit` ends it: its end ran (the leak check included) and said where the texts went.
      EXPECT_EQ(session.status(), 0) << session.output();
      EXPECT_EQ(countOf(session.output(), kKeptAtQuit), 1u) << session.output();
    }
    expectEachOnceAfterAStart(texts);
  }
}

TEST_F(EndingSignalsProgramTest, WhatTheBackgroundKeptOutlivesAKill) {
  if (!testing_support::onSmallDisk()) return testing_support::runOnSmallDisk(8 << 20);
  testing_support::placeOnSmallDisk(home + "/Library/Application Support");
  const std::vector<std::string> texts = {"后台前的第一条", "后台前的第二条"};
  {
    testing_support::TempDir runDir;
    program_support::Session session(runDir, args());
    ASSERT_TRUE(session.started());
    sendOnAFullDisk(session, texts);
    ASSERT_TRUE(session.run("background", 120)) << session.output();
    // Ended without a word, as a phone ends an application in the background.
    ::kill(session.pid(), SIGKILL);
    ASSERT_TRUE(session.waitForExit(120));
  }
  expectEachOnceAfterAStart(texts);
}

}  // namespace
}  // namespace ending_signals_program

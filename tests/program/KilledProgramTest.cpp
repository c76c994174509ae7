// tvapp ended without a word (SIGKILL) at bad moments, then started again on the same home: a chat
// message being sent, a submission being typed with its picture being uploaded, the settings just
// written; and a settings file spoilt between two starts. Nothing the reader made is gone.
#include "program/RunTvapp.h"
#include "support/ProgramHome.h"
#include "support/Spawn.h"
#include "support/TempDir.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Image.h"
#include "station/FtpServer.h"
#include "station/Station.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

namespace killed_program {
namespace {

// What the shell finds the failure mark of a message not sent by (it shows no text of its own).
constexpr const char* kFailureMark = "重新发送";

// A reply the station holds until the test lets it go, so the program is killed while it waits.
class HeldAction {
 public:
  void install(station::Station& station, const std::string& host, const std::string& action) {
    station.addAction(host, action, [this](const station::Request&) {
      ++calls_;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(200);
      while (held_ && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return station::Reply::ok(Json::object());
    });
  }
  int calls() const { return calls_; }
  void release() { held_ = false; }

 private:
  std::atomic<int> calls_{0};
  std::atomic<bool> held_{true};
};

class KilledProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    station.setLogSink([](const std::string&) {});
    ASSERT_TRUE(station.start(0));
    ASSERT_TRUE(ftp.start(0)) << "these tests need vsftpd on this machine: " << ftp.startError();
    station.setFtpServer(ftp.root(), ftp.port());
    user = testing_support::sampleReaderSession(station, "VelMora");
    ASSERT_TRUE(user.is_object() && user.contains("auth")) << user.dump();
    home = dir.file("home");
    ASSERT_TRUE(testing_support::prepareHomeRunBefore(home, user));
  }
  void TearDown() override {
    complete.release();
    chatSend.release();
  }

  std::vector<std::string> args(const std::string& script) const {
    return {"--home", home, "--config-host", station.hostUrl("config"), "--script", script};
  }
  std::string writeScript(const std::string& name, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    const std::string path = dir.file(name);
    EXPECT_TRUE(foundation::paths::writeFileAtomically(path, text));
    return path;
  }
  std::string output(const std::string& name) const {
    std::string text;
    foundation::paths::readFile(dir.file(name), text);
    return text;
  }
  // What the shell printed after the echo of a script line, up to the next command.
  std::string shownAfter(const std::string& name, const std::string& line) const {
    return program_support::shownAfter(output(name), line);
  }

  testing_support::TempDir dir;
  station::Station station;
  station::FtpServer ftp;
  Json user;
  std::string home;
  HeldAction complete, chatSend;
};

TEST_F(KilledProgramTest, AKilledProgramLosesNoMessageManuscriptUploadOrSettings) {
  const std::string photo = dir.file("photo.png");
  ASSERT_TRUE(foundation::paths::writeFileAtomically(photo, ui::Image::filled(200, 150, 0x2E8B57FF)->pngData()));
  complete.install(station, "pai", "api/upload/complete");
  chatSend.install(station, "fun", "/message/posttext");
  const std::string title = "江边的晚霞很美";
  const std::string body = "傍晚六点，江面一片金色。";
  const std::string message = "断电前发出的消息";

  // The first run: a submission typed and its picture sent (the station holds the report that it
  // arrived), then, over the editor, a chat message sent (its answer held too). Killed then.
  {
    // Once the upload has begun, the station holds its report: `idle` would wait for it to its
    // limit, so the chat is waited for by its message field.
    const std::vector<std::string> lines = {program_support::kPastTheAdvert,
                                            "open ShotEditController {}",
                                            "idle 60",
                                            "tap 请输入标题",
                                            "type " + title,
                                            "tap #contentTextView",
                                            "type " + body,
                                            "tap #attachment1",
                                            "idle 60",
                                            "tap 从相册中选择",
                                            "idle 60",
                                            "pick " + photo,
                                            "idle 60",
                                            "tap 上传附件",
                                            "open ConversationCenterController {\"channel\":1}",
                                            "waitfor #messageText 60",
                                            "tap #messageText",
                                            "type " + message,
                                            "tap 发送",
                                            "dump sent",
                                            "wait 150",
                                            "quit"};
    const pid_t pid = testing_support::spawn(
        {testing_support::binaryDir() + "/app/tvapp", "--log-stderr", "--home", home, "--config-host",
         station.hostUrl("config"), "--script", writeScript("first.txt", lines)},
        {}, dir.file("first.out"));
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    bool ended = false;
    while (!(complete.calls() > 0 && output("first.out").find("> dump sent\n") != std::string::npos)) {
      if (testing_support::collectIfEnded(pid)) {
        ended = true;
        break;
      }
      if (std::chrono::steady_clock::now() > deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Killed at once, with what it started.
    if (!ended) testing_support::endGroup(pid);
    ASSERT_FALSE(ended) << output("first.out");
    ASSERT_EQ(complete.calls(), 1) << output("first.out");
    ASSERT_NE(shownAfter("first.out", "dump sent").find(message), std::string::npos) << output("first.out");
  }
  complete.release();
  chatSend.release();
  // The settings written during the run are whole: they were replaced in one step.
  {
    foundation::UserDefaults written(home + "/Library/Preferences/defaults.json");
    EXPECT_FALSE(written.startedFromDamagedFile());
    EXPECT_EQ(written.stringForKey("FTPUserName").value_or(""), "ftp");
  }

  // The second run: the message is in the chat with the failure mark, its answer never having
  // come, and a tap on the mark sends it again; the editor offers the manuscript, and going on with
  // it brings back its title, text and picture, whose upload is sent again and done.
  {
    const std::vector<std::string> lines = {program_support::kPastTheAdvert,
                                            "open ConversationCenterController {\"channel\":1}",
                                            "idle 60",
                                            "dump chat",
                                            "waitfor #" + std::string(kFailureMark) + " 60",
                                            "tap #" + std::string(kFailureMark),
                                            "idle 60",
                                            "back",
                                            "idle 60",
                                            "open ShotEditController {}",
                                            "idle 60",
                                            "dump offer",
                                            "tap 继续",
                                            "idle 60",
                                            "dump editor",
                                            "quit"};
    ASSERT_EQ(program_support::runTvapp(args(writeScript("second.txt", lines)), {}, dir.file("second.out")), 0)
        << output("second.out");
    EXPECT_NE(shownAfter("second.out", "dump chat").find(message), std::string::npos) << output("second.out");
    EXPECT_EQ(output("second.out").find("waitfor: nothing on screen shows"), std::string::npos) << output("second.out");
    EXPECT_EQ(output("second.out").find("tap: "), std::string::npos) << output("second.out");
    EXPECT_EQ(chatSend.calls(), 2) << output("second.out");
    EXPECT_NE(shownAfter("second.out", "dump offer").find("你有一份未完成的投稿“" + title + "”，是否继续编辑？"),
              std::string::npos)
        << output("second.out");
    const std::string editor = shownAfter("second.out", "dump editor");
    EXPECT_NE(editor.find(title), std::string::npos) << editor;
    EXPECT_NE(editor.find(body), std::string::npos) << editor;
    EXPECT_NE(editor.find("已完成"), std::string::npos) << editor;
    EXPECT_GE(complete.calls(), 2);
  }

  // The settings file spoilt between two starts: the reader is still signed in, and no welcome
  // pages show as for a new installation.
  ASSERT_TRUE(foundation::paths::writeFileAtomically(home + "/Library/Preferences/defaults.json",
                                                     std::string("\x13\x37 not settings {", 17)));
  {
    const std::vector<std::string> lines = {program_support::kPastTheAdvert,
                                            "dump start",
                                            "open UserCenterController {}",
                                            "idle 60",
                                            "dump centre",
                                            "quit"};
    ASSERT_EQ(program_support::runTvapp(args(writeScript("third.txt", lines)), {}, dir.file("third.out")), 0)
        << output("third.out");
    EXPECT_EQ(output("third.out").find("WelcomeView"), std::string::npos) << shownAfter("third.out", "dump start");
    const std::string centre = shownAfter("third.out", "dump centre");
    EXPECT_EQ(centre.find("登录/注册"), std::string::npos) << centre;
    EXPECT_NE(centre.find("\"jiangxiaoyu\""), std::string::npos) << centre;
  }
}

}  // namespace
}  // namespace killed_program

// scripts/run.sh as a person types it, from a folder of their own, on the test build's programs
// (RUN_BUILD): its station, then the application in the text shell.
#include "program/RunTvapp.h"
#include "station/FtpServer.h"
#include "support/Spawn.h"
#include "support/TempDir.h"

#include "platform/foundation/Paths.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace run_script_test {

namespace fs = std::filesystem;

std::string checkout() { return fs::weakly_canonical(fs::path(foundation::paths::resources()) / ".." / "..").string(); }

struct ScriptRun {
  int status = -1;
  std::string output;
};

// run.sh with the arguments, started in `folder` with the variables given (NAME=VALUE);
// its exit status and what it printed.
ScriptRun runScript(const std::string& folder, const std::vector<std::string>& args,
                    const std::vector<std::string>& environment) {
  const std::string output = folder + "/../run-output.txt";
  // Set by env(1), which replaces a variable of the test's own environment (bash would take the
  // last of two same-named ones). Nothing of the test's own chooses a home or a port.
  std::vector<std::string> command = {"env",
                                      "RUN_BUILD=" + testing_support::binaryDir(),
                                      "TVAPP_HOME=",
                                      "TVAPP_PORT=",
                                      "TVAPP_LOG_PORT=",
                                      "TVAPP_FTP_PORT=",
                                      "XDG_DATA_HOME="};
  for (const auto& variable : program_support::leakCheckedEnvironment()) command.push_back(variable);
  command.insert(command.end(), environment.begin(), environment.end());
  command.insert(command.end(), {"bash", checkout() + "/scripts/run.sh"});
  command.insert(command.end(), args.begin(), args.end());
  ScriptRun run;
  const pid_t pid = testing_support::spawn(command, {}, output, -1, folder);
  if (pid < 0) return run;
  // Only a guard against a hang: a sanitized start on a loaded machine takes its time.
  const auto status = testing_support::waitForEnd(pid, 180);
  run.status = status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -2;
  foundation::paths::readFile(output, run.output);
  return run;
}

// --home, --script and a relative HOME name folders and files from where the command was typed:
// the home, the station's state and log lie there, not in the checkout.
TEST(RunScriptTest, PathsGivenToItMeanWhatTheyMeanWhereItWasTyped) {
  testing_support::TempDir dir;
  const std::string typed = dir.file("typed");
  fs::create_directories(typed);
  ASSERT_TRUE(foundation::paths::writeFileAtomically(typed + "/quit.txt", "dump\nquit\n"));

  ScriptRun given = runScript(typed, {"--home", "./relh", "--script", "quit.txt"}, {"HOME=./tw1"});
  EXPECT_EQ(given.status, 0) << given.output;
  EXPECT_NE(given.output.find("run.sh: the station listens on 127.0.0.1:"), std::string::npos) << given.output;
  EXPECT_NE(given.output.find("its log: " + typed + "/relh/Library/Logs/tvstation.log"), std::string::npos)
      << given.output;
  EXPECT_NE(given.output.find("> quit"), std::string::npos) << given.output;
  EXPECT_TRUE(fs::is_regular_file(typed + "/relh/Library/tvstation/station.sqlite"));
  EXPECT_TRUE(fs::is_regular_file(typed + "/relh/Library/Preferences/defaults.json"));

  // The default home under a relative HOME: the station's state beside it, in the same HOME.
  ScriptRun home = runScript(typed, {"--script", "quit.txt"}, {"HOME=./tw1"});
  EXPECT_EQ(home.status, 0) << home.output;
  EXPECT_NE(home.output.find("> quit"), std::string::npos) << home.output;
  EXPECT_TRUE(fs::is_regular_file(typed + "/tw1/.local/share/tvapp/Library/Logs/tvstation.log"));
  EXPECT_TRUE(fs::is_regular_file(typed + "/tw1/.local/share/tvstation/station.sqlite")) << home.output;

  for (const char* made : {"relh", "tw1", "quit.txt"}) EXPECT_FALSE(fs::exists(fs::path(checkout()) / made)) << made;
}

// A chosen FTP port that another program holds stops the run with the station's sentence, before
// the application starts: its uploads could not work.
TEST(RunScriptTest, ATakenFtpPortStopsItWithTheStationsSentence) {
  if (!station::FtpServer::vsftpdPath()) GTEST_SKIP() << "vsftpd is not installed";
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(fd, 1), 0);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string port = std::to_string(ntohs(address.sin_port));

  testing_support::TempDir dir;
  const std::string typed = dir.file("typed");
  fs::create_directories(typed);
  ScriptRun run = runScript(typed, {"--home", "./home", "--script", "quit.txt"}, {"TVAPP_FTP_PORT=" + port});
  ::close(fd);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("run.sh: the station did not start: port " + port + " is already in use\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("tvapp: "), std::string::npos) << "the application started\n" << run.output;
}

}  // namespace run_script_test

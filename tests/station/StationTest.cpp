#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/DataEncrypt.h"
#include "lib/DataCenter/MenuModel.h"
#include "lib/DataCenter/class/netService/NetService.h"
#include "lib/DataCenter/class/netService/RequestContext.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "station/FtpServer.h"
#include "station/Station.h"
#include "support/Spawn.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>

extern char** environ;

namespace {

struct Outcome {
  bool answered = false;
  std::string error;
  ResponseModel response;
};

// Sends one signed request through a request-layer instance and waits for its answer.
Outcome ask(foundation::RunLoop& loop, NetService& service, const std::string& action, ModelClass array = nullptr) {
  auto o = std::make_shared<Outcome>();
  auto ok = [o](const ResponseModel& r) {
    o->answered = true;
    o->response = r;
  };
  auto fail = [o](const std::string& e) {
    o->answered = true;
    o->error = e;
  };
  if (array)
    service.modelArrayRequestWithInfo(nullptr, action, "POST", array, ok, fail);
  else
    service.requestWithInfo(nullptr, action, "POST", ok, fail);
  EXPECT_TRUE(loop.runUntil([&] { return o->answered; }, 10));
  return *o;
}

int freePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// A free port no outgoing connection can take meanwhile: below the range the system hands local
// ports of connections from (and bind() to port 0) out of. A port a case reuses across several
// starts, free between them, was now and then taken by another test's connection.
int freePortOutsideTheEphemeralRange() {
  int low = 32768, high = 60999;
  if (std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range"); range) range >> low >> high;
  std::mt19937 random(static_cast<unsigned>(::getpid()));
  for (int attempt = 0; attempt < 200 && low > 12000; ++attempt) {
    const int port = 10000 + static_cast<int>(random() % static_cast<unsigned>(low - 12000));
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    if (bound) return port;
  }
  return freePort();
}

// The station program, started as a person would start it, with its standard output readable.
class StationProcess {
 public:
  // With mergeErrors its standard error is read with its output. `environment` comes before the
  // test's own (the first of two same-named variables wins); `folder` is where it starts.
  explicit StationProcess(std::vector<std::string> args, bool mergeErrors = false,
                          std::vector<std::string> environment = {}, const std::string& folder = {}) {
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (mergeErrors) posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::string program = testing_support::binaryDir() + "/station/tvstation";
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    // A group of its own, ended whole with it (see support/Spawn.h).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data()), 0);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    fd_ = out[0];
  }
  ~StationProcess() {
    // Asked to end first, as a person ends it: it ends its FTP server itself.
    if (pid_ > 0) testing_support::endGroup(pid_, SIGTERM, 60);
    ::close(fd_);
  }
  void signal(int number) { ::kill(pid_, number); }
  pid_t pid() const { return pid_; }
  // How it ended: its exit status, or 128 + the signal that ended it.
  int waitForEnd() {
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // Its exit status once it has closed its output (call after readLine() answered ""); -1 while it
  // still runs or when killed by a signal.
  int exitStatus() {
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The next line of its output; "" when none comes within the time or the output is closed.
  std::string readLine(int timeoutMs = 10000) {
    while (true) {
      auto nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, timeoutMs) <= 0) return "";
      char chunk[4096];
      ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n <= 0) return "";
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string buffer_;
};

class StationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(foundation::Bundle::selectEdition("VelMora"));
    ConfigService::sharedInstance().setSite(std::nullopt);
    UserService::sharedInstance().removeUserInfo();
  }
  void TearDown() override { ConfigService::sharedInstance().setSite(std::nullopt); }
  foundation::ManualClock clock{1765600000};
  foundation::RunLoop loop{clock};
};

TEST_F(StationTest, TheProgramAnswersASignedConfigurationRequestAndRefusesAWronglySignedOne) {
  const int port = freePort();
  const int ftpPort = freePort();
  testing_support::TempDir state;
  const int logPort = freePort();
  StationProcess program({"--port", std::to_string(port), "--log-server-port", std::to_string(logPort), "--ftp-port",
                          std::to_string(ftpPort), "--state", state.path()});
  const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";
  // The submissions' FTP server says where it is first, when vsftpd is there, then the state folder.
  std::string first = program.readLine();
  if (first.rfind("tvstation: FTP on 127.0.0.1:" + std::to_string(ftpPort), 0) == 0) first = program.readLine();
  EXPECT_EQ(first, "tvstation: state kept in " + state.path());
  ASSERT_EQ(program.readLine(), "tvstation: listening on " + base);

  // The very first request of a start: no keys yet, so it is signed with the empty ones.
  NetService config{RequestContext::inForce()};
  config.setHostName(base + "config/");
  Outcome good = ask(loop, config, "api.php?os=iPhone");
  ASSERT_EQ(good.error, "");
  EXPECT_EQ(good.response.code(), 0);
  const Json& data = good.response.data();
  EXPECT_EQ(data["servers"]["mob"], base + "mob/");
  EXPECT_EQ(data["servers"]["user"], base + "user");
  for (const char* host : {"fun", "bbs", "pai", "microlive"}) EXPECT_EQ(data["servers"][host], base + host + "/");
  EXPECT_EQ(data["logServer"]["server_ip"], "127.0.0.1");
  EXPECT_EQ(data["logServer"]["server_port"], logPort);
  EXPECT_TRUE(data["nowTime"].is_number_integer());
  const std::string line = program.readLine();
  EXPECT_EQ(line.rfind("POST /config/api.php?os=iPhone&__=", 0), 0u) << line;
  EXPECT_NE(line.find("\"client\":\"app\""), std::string::npos) << line;
  EXPECT_NE(line.find("\"X-Site\":\"velmora\""), std::string::npos) << line;

  RequestContext::sharedInstance().setEncryptKey("encVelmora7Yh2");
  RequestContext::sharedInstance().setFunKey("guessed-wrong");
  Outcome bad = ask(loop, config, "api.php?os=iPhone");
  EXPECT_EQ(bad.response.code(), 40001);
  EXPECT_EQ(bad.response.message(), "签名校验失败");
  EXPECT_FALSE(bad.response.data().contains("servers"));
}

TEST_F(StationTest, AStationRefusesAPortAnotherStationListensOn) {
  station::Station first;
  ASSERT_TRUE(first.start(0));
  const std::string port = std::to_string(first.port());

  // In-process: the second bind fails and says why.
  station::Station second;
  EXPECT_FALSE(second.start(first.port()));
  EXPECT_EQ(second.startError(), "Address already in use");

  // The program: it says so and exits with a failure instead of sharing the port.
  testing_support::TempDir state;
  StationProcess program({"--port", port, "--log-server-port", "0", "--state", state.path()}, true);
  EXPECT_EQ(program.readLine(), "tvstation: cannot listen on 127.0.0.1:" + port + ": Address already in use");
  EXPECT_EQ(program.readLine(), "");
  EXPECT_EQ(program.exitStatus(), 1);

  // The first station still answers every request.
  for (int i = 0; i < 4; ++i) {
    net::HttpRequest request;
    request.url = first.hostUrl("store") + "lookup?id=1";
    request.method = "POST";
    EXPECT_TRUE(net::HttpClient::shared().sendBlocking(request).ok);
  }
  EXPECT_EQ(first.requestLog().size(), 4u);
}

// Whatever port is chosen, one another program listens on is refused: going on, the station would
// hand out that program's port for the analytics, or take uploads nowhere. It says so, in the ports
// file too, where the script that started it reads why, and ends with status 1.
TEST_F(StationTest, TheProgramRefusesEveryChosenPortAnotherProgramListensOn) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(fd, 1), 0);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string taken = std::to_string(ntohs(address.sin_port));
  const struct {
    const char* option;
    std::string sentence;
    bool needsVsftpd;
  } cases[] = {
      {"--ftp-port", "port " + taken + " is already in use", true},
      {"--log-server-port", "cannot listen for analytics on port " + taken + ": Address already in use", false},
      {"--port", "cannot listen on 127.0.0.1:" + taken + ": Address already in use", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    if (c.needsVsftpd && !station::FtpServer::vsftpdPath()) continue;
    testing_support::TempDir dir;
    std::map<std::string, std::string> ports = {{"--port", "0"}, {"--log-server-port", "0"}, {"--ftp-port", "0"}};
    ports[c.option] = taken;
    std::vector<std::string> args = {"--state", dir.file("state"), "--ports-file", dir.file("ports")};
    for (const auto& [option, port] : ports) args.insert(args.end(), {option, port});
    StationProcess program(args, true);
    // The station's own sentence alone, with no line of a library's before it (the notice of a
    // machine without vsftpd is the station's own).
    std::string line = program.readLine(60000);
    if (line.rfind("tvstation: no FTP server", 0) == 0) line = program.readLine(60000);
    EXPECT_EQ(line, "tvstation: " + c.sentence);
    EXPECT_EQ(program.readLine(), "");
    EXPECT_EQ(program.exitStatus(), 1);
    std::string written;
    ASSERT_TRUE(foundation::paths::readFile(dir.file("ports"), written));
    EXPECT_EQ(written, "error " + c.sentence + "\n");
  }
  ::close(fd);
}

// A port a running station holds is refused naming that station and what it holds the port as, the
// HTTP and the log server's port as the FTP port: a person learns there is a station to end, or
// an option to give, rather than only that the port is in use.
TEST_F(StationTest, APortOfARunningStationNamesThatStation) {
  testing_support::TempDir dir;
  const int http = freePort(), log = freePort();
  StationProcess running({"--port", std::to_string(http), "--log-server-port", std::to_string(log), "--ftp-port", "0",
                          "--state", dir.file("running")},
                         true);
  std::string line;
  while (!(line = running.readLine(60000)).empty() && line.rfind("tvstation: listening on", 0) != 0) {
  }
  ASSERT_EQ(line, "tvstation: listening on http://127.0.0.1:" + std::to_string(http) + "/");
  const std::string named = " of a station that is running (tvstation, pid " + std::to_string(running.pid()) +
                            "); end that station, or give this one another port (";
  const struct {
    const char* option;
    int port;
    std::string sentence;
  } cases[] = {
      {"--port", http, "port " + std::to_string(http) + " is the HTTP port" + named + "--port, 0 for any free port)"},
      {"--log-server-port", log,
       "port " + std::to_string(log) + " is the log server's port" + named + "--log-server-port, 0 for any free port)"},
      // Asked for as this one's HTTP port, it is still named for what the running station holds it as.
      {"--port", log,
       "port " + std::to_string(log) + " is the log server's port" + named + "--port, 0 for any free port)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + std::to_string(c.port));
    std::map<std::string, std::string> ports = {{"--port", "0"}, {"--log-server-port", "0"}, {"--ftp-port", "0"}};
    ports[c.option] = std::to_string(c.port);
    std::vector<std::string> args = {"--state", dir.file("second")};
    for (const auto& [option, port] : ports) args.insert(args.end(), {option, port});
    StationProcess second(args, true);
    while (!(line = second.readLine(60000)).empty() && line.rfind("tvstation: ", 0) != 0) {
    }
    EXPECT_EQ(line, "tvstation: " + c.sentence);
    EXPECT_EQ(second.readLine(), "");
    EXPECT_EQ(second.exitStatus(), 1);
  }
}

// A relative HOME names a folder from where the station was started, as any path typed there does;
// without a home at all it says what to give it.
TEST_F(StationTest, TheProgramKeepsItsStateInARelativeHomeWhereItWasStarted) {
  testing_support::TempDir dir;
  const int port = freePort();
  {
    StationProcess program({"--port", std::to_string(port), "--log-server-port", "0", "--ftp-port", "0"}, true,
                           {"HOME=./tw1", "XDG_DATA_HOME="}, dir.path());
    std::string line;
    while (!(line = program.readLine(60000)).empty() && line.rfind("tvstation: state kept in", 0) != 0) {
    }
    EXPECT_EQ(line, "tvstation: state kept in " + dir.path() + "/tw1/.local/share/tvstation");
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("tw1/.local/share/tvstation/station.sqlite")));
  }
  StationProcess homeless({"--port", "0", "--ports-file", dir.file("ports")}, true, {"HOME=", "XDG_DATA_HOME="},
                          dir.path());
  const std::string sentence = "no home folder to keep the state in (HOME is not set); name one with --state DIR";
  EXPECT_EQ(homeless.readLine(60000), "tvstation: " + sentence);
  EXPECT_EQ(homeless.exitStatus(), 1);
  std::string written;
  ASSERT_TRUE(foundation::paths::readFile(dir.file("ports"), written));
  EXPECT_EQ(written, "error " + sentence + "\n");
}

// Closing the terminal that runs the station hangs it up; a station that is killed outright cannot
// clean up at all. Either way its vsftpd must not outlive it, or the next station starts without
// FTP. The program also says where it keeps its state and that the FTP root lies there.
TEST_F(StationTest, TheProgramEndsItsFtpServerWhateverSignalEndsIt) {
  if (!station::FtpServer::vsftpdPath()) GTEST_SKIP() << "vsftpd is not installed";
  testing_support::TempDir state;
  auto answers = station::FtpServer::portAnswers;
  const int ftpPort = freePortOutsideTheEphemeralRange();
  for (int signal : {SIGHUP, SIGINT, SIGTERM, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal));
    const int port = freePort();
    StationProcess program({"--port", std::to_string(port), "--log-server-port", "0", "--ftp-port",
                            std::to_string(ftpPort), "--state", state.path()},
                           true);
    ASSERT_EQ(program.readLine(),
              "tvstation: FTP on 127.0.0.1:" + std::to_string(ftpPort) + ", files in " + state.path() + "/uploads");
    ASSERT_EQ(program.readLine(), "tvstation: state kept in " + state.path());
    ASSERT_EQ(program.readLine(), "tvstation: listening on http://127.0.0.1:" + std::to_string(port) + "/");
    ASSERT_TRUE(answers(ftpPort));
    program.signal(signal);
    EXPECT_EQ(program.waitForEnd(), signal == SIGKILL ? 128 + SIGKILL : 0);
    // A killed station's server is ended by the system, a moment later.
    for (int i = 0; i < 250 && answers(ftpPort); ++i) ::usleep(20000);
    EXPECT_FALSE(answers(ftpPort));
  }
  // The killed station could not remove its server's folder; the next server on the port does.
  station::FtpServer next;
  ASSERT_TRUE(next.start(ftpPort)) << next.startError();
  int folders = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
    folders += entry.path().filename().string().rfind("tvstation-ftp-" + std::to_string(ftpPort) + "-", 0) == 0;
  EXPECT_EQ(folders, 1);
}

// The FTP port held by a running station's vsftpd names that station as running; held by the vsftpd
// of a station that has ended, it names that server as left behind, with the way to end it.
TEST_F(StationTest, AnFtpServerLeftBehindIsNamed) {
  if (!station::FtpServer::vsftpdPath()) GTEST_SKIP() << "vsftpd is not installed";
  station::FtpServer left;
  ASSERT_TRUE(left.start()) << left.startError();
  station::FtpServer next;
  EXPECT_FALSE(next.start(left.port()));
  EXPECT_EQ(next.startError(), "port " + std::to_string(left.port()) +
                                   " is the FTP port of a station that is running (test_station, pid " +
                                   std::to_string(::getpid()) +
                                   "); end that station, or give this one another port (--ftp-port, 0 for any free "
                                   "port)");
  // The same server as a station that ended leaves it: its starter is no longer its parent.
  const auto folder = std::filesystem::path(left.transferLog()).parent_path();
  ASSERT_TRUE(foundation::paths::writeFileAtomically((folder / "station.pid").string(), "1\n"));
  EXPECT_FALSE(next.start(left.port()));
  EXPECT_TRUE(std::regex_match(next.startError(),
                               std::regex("port " + std::to_string(left.port()) +
                                          " is held by the FTP server \\(vsftpd, pid [0-9]+\\) of an earlier station "
                                          "that did not end it; end it with: kill [0-9]+")))
      << next.startError();
  // Another program on the port is not taken for one.
  left.stop();
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(fd, 1), 0);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  const int port = ntohs(address.sin_port);
  EXPECT_FALSE(next.start(port));
  EXPECT_EQ(next.startError(), "port " + std::to_string(port) + " is already in use");
  ::close(fd);
}

// Two stations started at the same moment with every port left to them (port 0) each take ports of
// their own and write them to their own file once everything listens, where the script that started
// them reads them.
TEST_F(StationTest, StationsGivenPortZeroTakeFreePortsAndWriteThemToTheirFile) {
  testing_support::TempDir dir;
  std::vector<std::string> args = {"--port", "0", "--log-server-port", "0"};
  const bool ftp = station::FtpServer::vsftpdPath().has_value();
  if (ftp) args.insert(args.end(), {"--ftp-port", "0"});
  auto withState = [&](const std::string& name) {
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--state", dir.file(name), "--ports-file", dir.file(name + ".ports")});
    return all;
  };
  StationProcess first(withState("a")), second(withState("b"));
  std::set<int> ports;
  for (auto [program, name] : {std::pair{&first, "a"}, std::pair{&second, "b"}}) {
    SCOPED_TRACE(name);
    // The file is there once the station says it listens.
    std::string line;
    // A sanitized station on a loaded machine takes its time to start.
    while (!(line = program->readLine(60000)).empty() && line.rfind("tvstation: listening on", 0) != 0) {
    }
    ASSERT_FALSE(line.empty());
    std::string text;
    ASSERT_TRUE(foundation::paths::readFile(dir.file(std::string(name) + ".ports"), text));
    std::istringstream in(text);
    std::map<std::string, int> taken;
    for (std::string key; in >> key;) in >> taken[key];
    ASSERT_EQ(taken.size(), 3u) << text;
    EXPECT_EQ(line, "tvstation: listening on http://127.0.0.1:" + std::to_string(taken["http"]) + "/");
    for (const auto& [key, port] : taken) {
      if (key == "ftp" && !ftp) continue;
      EXPECT_GT(port, 0) << key;
      EXPECT_TRUE(station::FtpServer::portAnswers(port)) << key << " " << port;
      ports.insert(port);
    }
  }
  EXPECT_EQ(ports.size(), ftp ? 6u : 4u) << "no port is taken twice";
}

class InProcessStationTest : public StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    ASSERT_TRUE(station.start(0));
  }
  station::Station station;
};

TEST_F(InProcessStationTest, KnowsTheKeysOfEveryEdition) {
  EXPECT_EQ(station.editionKeys().size(), 7u);
  EXPECT_EQ(station.editionKeys().at("BriSsa"),
            std::make_pair(std::string("encBrissa7Yh2"), std::string("funBrissa3Kp9")));
  RequestContext::sharedInstance().setEncryptKey("encBrissa7Yh2");
  RequestContext::sharedInstance().setFunKey("funBrissa3Kp9");
  NetService config{RequestContext::inForce()};
  config.setHostName(station.hostUrl("config"));
  Outcome menus = ask(loop, config, "menus.php", modelClass<MenuModel>());
  EXPECT_EQ(menus.response.code(), 0);
  auto entries = menus.response.models<MenuModel>();
  ASSERT_GE(entries.size(), 4u);
  EXPECT_EQ(entries[0]->name, "新闻");
  EXPECT_EQ(entries[0]->type, "menu0");
  EXPECT_EQ(station.requestLog().back().edition, "BriSsa");
}

TEST_F(InProcessStationTest, MenuIconsPointAtThisStationWhateverItsPortAndAreServed) {
  NetService config{RequestContext::inForce()};
  config.setHostName(station.hostUrl("config"));
  Outcome menus = ask(loop, config, "menus.php", modelClass<MenuModel>());
  auto entries = menus.response.models<MenuModel>();
  ASSERT_FALSE(entries.empty());
  const std::string icon = entries[0]->icon.value_or("");
  EXPECT_EQ(icon.rfind(station.hostUrl("config") + "icons/", 0), 0u) << icon;
  auto get = [](const std::string& url) {
    net::HttpRequest request;
    request.url = url;
    return net::HttpClient::shared().sendBlocking(request);
  };
  net::HttpResult picture = get(icon);
  ASSERT_TRUE(picture.ok) << picture.error;
  EXPECT_EQ(picture.response.body.substr(0, 4), "\x89PNG");
  // Every icon the sample menus name is drawn and served.
  const std::regex named("(?:config/|\\{\\{config\\}\\})icons/([a-z_0-9]+\\.png)");
  std::set<std::string> names;
  for (const auto& file : std::filesystem::directory_iterator(TVSTATION_DATA_DIR)) {
    if (file.path().extension() != ".json") continue;
    std::string text;
    ASSERT_TRUE(foundation::paths::readFile(file.path().string(), text));
    for (std::sregex_iterator it(text.begin(), text.end(), named), end; it != end; ++it) names.insert((*it)[1]);
  }
  EXPECT_GT(names.size(), 20u);
  for (const auto& name : names)
    EXPECT_EQ(get(station.hostUrl("config") + "icons/" + name).response.status, 200) << name;
  EXPECT_EQ(get(station.hostUrl("config") + "icons/..%2Fusers.json").response.status, 404);
  EXPECT_EQ(get(station.hostUrl("config") + "icons/nothing.png").response.status, 404);
}

TEST_F(InProcessStationTest, ServiceHostsRefuseTheEmptyKeysAndUnknownActionsAre404) {
  NetService mob{RequestContext::inForce()};
  mob.setHostName(station.hostUrl("mob"));
  Outcome unsigned_ = ask(loop, mob, "mob.php?m=mobile&c=index&a=lists&_version=v2");
  EXPECT_EQ(unsigned_.response.code(), 40001);

  Outcome missing = ask(loop, mob, "mob.php?m=mobile&c=nothing");
  EXPECT_EQ(missing.error, "服务器暂时无法处理请求（404），请稍后再试");
  NetService elsewhere{RequestContext::inForce()};
  elsewhere.setHostName(station.baseUrl() + "nohost/");
  EXPECT_EQ(ask(loop, elsewhere, "x").error, "服务器暂时无法处理请求（404），请稍后再试");
}

TEST_F(InProcessStationTest, ACountyGetsItsOwnMenuTree) {
  RequestContext::sharedInstance().setEncryptKey("encVelmora7Yh2");
  RequestContext::sharedInstance().setFunKey("funVelmora3Kp9");
  NetService config{RequestContext::inForce()};
  config.setHostName(station.hostUrl("config"));
  ConfigService::sharedInstance().setSite("linxi");
  Outcome county = ask(loop, config, "menus.php", modelClass<MenuModel>());
  ASSERT_FALSE(county.response.models<MenuModel>().empty());
  EXPECT_EQ(county.response.models<MenuModel>()[0]->name, "临溪新闻");
  auto logged = station.requestLog().back();
  EXPECT_EQ(logged.header("X-Type"), "sudoku");
  EXPECT_EQ(logged.action, "menus.php");
  EXPECT_EQ(logged.host, "config");
}

TEST_F(InProcessStationTest, RequestLogKeepsMethodPathParametersAndHeaders) {
  station.addAction("user", "login", [](const station::Request& r) {
    return station::Reply::ok({{"userid", "1001"}, {"auth", "tok-" + r.edition}});
  });
  RequestContext::sharedInstance().setEncryptKey("encVelmora7Yh2");
  RequestContext::sharedInstance().setFunKey("funVelmora3Kp9");
  NetService user{RequestContext::inForce()};
  user.setHostName(station.hostUrl("user") + "v2/api/");
  auto o = std::make_shared<Outcome>();
  user.requestWithInfo(
      {{"auth", "scrambled"}}, "login", "POST",
      [o](const ResponseModel& r) {
        o->answered = true;
        o->response = r;
      },
      [o](const std::string& e) {
        o->answered = true;
        o->error = e;
      });
  ASSERT_TRUE(loop.runUntil([&] { return o->answered; }, 10));
  EXPECT_EQ(o->response.data()["auth"], "tok-VelMora");
  auto log = station.requestLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "POST");
  EXPECT_EQ(log[0].action, "login");
  EXPECT_EQ(log[0].target.rfind("/user/v2/api/login?__=", 0), 0u);
  EXPECT_EQ(log[0].params["auth"], "scrambled");
  EXPECT_EQ(log[0].header("User-Agent"), "IPhone TolveKasp");
  const std::string line = log[0].line();
  EXPECT_EQ(line.rfind("POST /user/v2/api/login?__=", 0), 0u);
  EXPECT_NE(line.find("params={"), std::string::npos);
  EXPECT_NE(line.find("headers={"), std::string::npos);
  station.clearRequestLog();
  EXPECT_TRUE(station.requestLog().empty());
}

TEST_F(InProcessStationTest, StoreLookupIsNotSigned) {
  net::HttpRequest request;
  request.url = station.hostUrl("store") + "lookup?id=987654321";
  request.method = "POST";
  net::HttpResult result = net::HttpClient::shared().sendBlocking(request);
  ASSERT_TRUE(result.ok) << result.error;
  auto reply = foundation::parseJson(result.response.body);
  ASSERT_TRUE(reply);
  EXPECT_EQ((*reply)["results"][0]["version"], "3.2.0");
}

}  // namespace

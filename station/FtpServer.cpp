#include "station/FtpServer.h"

#include "station/PortHolder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace station {

namespace {

namespace fs = std::filesystem;

// vsftpd takes a moment to bind; a loaded test machine needs more than a fast one.
constexpr auto kStartTimeout = std::chrono::seconds(10);

// The temporary folder of a server on a port starts with this; its configuration file, named on
// vsftpd's command line, tells a server of a station that did not end it.
std::string folderPrefix(int port) { return "tvstation-ftp-" + std::to_string(port) + "-"; }

// The file of a server's folder that names the process that started it.
constexpr const char* kStarterFile = "station.pid";

// The first line of a file of /proc ("" when it cannot be read).
std::string procLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// The parent of a process, from its status; 0 when it cannot be read.
pid_t parentOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("PPid:", 0) == 0) return static_cast<pid_t>(std::strtol(line.c_str() + 5, nullptr, 10));
  return 0;
}

// A vsftpd started by a station for the port, still running, and the station that started it while
// that station still runs (the server is then its own, not one left behind).
struct StationServer {
  pid_t server = 0;
  std::optional<pid_t> runningStation;
};

// The vsftpd started by a station for the port, still running; none when there is none. Stations
// before the port was in the folder's name are known by the port their configuration names.
std::optional<StationServer> stationServerOn(int port) {
  const std::string marker = "/" + folderPrefix(port);
  const std::string listenLine = "\nlisten_port=" + std::to_string(port) + "\n";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string program = cmdline.substr(0, cmdline.find('\0'));
    if (program.size() < 6 || program.compare(program.size() - 6, 6, "vsftpd") != 0) continue;
    if (cmdline.find("/tvstation-ftp-") == std::string::npos) continue;
    std::string config;
    if (program.size() + 1 < cmdline.size()) {
      config = cmdline.substr(program.size() + 1);
      config = config.substr(0, config.find('\0'));
    }
    bool ours = cmdline.find(marker) != std::string::npos;
    if (!ours && !config.empty()) {
      std::ifstream file(config);
      const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      ours = text.find(listenLine) != std::string::npos;
    }
    if (!ours) continue;
    StationServer found;
    found.server = static_cast<pid_t>(std::strtol(name.c_str(), nullptr, 10));
    // Its starter runs while it is still the server's parent: a server whose station ended has
    // been handed to another parent (init or a subreaper).
    const std::string starter = config.empty() ? "" : procLine(fs::path(config).parent_path() / kStarterFile);
    const pid_t station = static_cast<pid_t>(std::strtol(starter.c_str(), nullptr, 10));
    if (station > 1 && parentOf(found.server) == station) found.runningStation = station;
    return found;
  }
  return std::nullopt;
}

// The folders of servers on the port that were killed before they could remove them: the port is
// free, so no server of it runs any more.
void removeLeftFolders(int port) {
  std::error_code ec;
  const std::string prefix = folderPrefix(port);
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path(ec), ec))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) fs::remove_all(entry.path(), ec);
}

int freePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

// The server's configuration: anonymous uploads into `root` on the loopback port, passive mode,
// one transfer log line per finished file in `folder`, at most `maxRate` bytes a second when set.
bool writeConfig(const std::string& config, int port, long maxRate, const std::string& root,
                 const std::string& folder) {
  std::ofstream out(config);
  out << "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=" << port
      << "\nbackground=NO\nrun_as_launching_user=YES\nseccomp_sandbox=NO\n"
         "anonymous_enable=YES\nlocal_enable=NO\nwrite_enable=YES\nanon_upload_enable=YES\n"
         "anon_mkdir_write_enable=YES\nanon_other_write_enable=YES\nanon_world_readable_only=NO\n"
         // Logged in at USER, so the per-user password the client holds never reaches this
         // server or its transfer log.
         "no_anon_password=YES\n"
         "anon_umask=022\nallow_writeable_chroot=YES\nanon_root="
      << root
      << "\npasv_enable=YES\npasv_address=127.0.0.1\nconnect_from_port_20=NO\n"
         // Transfers only, in the wu-ftpd format, one line per finished file.
         "xferlog_enable=YES\nxferlog_std_format=YES\nxferlog_file="
      << folder << "/xferlog\ndual_log_enable=NO\nsyslog_enable=NO\n";
  if (maxRate > 0) out << "anon_max_rate=" << maxRate << "\n";
  return static_cast<bool>(out);
}

// Starts the program with the configuration, its output into `outputFd`, in a process group of its
// own; the pid, or -1 with errno set.
pid_t spawnInOwnGroup(const std::string& program, const std::string& config, int outputFd) {
  std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(config.c_str()), nullptr};
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls until exec: the parent has other threads.
    // A group of its own, so that stop() also ends the per-connection processes.
    ::setpgid(0, 0);
    // Ends with this thread even when the station is killed outright.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::dup2(outputFd, 1);
    ::dup2(outputFd, 2);
    ::execve(argv[0], argv.data(), environ);
    ::_exit(127);
  }
  return pid;
}

}  // namespace

FtpServer::~FtpServer() { stop(); }

bool FtpServer::portAnswers(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

std::optional<std::string> FtpServer::vsftpdPath() {
  for (const char* candidate : {"/usr/sbin/vsftpd", "/usr/local/sbin/vsftpd"})
    if (::access(candidate, X_OK) == 0) return std::string(candidate);
  if (const char* path = std::getenv("PATH")) {
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
      const std::string candidate = folder + "/vsftpd";
      if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
  }
  return std::nullopt;
}

bool FtpServer::start(int port, long maxRate, const std::string& uploadRoot) {
  stop();
  startError_.clear();
  portHeld_ = false;
  auto program = vsftpdPath();
  if (!program) {
    startError_ = "vsftpd is not installed (apt-get install vsftpd, or scripts/install-deps.sh)";
    return false;
  }
  if (port == 0) port = freePort();
  if (port == 0) {
    startError_ = "no free port for the FTP server";
    return false;
  }
  if (FtpServer::portAnswers(port)) {
    portHeld_ = true;
    if (auto held = stationServerOn(port); held && held->runningStation) {
      const pid_t station = *held->runningStation;
      startError_ = heldByRunningStation(
          port, "FTP", {station, procLine("/proc/" + std::to_string(station) + "/comm"), ""}, "--ftp-port");
    } else if (held) {
      startError_ = "port " + std::to_string(port) + " is held by the FTP server (vsftpd, pid " +
                    std::to_string(held->server) + ") of an earlier station that did not end it; end it with: kill " +
                    std::to_string(held->server);
    } else
      startError_ = "port " + std::to_string(port) + " is already in use";
    return false;
  }
  removeLeftFolders(port);
  std::string pattern = (fs::temp_directory_path() / (folderPrefix(port) + "XXXXXX")).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) {
    startError_ = std::string("cannot make the FTP server's folder: ") + std::strerror(errno);
    return false;
  }
  folder_ = buffer.data();
  ownRoot_ = uploadRoot.empty();
  root_ = ownRoot_ ? folder_ + "/root" : fs::absolute(uploadRoot).string();
  std::error_code ec;
  fs::create_directories(root_, ec);
  if (!fs::is_directory(root_, ec)) {
    startError_ = "cannot make the upload folder " + root_;
    stop();
    return false;
  }
  // Who started the server, so that a later station can tell a running station's server from one
  // left behind.
  if (std::ofstream starter(folder_ + "/" + kStarterFile); starter) starter << ::getpid() << "\n";
  const std::string config = folder_ + "/vsftpd.conf";
  if (!writeConfig(config, port, maxRate, root_, folder_)) {
    startError_ = "cannot write " + config;
    return false;
  }
  const std::string output = folder_ + "/vsftpd.out";
  const int outputFd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (outputFd < 0) {
    startError_ = "cannot write " + output + ": " + std::strerror(errno);
    return false;
  }
  const pid_t pid = spawnInOwnGroup(*program, config, outputFd);
  const int forkError = errno;
  ::close(outputFd);
  if (pid < 0) {
    startError_ = "cannot start " + *program + ": " + std::strerror(forkError);
    return false;
  }
  // Also here, so that a stop() right away finds the group made.
  ::setpgid(pid, pid);
  pid_ = pid;
  port_ = port;
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (FtpServer::portAnswers(port)) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      std::ifstream in(output);
      std::string why((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      startError_ = "vsftpd stopped at once: " + why;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  startError_ = "vsftpd did not listen on port " + std::to_string(port);
  stop();
  return false;
}

void FtpServer::stop() {
  if (pid_ > 0) {
    ::kill(-pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  // An upload folder given to start() lies outside the temporary one and stays.
  if (!folder_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    folder_.clear();
  }
  root_.clear();
  ownRoot_ = false;
}

std::string FtpServer::transferLogText() const {
  std::ifstream in(transferLog());
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace station

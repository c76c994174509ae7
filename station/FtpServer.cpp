#include "station/FtpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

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

bool portAnswers(int port) {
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

}  // namespace

FtpServer::~FtpServer() { stop(); }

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

bool FtpServer::start(int port, long maxRate) {
  stop();
  startError_.clear();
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
  if (portAnswers(port)) {
    startError_ = "port " + std::to_string(port) + " is already in use";
    return false;
  }
  std::string pattern = (fs::temp_directory_path() / "tvstation-ftp-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) {
    startError_ = std::string("cannot make the FTP server's folder: ") + std::strerror(errno);
    return false;
  }
  folder_ = buffer.data();
  root_ = folder_ + "/root";
  std::error_code ec;
  fs::create_directories(root_, ec);
  const std::string config = folder_ + "/vsftpd.conf";
  {
    std::ofstream out(config);
    out << "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=" << port
        << "\nbackground=NO\nrun_as_launching_user=YES\nseccomp_sandbox=NO\n"
           "anonymous_enable=YES\nlocal_enable=NO\nwrite_enable=YES\nanon_upload_enable=YES\n"
           "anon_mkdir_write_enable=YES\nanon_other_write_enable=YES\nanon_world_readable_only=NO\n"
           // Logged in at USER, so the per-user password the client holds never reaches this
           // server or its transfer log.
           "no_anon_password=YES\n"
           "anon_umask=022\nallow_writeable_chroot=YES\nanon_root="
        << root_
        << "\npasv_enable=YES\npasv_address=127.0.0.1\nconnect_from_port_20=NO\n"
           // Transfers only, in the wu-ftpd format, one line per finished file.
           "xferlog_enable=YES\nxferlog_std_format=YES\nxferlog_file="
        << folder_ << "/xferlog\ndual_log_enable=NO\nsyslog_enable=NO\n";
    if (maxRate > 0) out << "anon_max_rate=" << maxRate << "\n";
    if (!out) {
      startError_ = "cannot write " + config;
      return false;
    }
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A group of its own, so that stop() also ends the per-connection processes.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string output = folder_ + "/vsftpd.out";
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv{const_cast<char*>(program->c_str()), const_cast<char*>(config.c_str()), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program->c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    startError_ = "cannot start " + *program + ": " + std::strerror(spawned);
    return false;
  }
  pid_ = pid;
  port_ = port;
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (portAnswers(port)) return true;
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
  if (!folder_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    folder_.clear();
    root_.clear();
  }
}

std::string FtpServer::transferLogText() const {
  std::ifstream in(transferLog());
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace station

#pragma once

#include <sys/types.h>
#include <optional>
#include <string>

// The FTP server of submissions: the distribution's vsftpd, started with a throw-away
// configuration in a temporary folder of its own. It listens on 127.0.0.1 and the given port,
// runs as the launching user and takes anonymous logins (user "ftp", any password: named users
// would need system accounts) that may upload, make folders and overwrite, inside the upload
// folder `root()` (a folder of the temporary one unless the station keeps its uploads elsewhere).
// Its logs stay in the temporary folder; the transfer log (`transferLog()`) has one line per
// finished file, in the order they finished.
//
// The vsftpd ends with the thread that started it, even when the process is killed outright
// (SIGKILL): a server left behind would hold the port against the next station. So start it from
// a thread that lives as long as the server is needed (the main thread, a test's own thread).
namespace station {

class FtpServer {
 public:
  FtpServer() = default;
  ~FtpServer();
  FtpServer(const FtpServer&) = delete;
  FtpServer& operator=(const FtpServer&) = delete;

  // The vsftpd program, when installed.
  static std::optional<std::string> vsftpdPath();
  // Whether something accepts a connection on the loopback port.
  static bool portAnswers(int port);

  // Starts vsftpd on the port (0: a free port) and waits until it listens; false with startError()
  // when vsftpd is missing, the port is taken (naming the vsftpd of an earlier station when that is
  // what holds it) or it does not come up. `maxRate` (bytes per second, 0: none) slows every
  // transfer, so a test can act while an upload is under way. `uploadRoot`, when given, is the
  // upload folder (made when missing, kept by stop()).
  bool start(int port = 0, long maxRate = 0, const std::string& uploadRoot = {});
  void stop();
  bool isRunning() const { return pid_ > 0; }
  const std::string& startError() const { return startError_; }
  // Whether the last start failed because another program held the port.
  bool portHeld() const { return portHeld_; }

  int port() const { return port_; }
  const std::string& root() const { return root_; }
  std::string transferLog() const { return folder_ + "/xferlog"; }
  // The lines of the transfer log so far.
  std::string transferLogText() const;

 private:
  std::string folder_;
  std::string root_;
  bool ownRoot_ = false;  // root_ lies in folder_ and goes with it
  std::string startError_;
  bool portHeld_ = false;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace station

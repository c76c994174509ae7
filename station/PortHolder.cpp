#include "station/PortHolder.h"

#include "station/Station.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

namespace station {

namespace {

namespace fs = std::filesystem;

constexpr const char* kStationProgram = "tvstation";
// The state of a listening socket in /proc/net/tcp.
constexpr const char* kListening = "0A";

// The inodes of the sockets listening on the port, IPv4 and IPv6 alike.
std::set<std::string> listeningInodes(int port) {
  std::set<std::string> inodes;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
        continue;
      const size_t colon = local.rfind(':');
      if (colon == std::string::npos || state != kListening) continue;
      if (std::strtol(local.c_str() + colon + 1, nullptr, 16) == port) inodes.insert(inode);
    }
  }
  return inodes;
}

std::string firstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// The station's ports as its command line chose them, the defaults where it chose none.
std::string roleOnCommandLine(const fs::path& process, int port) {
  std::ifstream in(process / "cmdline", std::ios::binary);
  std::vector<std::string> args;
  for (std::string arg; std::getline(in, arg, '\0');) args.push_back(arg);
  int http = Station::kDefaultPort, log = Station::Options{}.logServerPort;
  for (size_t i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == "--port") http = static_cast<int>(std::strtol(args[i + 1].c_str(), nullptr, 10));
    if (args[i] == "--log-server-port") log = static_cast<int>(std::strtol(args[i + 1].c_str(), nullptr, 10));
  }
  if (port == http) return "HTTP";
  if (port == log) return "log server's";
  return "";
}

}  // namespace

std::optional<RunningStation> runningStationListeningOn(int port) {
  const std::set<std::string> inodes = listeningInodes(port);
  if (inodes.empty()) return std::nullopt;
  std::error_code ec;
  // Only the processes this user may look into are seen, which is where a station of theirs runs.
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    // Not this station itself, which may hold the listener it was started with (inherited).
    const pid_t pid = static_cast<pid_t>(std::strtol(name.c_str(), nullptr, 10));
    if (pid == ::getpid()) continue;
    const std::string program = firstLine(entry.path() / "comm");
    if (program != kStationProgram) continue;
    std::error_code fdError;
    for (const auto& fd : fs::directory_iterator(entry.path() / "fd", fdError)) {
      std::error_code linkError;
      const std::string target = fs::read_symlink(fd.path(), linkError).string();
      if (target.rfind("socket:[", 0) != 0) continue;
      if (inodes.count(target.substr(8, target.size() - 9)))
        return RunningStation{pid, program, roleOnCommandLine(entry.path(), port)};
    }
  }
  return std::nullopt;
}

std::string heldByRunningStation(int port, const std::string& role, const RunningStation& holder,
                                 const std::string& option) {
  return "port " + std::to_string(port) + " is the " + (holder.role.empty() ? role : holder.role) +
         " port of a station that is running (" +
         (holder.program.empty() ? std::string("pid ") : holder.program + ", pid ") + std::to_string(holder.pid) +
         "); end that station, or give this one another port (" + option + ", 0 for any free port)";
}

}  // namespace station

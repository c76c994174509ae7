// tvstation: plays the broadcaster's servers on loopback for running the application and for
// end-to-end tests. One line per request is printed on standard output. What readers give it
// (accounts, sessions, posts and their uploads, …) is kept in a state folder across restarts.
#include "station/AnalyticsSink.h"
#include "station/FtpServer.h"
#include "station/PortHolder.h"
#include "station/Station.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int) { g_stop = 1; }

void usage() {
  std::puts(
      "usage: tvstation [--port N] [--log-server-port N] [--ftp-port N] [--host ADDRESS] [--data DIR] [--editions "
      "DIR]\n"
      "                 [--state DIR] [--clean] [--ports-file FILE]\n"
      "  --port             HTTP port of every host (default 18080; 0: any free port)\n"
      "  --log-server-port  analytics log server port handed out by the configuration (default 18081; 0: any)\n"
      "  --ftp-port         port of the submissions' FTP server, vsftpd (default 18021; 0: any free port)\n"
      "  --ports-file       once everything listens, write the ports taken to FILE, one line each:\n"
      "                     \"http N\", \"log N\", \"ftp N\" (a script that starts the station reads them)\n"
      "  --host             address to listen on and to hand out (default 127.0.0.1)\n"
      "  --data             sample data folder (default: the source tree's station/data)\n"
      "  --editions         edition Info files whose keys sign requests (default: app/resources/editions)\n"
      "  --state            folder that keeps accounts, sessions, posts, uploads, points and prizes across\n"
      "                     restarts (default: $XDG_DATA_HOME/tvstation, else ~/.local/share/tvstation)\n"
      "  --clean            start clean: forget what the state folder kept and begin from the sample data");
}

// $XDG_DATA_HOME/tvstation, else ~/.local/share/tvstation; empty without a home. A relative HOME
// means the folder it names from where the station was started, as it does for the application.
std::string defaultStateFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is to be ignored, as desktop programs do.
  if (data && data[0] == '/') return std::string(data) + "/tvstation";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/share/tvstation";
  return {};
}

bool readInt(const char* text, int& out) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (!end || *end != '\0' || value < 0 || value > 65535) return false;
  out = static_cast<int>(value);
  return true;
}

// Writes a file whole: a reader sees it complete or not at all.
bool writeWhole(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".part";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!(file << text) || !file.flush()) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  station::Station::Options options;
  options.sampleMarks = true;
  int port = station::Station::kDefaultPort;
  int ftpPort = station::Station::kDefaultFtpPort;
  bool clean = false;
  std::string portsFile;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* value = nullptr;
    if (arg == "--help" || arg == "-h") {
      usage();
      return 0;
    } else if (arg == "--port" && (value = next())) {
      if (!readInt(value, port)) return usage(), 2;
    } else if (arg == "--log-server-port" && (value = next())) {
      if (!readInt(value, options.logServerPort)) return usage(), 2;
    } else if (arg == "--ftp-port" && (value = next())) {
      if (!readInt(value, ftpPort)) return usage(), 2;
    } else if (arg == "--host" && (value = next())) {
      options.host = value;
    } else if (arg == "--data" && (value = next())) {
      options.dataDir = value;
    } else if (arg == "--editions" && (value = next())) {
      options.editionsDir = value;
    } else if (arg == "--state" && (value = next())) {
      if (!*value) return usage(), 2;
      options.stateDir = value;
    } else if (arg == "--ports-file" && (value = next())) {
      if (!*value) return usage(), 2;
      portsFile = value;
    } else if (arg == "--clean") {
      clean = true;
    } else {
      std::fprintf(stderr, "tvstation: unknown or incomplete option %s\n", arg.c_str());
      usage();
      return 2;
    }
  }

  // A station that cannot start says why on standard error, and in its ports file, where the script
  // that started it waits.
  auto refuse = [&portsFile](const std::string& why) {
    std::fprintf(stderr, "tvstation: %s\n", why.c_str());
    if (!portsFile.empty()) (void)writeWhole(portsFile, "error " + why + "\n");
    return 1;
  };
  if (options.stateDir.empty()) options.stateDir = defaultStateFolder();
  if (options.stateDir.empty())
    return refuse("no home folder to keep the state in (HOME is not set); name one with --state DIR");
  options.stateDir = std::filesystem::absolute(options.stateDir).lexically_normal().string();
  // Ended by any of these, the station ends its FTP server too: closing the terminal that runs it
  // sends SIGHUP, and a vsftpd left behind would hold the FTP port against the next station.
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  std::signal(SIGHUP, onSignal);
  options.cleanState = clean;
  station::Station station(options);
  if (!station.stateError().empty()) return refuse(station.stateError());
  // Submissions upload their files here. Without vsftpd the station runs on (nothing else needs it),
  // but a port another program holds is refused as the HTTP port is: going on would leave the
  // uploads knocking at that program.
  station::FtpServer ftp;
  if (ftp.start(ftpPort, 0, station.uploadsFolder()))
    station.setFtpServer(ftp.root(), ftp.port());
  else if (ftp.portHeld())
    return refuse(ftp.startError());
  else
    std::fprintf(stderr, "tvstation: no FTP server%s: %s\n",
                 ftpPort ? (" on port " + std::to_string(ftpPort)).c_str() : "", ftp.startError().c_str());
  std::mutex out;
  station.setLogSink([&out](const std::string& line) {
    std::lock_guard lock(out);
    std::cout << line << std::endl;
  });
  // The log server the configuration hands out: one JSON line per analytics record, on standard
  // output with the request lines. Started first, so that the first configuration names its port.
  station::AnalyticsSink analytics;
  analytics.setLogStream(&std::cout);
  // Refused when taken: the configuration would hand out the port of whatever holds it.
  // A running station on the port is named for what it is, as on the FTP port.
  if (!analytics.start(static_cast<uint16_t>(options.logServerPort))) {
    if (auto holder = station::runningStationListeningOn(options.logServerPort))
      return refuse(station::heldByRunningStation(options.logServerPort, "log server's", *holder, "--log-server-port"));
    return refuse("cannot listen for analytics on port " + std::to_string(options.logServerPort) + ": " +
                  analytics.startError());
  }
  station.setLogServerPort(analytics.port());
  if (!station.start(port)) {
    if (auto holder = station::runningStationListeningOn(port))
      return refuse(station::heldByRunningStation(port, "HTTP", *holder, "--port"));
    return refuse("cannot listen on " + options.host + ":" + std::to_string(port) + ": " + station.startError());
  }
  // Whoever started the station learns the ports it took (any free one for a port of 0) from a file
  // of its own, written whole once everything listens: two stations started together never read
  // each other's lines from a shared log.
  if (!portsFile.empty()) {
    const std::string text = "http " + std::to_string(station.port()) + "\nlog " + std::to_string(analytics.port()) +
                             "\nftp " + std::to_string(ftp.isRunning() ? ftp.port() : 0) + "\n";
    if (!writeWhole(portsFile, text))
      return refuse("cannot write the ports to " + portsFile + ": " + std::strerror(errno));
  }
  {
    std::lock_guard lock(out);
    if (ftp.isRunning())
      std::cout << "tvstation: FTP on 127.0.0.1:" << ftp.port() << ", files in " << ftp.root() << std::endl;
    std::cout << "tvstation: state kept in " << options.stateDir << (clean ? " (started clean)" : "") << std::endl;
    std::cout << "tvstation: listening on " << station.baseUrl() << std::endl;
  }
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  analytics.stop();
  station.stop();
  ftp.stop();
  return 0;
}

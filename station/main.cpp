// tvstation: plays the broadcaster's servers on loopback for running the application and for
// end-to-end tests. One line per request is printed on standard output. What readers give it
// (accounts, sessions, posts and their uploads, …) is kept in a state folder across restarts.
#include "station/AnalyticsSink.h"
#include "station/FtpServer.h"
#include "station/Station.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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
      "                 [--state DIR] [--clean]\n"
      "  --port             HTTP port of every host (default 18080)\n"
      "  --log-server-port  analytics log server port handed out by the configuration (default 18081)\n"
      "  --ftp-port         port of the submissions' FTP server, vsftpd (default 18021)\n"
      "  --host             address to listen on and to hand out (default 127.0.0.1)\n"
      "  --data             sample data folder (default: the source tree's station/data)\n"
      "  --editions         edition Info files whose keys sign requests (default: app/resources/editions)\n"
      "  --state            folder that keeps accounts, sessions, posts, uploads, points and prizes across\n"
      "                     restarts (default: $XDG_DATA_HOME/tvstation, else ~/.local/share/tvstation)\n"
      "  --clean            start clean: forget what the state folder kept and begin from the sample data");
}

// $XDG_DATA_HOME/tvstation, else ~/.local/share/tvstation; empty without a home.
std::string defaultStateFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is to be ignored, as desktop programs do.
  if (data && data[0] == '/') return std::string(data) + "/tvstation";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/share/tvstation";
  return {};
}

bool readInt(const char* text, int& out) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (!end || *end != '\0' || value < 0 || value > 65535) return false;
  out = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  station::Station::Options options;
  options.sampleMarks = true;
  int port = station::Station::kDefaultPort;
  int ftpPort = station::Station::kDefaultFtpPort;
  bool clean = false;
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
      if (!readInt(value, ftpPort) || ftpPort == 0) return usage(), 2;
    } else if (arg == "--host" && (value = next())) {
      options.host = value;
    } else if (arg == "--data" && (value = next())) {
      options.dataDir = value;
    } else if (arg == "--editions" && (value = next())) {
      options.editionsDir = value;
    } else if (arg == "--state" && (value = next())) {
      if (!*value) return usage(), 2;
      options.stateDir = value;
    } else if (arg == "--clean") {
      clean = true;
    } else {
      std::fprintf(stderr, "tvstation: unknown or incomplete option %s\n", arg.c_str());
      usage();
      return 2;
    }
  }

  if (options.stateDir.empty()) options.stateDir = defaultStateFolder();
  if (options.stateDir.empty()) {
    std::fprintf(stderr, "tvstation: no home folder to keep the state in; name one with --state DIR\n");
    return 2;
  }
  options.stateDir = std::filesystem::absolute(options.stateDir).lexically_normal().string();
  // Ended by any of these, the station ends its FTP server too: closing the terminal that runs it
  // sends SIGHUP, and a vsftpd left behind would hold the FTP port against the next station.
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  std::signal(SIGHUP, onSignal);
  options.cleanState = clean;
  station::Station station(options);
  if (!station.stateError().empty()) {
    std::fprintf(stderr, "tvstation: %s\n", station.stateError().c_str());
    return 1;
  }
  // Submissions upload their files here; the station runs on without it (nothing else needs it).
  station::FtpServer ftp;
  if (ftp.start(ftpPort, 0, station.uploadsFolder()))
    station.setFtpServer(ftp.root(), ftp.port());
  else
    std::fprintf(stderr, "tvstation: no FTP server on port %d: %s\n", ftpPort, ftp.startError().c_str());
  std::mutex out;
  station.setLogSink([&out](const std::string& line) {
    std::lock_guard lock(out);
    std::cout << line << std::endl;
  });
  if (!station.start(port)) {
    std::fprintf(stderr, "tvstation: cannot listen on %s:%d: %s\n", options.host.c_str(), port,
                 station.startError().c_str());
    return 1;
  }
  // The log server the configuration hands out: one JSON line per analytics record, on standard
  // output with the request lines.
  station::AnalyticsSink analytics;
  analytics.setLogStream(&std::cout);
  if (!analytics.start(static_cast<uint16_t>(options.logServerPort)))
    std::fprintf(stderr, "tvstation: cannot listen for analytics on port %d\n", options.logServerPort);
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

#pragma once

#include "platform/foundation/RunLoop.h"
#include "station/FtpServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace ftp_test {

// Starts the station's FTP server (vsftpd) on a free port, or fails the test saying why.
inline void startFtpServer(station::FtpServer& server) {
  ASSERT_TRUE(server.start(0)) << "the FTP tests need vsftpd on this machine: " << server.startError();
}

// A file of `size` pseudo-random bytes (the same bytes for the same seed).
inline std::string makeFile(const std::string& path, size_t size, unsigned seed = 7) {
  std::string bytes(size, '\0');
  std::mt19937 random(seed);
  for (auto& c : bytes) c = static_cast<char>(random() & 0xff);
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

// The files vsftpd's transfer log names, in the order their uploads finished.
inline std::vector<std::string> transferredFiles(const station::FtpServer& server) {
  std::vector<std::string> files;
  std::stringstream log(server.transferLogText());
  std::string line;
  while (std::getline(log, line)) {
    // wu-ftpd format: … bytes filename type action direction …; the root prefix is the server's.
    auto at = line.find(server.root());
    if (at == std::string::npos) continue;
    auto end = line.find(' ', at);
    files.push_back(line.substr(at + server.root().size() + 1, end - at - server.root().size() - 1));
  }
  return files;
}

}  // namespace ftp_test

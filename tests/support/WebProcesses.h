#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

// The live processes whose parent is `parent` and whose name (as the kernel keeps it, at most 15
// characters) begins with `name`.
inline std::vector<pid_t> childProcessesOf(pid_t parent, const std::string& name) {
  std::vector<pid_t> found;
  DIR* dir = opendir("/proc");
  if (!dir) return found;
  while (dirent* entry = readdir(dir)) {
    const pid_t pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos || line.find("(" + name) == std::string::npos) continue;
    char state = 0;
    int of = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &of) == 2 && of == parent && state != 'Z')
      found.push_back(pid);
  }
  closedir(dir);
  return found;
}

// The engine's page processes, which a test ends to see what the program makes of a page that
// crashed.
inline std::vector<pid_t> webProcessesOf(pid_t parent) { return childProcessesOf(parent, "WebKitWebProces"); }

// When a process started, in the kernel's clock ticks since the machine's start (0 when it has gone).
inline unsigned long long startOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  // The fields after the name, from the third (the state) on; the start is the 22nd.
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i)
    if (i == 22) return std::strtoull(field.c_str(), nullptr, 10);
  return 0;
}

// The private display the engine started where the program has none.
inline std::vector<pid_t> displayServersOf(pid_t parent) { return childProcessesOf(parent, "Xvfb"); }

}  // namespace testing_support

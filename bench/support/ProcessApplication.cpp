// A benchmark runs outside the program's start, so it makes the application object its services
// live in itself: one for the whole process, in force before the first benchmark asks for a
// service. A benchmark that needs fresh services makes one of its own over it. It is never ended:
// a benchmark's late network answer or timer may still reach its services while the process exits.
// A benchmark of the application makes the application's (TVAPP_BENCH_APP); one of the platform
// alone, which does not link the application, the platform's.
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ServiceHost.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#ifdef TVAPP_BENCH_APP
#include "program/AppServices.h"
using ProcessServices = AppServices;
#else
using ProcessServices = foundation::ServiceHost;
#endif

namespace {
// A benchmark never works in the person's own program home: without TVAPP_HOME (scripts/bench.sh
// sets one for its run) the process makes a home of its own in the temporary folder, hands it to
// the processes it starts through TVAPP_HOME, and removes it when it exits. A home it was given is
// the giver's to remove.
std::string& madeHome() {
  static std::string* home = new std::string;
  return *home;
}

// The process that made it: a forked child of a benchmark exits through the same handlers.
pid_t madeBy = 0;

void removeMadeHome() {
  std::error_code ec;
  if (!madeHome().empty() && ::getpid() == madeBy) std::filesystem::remove_all(madeHome(), ec);
}

[[maybe_unused]] const bool kHomeOfItsOwn = [] {
  if (const char* given = std::getenv("TVAPP_HOME"); given && *given) return true;
  const char* temporary = std::getenv("TMPDIR");
  std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/tvapp-bench-home.XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    std::fprintf(stderr, "bench: no home of its own could be made in the temporary folder\n");
    std::_Exit(1);
  }
  madeHome() = pattern;
  madeBy = ::getpid();
  ::setenv("TVAPP_HOME", pattern.c_str(), 1);
  std::atexit(removeMadeHome);
  return true;
}();

// The program's log goes where the program keeps it, the rolling file in the benchmark's home, not
// to the benchmark's output, where thousands of request and usage lines buried the figures and
// any error. Errors still show there.
[[maybe_unused]] const bool kLogInItsFile = [] {
  foundation::log::addRollingFile(foundation::paths::join(foundation::paths::home(), "Library/Logs"));
  if (foundation::log::hasRollingFile()) foundation::log::showOnlyErrorsOnConsole();
  return true;
}();
[[maybe_unused]] foundation::ServiceHost* const kProcessApplication = new ProcessServices;
}  // namespace

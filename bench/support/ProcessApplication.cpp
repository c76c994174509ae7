// A benchmark runs outside the program's start, so it makes the application object its services
// live in itself: one for the whole process, in force before the first benchmark asks for a
// service. A benchmark that needs fresh services makes one of its own over it. It is never ended:
// a benchmark's late network answer or timer may still reach its services while the process exits.
// A benchmark of the application makes the application's (TVAPP_BENCH_APP); one of the platform
// alone, which does not link the application, the platform's.
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ServiceHost.h"

#ifdef TVAPP_BENCH_APP
#include "program/AppServices.h"
using ProcessServices = AppServices;
#else
using ProcessServices = foundation::ServiceHost;
#endif

namespace {
// The program's log goes where the program keeps it, the rolling file in its home (TVAPP_HOME's, or
// the default one: a benchmark's own homes are temporary), not to the benchmark's output, where
// thousands of request and usage lines buried the figures and any error. Errors still show there.
[[maybe_unused]] const bool kLogInItsFile = [] {
  foundation::log::addRollingFile(foundation::paths::join(foundation::paths::home(), "Library/Logs"));
  if (foundation::log::hasRollingFile()) foundation::log::showOnlyErrorsOnConsole();
  return true;
}();
[[maybe_unused]] foundation::ServiceHost* const kProcessApplication = new ProcessServices;
}  // namespace

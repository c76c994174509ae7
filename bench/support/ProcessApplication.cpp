// A benchmark runs outside the program's start, so it makes the application object its services
// live in itself: one for the whole process, in force before the first benchmark asks for a
// service. A benchmark that needs fresh services makes one of its own over it. It is never ended:
// a benchmark's late network answer or timer may still reach its services while the process exits.
// A benchmark of the application makes the application's (TVAPP_BENCH_APP); one of the platform
// alone, which does not link the application, the platform's.
#include "platform/foundation/ServiceHost.h"

#ifdef TVAPP_BENCH_APP
#include "program/AppServices.h"
using ProcessServices = AppServices;
#else
using ProcessServices = foundation::ServiceHost;
#endif

namespace {
[[maybe_unused]] foundation::ServiceHost* const kProcessApplication = new ProcessServices;
}  // namespace

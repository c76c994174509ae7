// A benchmark runs outside the program's start, so it makes the application object its services
// live in itself: one for the whole process, in force before the first benchmark asks for a
// service. A benchmark that needs fresh services makes one of its own over it. It is never ended:
// a benchmark's late network answer or timer may still reach its services while the process exits.
#include "platform/foundation/ServiceHost.h"

namespace {
[[maybe_unused]] foundation::ServiceHost* const kProcessApplication = new foundation::ServiceHost;
}  // namespace

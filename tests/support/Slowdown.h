#pragma once

namespace testing_support {

// How many times longer a test waits, at most, for what takes real time (a web page drawn by the
// engine's processes, a server's reply): ThreadSanitizer runs every instrumented thread of the
// program (the run loop, the engine's thread, the station's) several times slower, and a bound
// that holds on two busy cores in the test build is overrun there. A wait ends as soon as what it
// looks at holds, so a passing test waits no longer for it.
#if defined(__SANITIZE_THREAD__)
inline constexpr double kSlowdown = 4;
#else
inline constexpr double kSlowdown = 1;
#endif

}  // namespace testing_support

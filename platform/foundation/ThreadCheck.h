#pragma once

// The main-thread rule, asserted: screens, views and services live on the main run loop's thread,
// and worker threads (network transfers, the socket's worker, the shell's reader) hand their results
// over by posting to that loop. Entry points of main-thread-only code state the rule with
// MAIN_THREAD_ONLY(); a debug build stops at the first call from another thread, naming the
// function, and a release build compiles the check away.
namespace foundation {

// Whether the calling thread is the thread of the installed main run loop (true while none is
// installed: there is nothing to be off yet).
bool isMainThread();

// Logs "<where> must run on the main thread" and aborts when called off the main thread.
void assertMainThread(const char* where);

}  // namespace foundation

#ifdef NDEBUG
#define MAIN_THREAD_ONLY() ((void)0)
#else
#define MAIN_THREAD_ONLY() ::foundation::assertMainThread(__func__)
#endif

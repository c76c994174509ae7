#pragma once

#include "platform/foundation/Result.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace foundation {

// Finds `symbol` in the shared library named `name`, which the program loads only when it needs it
// (so that a start does not load what the library pulls in). Looked for in the running program's
// folder, where the build and an installation put it, then by name (a program that links it, such
// as a test, has it loaded already). Fails with the loader's reason.
Result<void*> loadLibrarySymbol(const std::string& name, const char* symbol);

// loadLibrarySymbol(), and the failure logged as "<what> cannot be loaded: <reason>" when `what` is given.
Result<void*> lookUpLibraryEntry(const char* library, const char* symbol, const char* what);

// One entry of a library the program loads when it first needs it (as loadLibrarySymbol()), looked
// up once for the process by whichever thread asks first: later calls answer the same function or
// the same failure without the loader. With `what` ("the drawing library") the failure is logged
// once, as "<what> cannot be loaded: <reason>"; without it the caller reports it.
template <typename Function>
class LibraryEntry {
 public:
  LibraryEntry(const char* library, const char* symbol, const char* what = nullptr)
      : library_(library), symbol_(symbol), what_(what) {}
  LibraryEntry(const LibraryEntry&) = delete;
  LibraryEntry& operator=(const LibraryEntry&) = delete;

  // The function, or the loader's reason it cannot be had.
  Result<Function> get() {
    std::call_once(once_, [this] { found_ = lookUpLibraryEntry(library_, symbol_, what_); });
    if (!found_) return found_.failure();
    return reinterpret_cast<Function>(*found_);
  }

 private:
  const char* library_;
  const char* symbol_;
  const char* what_;
  std::once_flag once_;
  Result<void*> found_ = Error{"not looked up"};
};

// Loads the shared library named `name` the same way and answers its handle, or fails with the
// loader's reason. It stays loaded for the life of the process.
Result<void*> loadLibrary(const std::string& name);

// The address of `symbol` in a library loadLibrary() answered; null when it has none.
void* librarySymbol(void* library, const char* symbol);

// For a system library the program cannot run without but loads only when first needed: an
// installation without it ends the process with the loader's reason, as a failed link at start
// would. Its functions (and those of the libraries it brings) are bound as each is first called.
void* requireLibrary(const std::string& name);
void* requireSymbolAddress(void* library, const char* symbol);

template <typename Function>
void requireSymbol(void* library, Function& slot, const char* symbol) {
  slot = reinterpret_cast<Function>(requireSymbolAddress(library, symbol));
}

}  // namespace foundation

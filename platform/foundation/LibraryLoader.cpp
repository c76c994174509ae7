/*
 * Opens shared libraries at run time and finds functions in them, trying the program's own folder
 * before the loader's usual search. Some functions return the failure to the caller, while the
 * require functions print it and abort. A handle that is answered, or whose symbol is answered,
 * stays open, so the addresses remain usable.
 */
#include "platform/foundation/LibraryLoader.h"

#include "platform/foundation/Logger.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace foundation {

namespace {

// Keeps the trailing slash so a name can be appended directly. On failure it is empty, and both
// candidates become the bare name.
std::string programFolder() {
  char buffer[PATH_MAX];
  // readlink() writes no terminating zero, so the returned length delimits the path.
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  std::string path(buffer, static_cast<size_t>(n));
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

Result<void*> loadLibraryBinding(const std::string& name, int binding) {
  std::string error;
  for (const std::string& candidate : {programFolder() + name, name}) {
    if (void* library = ::dlopen(candidate.c_str(), binding | RTLD_LOCAL)) return library;
    // dlerror() clears its message when read, so it is fetched once per failure; the first reason
    // obtained is the one reported.
    const char* reason = ::dlerror();
    if (error.empty() && reason) error = reason;
  }
  return Error{error};
}

}  // namespace

// RTLD_NOW makes an unresolved function fail the load instead of a later call.
Result<void*> loadLibrary(const std::string& name) { return loadLibraryBinding(name, RTLD_NOW); }

void* requireLibrary(const std::string& name) {
  // A system library's functions are bound when each is first called: libcurl brings some thirty
  // libraries, and binding every function of those built for lazy binding at load was a seventh of
  // its loading, for functions a run mostly never calls.
  auto library = loadLibraryBinding(name, RTLD_LAZY);
  if (library) return *library;
  std::fprintf(stderr, "cannot load %s: %s\n", name.c_str(), library.error().c_str());
  std::abort();
}

// The null check matters because glibc's dlsym() treats a null handle as a search of the global
// scope.
void* librarySymbol(void* library, const char* symbol) { return library ? ::dlsym(library, symbol) : nullptr; }

void* requireSymbolAddress(void* library, const char* symbol) {
  if (void* address = ::dlsym(library, symbol)) return address;
  std::fprintf(stderr, "a loaded library has no %s\n", symbol);
  std::abort();
}

// Unlike loadLibrary(), it also moves on to the second candidate when the first loads but lacks
// the symbol.
Result<void*> loadLibrarySymbol(const std::string& name, const char* symbol) {
  std::string error;
  for (const std::string& candidate : {programFolder() + name, name}) {
    void* library = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* reason = ::dlerror();
      if (error.empty() && reason) error = reason;
      continue;
    }
    if (void* entry = ::dlsym(library, symbol)) return entry;
    error = candidate + " has no " + symbol;
    ::dlclose(library);
  }
  return Error{error};
}

Result<void*> lookUpLibraryEntry(const char* library, const char* symbol, const char* what) {
  auto found = loadLibrarySymbol(library, symbol);
  if (!found && what) log::error(std::string(what) + " cannot be loaded: " + found.error());
  return found;
}

}  // namespace foundation

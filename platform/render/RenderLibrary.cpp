// Part of the platform library (not of the drawing library it loads).
#include "platform/render/RenderLibrary.h"

#include "platform/foundation/Logger.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <mutex>

namespace render {

namespace {

constexpr const char* kLibraryName = "libtvapp_render.so";
constexpr const char* kEntryName = "tvapp_render_application_to_png";

using Entry = bool (*)(const char*);

// The folder of the running program, where the build and an installation put the library.
std::string programFolder() {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  std::string path(buffer, static_cast<size_t>(n));
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

Entry loadEntry() {
  std::string error;
  for (const std::string& candidate : {programFolder() + kLibraryName, std::string(kLibraryName)}) {
    void* library = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* reason = ::dlerror();
      if (error.empty() && reason) error = reason;
      continue;
    }
    if (auto entry = reinterpret_cast<Entry>(::dlsym(library, kEntryName))) return entry;
    error = candidate + " has no " + kEntryName;
    ::dlclose(library);
  }
  foundation::log::error("the drawing library cannot be loaded: " + error);
  return nullptr;
}

}  // namespace

bool renderApplicationToPngOnDemand(const std::string& path) {
  static std::once_flag once;
  static Entry entry = nullptr;
  std::call_once(once, [] { entry = loadEntry(); });
  return entry && entry(path.c_str());
}

}  // namespace render

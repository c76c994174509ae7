#include "platform/foundation/LibraryLoader.h"

#include "platform/foundation/Logger.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>
#include <vector>

namespace foundation {

namespace {

std::string programFolder() {
  char buffer[PATH_MAX];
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
    const char* reason = ::dlerror();
    if (error.empty() && reason) error = reason;
  }
  return Error{error};
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Where the system's libraries are: the folder the C library was loaded from.
std::string systemLibraryFolder() {
  std::string folder;
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* found) {
        const std::string_view path = info->dlpi_name ? info->dlpi_name : "";
        const size_t slash = path.rfind('/');
        if (slash == std::string_view::npos || !path.substr(slash + 1).starts_with("libc.so")) return 0;
        *static_cast<std::string*>(found) = std::string(path.substr(0, slash + 1));
        return 1;
      },
      &folder);
  return folder;
}

bool alreadyLoaded(const std::string& name) {
  void* library = ::dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (library) ::dlclose(library);
  return library != nullptr;
}

// A library to load, by its name, and the file read for what it needs (empty when none was found:
// the loader finds it its own way).
struct LoadStep {
  std::string name;
  std::string path;
};

void addSteps(const std::string& name, const std::vector<std::string>& folders, const std::string& systemFolder,
              std::set<std::string>& seen, std::vector<LoadStep>& steps) {
  if (!seen.insert(name).second || alreadyLoaded(name)) return;
  std::string path;
  if (name.find('/') != std::string::npos) {
    path = name;
  } else {
    for (const std::string& folder : folders)
      if (!folder.empty() && ::access((folder + name).c_str(), R_OK) == 0) {
        path = folder + name;
        break;
      }
  }
  if (!path.empty())
    for (const std::string& needed : neededLibraries(path))
      addSteps(needed, {folderOf(path), systemFolder}, systemFolder, seen, steps);
  steps.push_back({name, path});
}

}  // namespace

std::vector<std::string> neededLibraries(const std::string& path) {
  using Header = ElfW(Ehdr);
  using Segment = ElfW(Phdr);
  using Entry = ElfW(Dyn);
  constexpr size_t kLargestTable = size_t{1} << 20;
  std::vector<std::string> needed;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return needed;
  auto readAt = [fd](void* into, size_t size, uint64_t offset) {
    return ::pread(fd, into, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
  };
  Header header{};
  std::vector<Segment> segments;
  std::vector<Entry> entries;
  if (readAt(&header, sizeof header, 0) && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
      header.e_ident[EI_CLASS] == (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) &&
      header.e_ident[EI_DATA] == (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB) &&
      header.e_phentsize == sizeof(Segment) && header.e_phnum > 0 && header.e_phnum < 256) {
    segments.resize(header.e_phnum);
    if (!readAt(segments.data(), segments.size() * sizeof(Segment), header.e_phoff)) segments.clear();
  }
  for (const Segment& segment : segments)
    if (segment.p_type == PT_DYNAMIC && segment.p_filesz <= kLargestTable) {
      entries.resize(segment.p_filesz / sizeof(Entry));
      if (!readAt(entries.data(), entries.size() * sizeof(Entry), segment.p_offset)) entries.clear();
    }
  uint64_t tableAddress = 0, tableSize = 0;
  std::vector<uint64_t> names;
  for (const Entry& entry : entries) {
    if (entry.d_tag == DT_NULL) break;
    if (entry.d_tag == DT_STRTAB) tableAddress = entry.d_un.d_ptr;
    if (entry.d_tag == DT_STRSZ) tableSize = entry.d_un.d_val;
    if (entry.d_tag == DT_NEEDED) names.push_back(entry.d_un.d_val);
  }
  // The table's address is where it is mapped; the segment that maps it says where it is in the file.
  std::string table;
  for (const Segment& segment : segments)
    if (segment.p_type == PT_LOAD && tableAddress >= segment.p_vaddr &&
        tableAddress - segment.p_vaddr < segment.p_filesz && tableSize <= kLargestTable &&
        tableSize <= segment.p_filesz - (tableAddress - segment.p_vaddr)) {
      table.resize(tableSize);
      if (!readAt(table.data(), table.size(), segment.p_offset + (tableAddress - segment.p_vaddr))) table.clear();
      break;
    }
  ::close(fd);
  for (const uint64_t offset : names) {
    if (offset >= table.size()) continue;
    const size_t end = table.find('\0', offset);
    if (end != std::string::npos && end > offset) needed.push_back(table.substr(offset, end - offset));
  }
  return needed;
}

bool loadLibraryInSteps(const std::string& name, const std::function<bool()>& stop) {
  const std::string systemFolder = systemLibraryFolder();
  std::set<std::string> seen;
  std::vector<LoadStep> steps;
  addSteps(name, {programFolder(), systemFolder}, systemFolder, seen, steps);
  for (const LoadStep& step : steps) {
    if (stop()) return false;
    if (step.name == name) break;
    // Bound at once: a library loaded alone binds its functions among those it names itself, so
    // one that leaves a name to a sibling fails here, and its parent's loading then brings it.
    if (!::dlopen(step.name.c_str(), RTLD_NOW | RTLD_LOCAL) && !step.path.empty())
      ::dlopen(step.path.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  return loadLibraryBinding(name, RTLD_LAZY).ok();
}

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

void* librarySymbol(void* library, const char* symbol) { return library ? ::dlsym(library, symbol) : nullptr; }

void* requireSymbolAddress(void* library, const char* symbol) {
  if (void* address = ::dlsym(library, symbol)) return address;
  std::fprintf(stderr, "a loaded library has no %s\n", symbol);
  std::abort();
}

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

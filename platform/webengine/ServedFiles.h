#pragma once

// A page the program writes itself (an article body) reads the pictures it shows from one folder,
// under an address of the program's own scheme, never as a file page: a file page's script could
// read every file the program can and send it away. Shared by the engine (which serves the scheme)
// and the web view's own reader (used where the engine is absent), so both confine alike.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>

namespace webengine {

// The scheme, and the base address of a page that serves a folder: a relative reference "x.jpg"
// of the page is the folder's file x.jpg.
inline constexpr const char* kServedScheme = "tvapp-files";
inline constexpr std::string_view kServedBase = "tvapp-files://page/";

// The largest file served (a picture of the cache).
inline constexpr off_t kMaxServedFileBytes = 64 * 1024 * 1024;

// The path inside `folder` of the file a served address names: only a plain name directly in the
// folder (no folder part, escaped or not, nothing hidden), else nothing.
inline std::optional<std::string> servedFilePath(const std::string& folder, std::string_view address) {
  if (folder.empty() || address.substr(0, kServedBase.size()) != kServedBase) return std::nullopt;
  std::string_view rest = address.substr(kServedBase.size());
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::string name;
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '%') {
      auto hex = [](char h) {
        return h >= '0' && h <= '9'   ? h - '0'
               : h >= 'a' && h <= 'f' ? h - 'a' + 10
               : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                      : -1;
      };
      if (i + 2 >= rest.size() + 0 || hex(rest[i + 1]) < 0 || hex(rest[i + 2]) < 0) return std::nullopt;
      c = static_cast<char>(hex(rest[i + 1]) * 16 + hex(rest[i + 2]));
      i += 2;
    }
    if (c == '/' || c == '\\' || c == '\0') return std::nullopt;
    name += c;
  }
  if (name.empty() || name.front() == '.') return std::nullopt;
  return folder + (folder.back() == '/' ? "" : "/") + name;
}

// The bytes of a served file: a regular file, not reached through a link of its own name.
inline bool readServedFile(const std::string& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxServedFileBytes;
  if (ok) {
    out.assign(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    while (got < out.size()) {
      const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    out.resize(got);
  }
  ::close(fd);
  return ok;
}

}  // namespace webengine

#include "platform/foundation/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace foundation::paths {

namespace {
// The installation's folders, set at start (or by a test) and read from any thread.
struct Folders {
  std::mutex mutex;
  std::string home;       // under mutex; empty until set or first asked for
  std::string resources;  // under mutex; empty: the built-in folder
};

Folders& folders() {
  static Folders* f = new Folders();  // lives for the process: other statics ask for paths at exit
  return *f;
}

// The home as an absolute path: pages address their pictures with file:// addresses built from it,
// and a relative one ("a/") would read as a host name there. The folder the program started in is
// the one a relative path means.
std::string absoluteHome(const std::string& home) {
  std::error_code ec;
  fs::path absolute = fs::absolute(fs::path(home), ec);
  if (ec) return home;
  std::string out = absolute.lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::string defaultHome() {
  if (const char* env = std::getenv("TVAPP_HOME"); env && *env) return absoluteHome(env);
  const char* userHome = std::getenv("HOME");
  return absoluteHome(std::string(userHome && *userHome ? userHome : "/tmp") + "/.local/share/tvapp");
}

// What the program keeps in its home is the reader's own (chat history, manuscripts, the log with
// the requests' contents): only the reader may open it. The process makes its files and folders
// private from the moment its home is known, whichever library makes them (the store, the web
// engine, the log), and the home's own folders are made private again on each start, so an
// installation whose folders were made open keeps what is in them to its owner. A home that was
// there already is a folder the person chose and keeps its mode.
void makeTree(const std::string& home) {
  ::umask(077);
  std::error_code ec;
  const bool made = !fs::exists(home, ec);
  for (const char* sub : {"Documents", "Library/Caches", "Library/Preferences", "Library/Application Support", "tmp"})
    fs::create_directories(fs::path(home) / sub, ec);
  if (made) ::chmod(home.c_str(), 0700);
  // Only a folder that is not private already: a chmod that changes nothing still writes the
  // folder's change time, six writes to the disk's metadata at every start.
  for (const char* folder :
       {"Documents", "Library", "Library/Caches", "Library/Preferences", "Library/Application Support", "tmp"}) {
    const fs::path path = fs::path(home) / folder;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || (st.st_mode & 07777) != 0700) ::chmod(path.c_str(), 0700);
  }
}
}  // namespace

void setHome(const std::string& home) {
  Folders& f = folders();
  std::lock_guard lock(f.mutex);
  f.home = absoluteHome(home);
  makeTree(f.home);
}

const std::string& home() {
  Folders& f = folders();
  std::lock_guard lock(f.mutex);
  if (f.home.empty()) {
    f.home = defaultHome();
    makeTree(f.home);
  }
  return f.home;
}

std::string documents() { return home() + "/Documents"; }
std::string caches() { return home() + "/Library/Caches"; }
std::string preferences() { return home() + "/Library/Preferences"; }
std::string applicationSupport() { return home() + "/Library/Application Support"; }
std::string temporary() { return home() + "/tmp/"; }

std::string resources() {
  Folders& f = folders();
  std::lock_guard lock(f.mutex);
  if (!f.resources.empty()) return f.resources;
  if (const char* env = std::getenv("TVAPP_RESOURCES"); env && *env) return env;
#ifdef TVAPP_RESOURCES_DIR
  return TVAPP_RESOURCES_DIR;
#else
  return "resources";
#endif
}

void setResources(const std::string& folder) {
  Folders& f = folders();
  std::lock_guard lock(f.mutex);
  f.resources = folder;
}

std::string generatedCounterpart(const std::string& path) {
#if defined(TVAPP_RESOURCES_DIR) && defined(TVAPP_GENERATED_RESOURCES_DIR)
  std::string builtIn = TVAPP_RESOURCES_DIR;
  if (resources() != builtIn || path.size() <= builtIn.size() || path.compare(0, builtIn.size(), builtIn) != 0 ||
      path[builtIn.size()] != '/')
    return {};
  return TVAPP_GENERATED_RESOURCES_DIR + path.substr(builtIn.size());
#else
  return {};
#endif
}

bool createDirectories(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  return fs::is_directory(path, ec);
}

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool isDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// Read in one go into a string of the file's size: through a file stream into a growing string
// stream, and copied out of it again, a start's settings, edition and pictures cost several times
// their size in copies and fresh pages, a twelfth of the start to the first screen.
bool readFile(const std::string& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  std::string bytes;
  // A file that says no size (a pipe, a file of /proc) or grows meanwhile is read to its end all the same.
  size_t capacity = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 4096;
  size_t used = 0;
  bool ok = true;
  while (true) {
    if (used == bytes.size()) bytes.resize(std::max(capacity, bytes.size() * 2));
    const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A folder reads as an empty file, as it did through a stream.
      ok = n == 0 || errno == EISDIR;
      break;
    }
    used += static_cast<size_t>(n);
  }
  ::close(fd);
  if (!ok) return false;
  bytes.resize(used);
  out = std::move(bytes);
  return true;
}

ReadProblem readRegularFile(const std::string& path, std::string& out, size_t limit) {
  // Not held up by a named pipe that nobody writes: its open waits for a writer without this.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return ReadProblem::Missing;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return ReadProblem::NotAFile;
  }
  if (static_cast<uint64_t>(st.st_size) > limit) {
    ::close(fd);
    return ReadProblem::TooLarge;
  }
  // One byte more than the limit tells a file that grew past it meanwhile.
  std::string bytes(static_cast<size_t>(st.st_size) + 1, '\0');
  size_t used = 0;
  while (used <= limit) {
    if (used == bytes.size()) bytes.resize(std::min(limit + 1, bytes.size() * 2));
    const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return ReadProblem::Missing;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  ::close(fd);
  if (used > limit) return ReadProblem::TooLarge;
  bytes.resize(used);
  out = std::move(bytes);
  return ReadProblem::None;
}

namespace {

// A write's temporary file, while it has a name: the target's name, ".tmp" and digits.
constexpr std::string_view kTemporaryMark = ".tmp";

bool writeWhole(int fd, const std::string& bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<size_t>(n);
  }
  return true;
}

// The bytes in a file of no name in `folder` (where the file system has them), given the name
// `temp` once they are all there (and synced): a process ended before leaves nothing of them.
// False, with nothing made, where such a file cannot be had; `failed` then says whether the write
// itself failed (a full disk), which a named file would not mend.
bool writeUnnamed(const std::string& folder, const std::string& temp, const std::string& bytes, int mode,
                  Durability durability, bool& failed) {
  failed = false;
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) return false;
  ::fchmod(fd, mode);  // the umask must not widen or narrow what the caller asked for
  failed = !writeWhole(fd, bytes) || (durability == Durability::Synced && ::fsync(fd) != 0);
  bool linked = false;
  if (!failed) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
             ::linkat(fd, "", AT_FDCWD, temp.c_str(), AT_EMPTY_PATH) == 0;
  }
  if (::close(fd) != 0 && linked) {
    ::unlink(temp.c_str());
    failed = true;
    return false;
  }
  return linked;
}

}  // namespace

bool writeFileAtomically(const std::string& path, const std::string& bytes, int mode, Durability durability) {
  fs::path target(path);
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  std::string temp = path + std::string(kTemporaryMark) + std::to_string(rng() % 1000000);
  // Written without a name first: a process ended while it writes (a kill during a sign-in) leaves
  // no copy of what it wrote (the session) beside the file. Named only for the rename; a name left
  // by an end between the two is one removeLeftTemporaries() knows.
  bool failed = false;
  if (!writeUnnamed(target.has_parent_path() ? target.parent_path().string() : std::string("."), temp, bytes, mode,
                    durability, failed)) {
    if (failed) return false;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    ::fchmod(fd, mode);
    bool ok = writeWhole(fd, bytes) && (durability == Durability::Unsynced || ::fsync(fd) == 0);
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
      ::unlink(temp.c_str());
      return false;
    }
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

size_t removeLeftTemporaries(const std::string& path) {
  const fs::path target(path);
  const std::string prefix = target.filename().string() + std::string(kTemporaryMark);
  std::error_code ec;
  std::vector<fs::path> left;
  for (fs::directory_iterator it(target.has_parent_path() ? target.parent_path() : fs::path("."), ec), end;
       !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() || !name.starts_with(prefix)) continue;
    if (std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                    [](char c) { return c >= '0' && c <= '9'; }))
      left.push_back(it->path());
  }
  size_t removed = 0;
  for (const auto& file : left) removed += ::unlink(file.c_str()) == 0;
  return removed;
}

bool removePath(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  return !ec;
}

std::string asideName(const std::string& path) {
  const std::string first = path + ".corrupt";
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(first, ec))) return first;
  for (int n = 2;; ++n) {
    std::string next = first + "." + std::to_string(n);
    if (!fs::exists(fs::symlink_status(next, ec))) return next;
  }
}

std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace foundation::paths

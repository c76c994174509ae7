#include "platform/store/UnsavedChanges.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/store/Object.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

namespace store {

namespace {

constexpr std::string_view kLineStart = "kept ";

uint64_t checksum(std::string_view bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string hexChecksum(std::string_view bytes) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(checksum(bytes)));
  return hex;
}

std::string firstLine(const std::string& text) {
  return std::string(kLineStart) + std::to_string(text.size()) + " " + hexChecksum(text) + "\n";
}

// The text a file that starts with the first line holds, when its length and checksum are right.
std::optional<std::string> keptText(const std::string& bytes) {
  const size_t end = bytes.find('\n');
  unsigned long long length = 0, sum = 0;
  if (!bytes.starts_with(kLineStart) || end == std::string::npos ||
      std::sscanf(bytes.c_str() + kLineStart.size(), "%llu %16llx", &length, &sum) != 2 ||
      length > bytes.size() - end - 1)
    return std::nullopt;
  std::string text = bytes.substr(end + 1, length);
  if (checksum(text) != sum) return std::nullopt;
  return text;
}

// What remove() leaves of a file it makes room again, when it ends before the rename: zeros, as
// many as a room holds. A write of kept changes never leaves that (it starts with its line).
bool isEmptiedRoom(const std::string& bytes) {
  return bytes.size() >= UnsavedChanges::kRoomBytes &&
         std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\0'; });
}

bool startsWithLine(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  char start[8] = {};
  const bool kept = ::pread(fd, start, kLineStart.size(), 0) == static_cast<ssize_t>(kLineStart.size()) &&
                    kLineStart == std::string_view(start, kLineStart.size());
  ::close(fd);
  return kept;
}

// A rename is on the disk once its folder is: until then a power cut can undo it.
void syncFolderOf(const std::string& path) {
  const int fd = ::open(std::filesystem::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

size_t sizeOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<size_t>(st.st_size);
}

// Writes `bytes` at the start of the file without growing it, and waits for the disk.
bool writeInPlace(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool ok = done == bytes.size() && ::fdatasync(fd) == 0;
  ::close(fd);
  return ok;
}

Json keptValue(const Value& value) {
  if (auto* i = std::get_if<int64_t>(&value)) return Json::array({"i", *i});
  if (auto* d = std::get_if<double>(&value)) return Json::array({"d", *d});
  if (auto* s = std::get_if<std::string>(&value)) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    hex.reserve(s->size() * 2);
    for (unsigned char c : *s) {
      hex += digits[c >> 4];
      hex += digits[c & 15];
    }
    return Json::array({"s", hex});
  }
  return nullptr;
}

Value valueKept(const Json& kept) {
  if (!kept.is_array() || kept.size() != 2 || !kept[0].is_string()) return Value();
  const std::string& kind = kept[0].get_ref<const std::string&>();
  if (kind == "i" && kept[1].is_number_integer()) return Value(kept[1].get<int64_t>());
  if (kind == "d" && kept[1].is_number()) return Value(kept[1].get<double>());
  if (kind != "s" || !kept[1].is_string()) return Value();
  const std::string& hex = kept[1].get_ref<const std::string&>();
  auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
  return Value(std::move(bytes));
}

}  // namespace

UnsavedChanges::UnsavedChanges(std::string storePath)
    : path_(storePath + "-unsaved"), roomPath_(std::move(storePath) + "-room") {}

void UnsavedChanges::setAsideRoom() {
  if (sizeOf(roomPath_) >= kRoomBytes || sizeOf(path_) >= kRoomBytes) return;
  const int fd = ::open(roomPath_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    foundation::log::error("object store: no room could be set aside for unsaved changes in " + roomPath_ + ": " +
                           std::strerror(errno));
    return;
  }
  // The blocks are the disk's promise: taken now, they are there to be written when it is full.
  int rc = ::posix_fallocate(fd, 0, static_cast<off_t>(kRoomBytes));
  if (rc == EOPNOTSUPP || rc == EINVAL) {
    // A file system without it takes the blocks as zeros are written.
    const std::string zeros(kRoomBytes, '\0');
    rc = ::pwrite(fd, zeros.data(), zeros.size(), 0) == static_cast<ssize_t>(zeros.size()) ? 0 : errno;
  }
  ::close(fd);
  if (rc == 0) return;
  std::error_code ec;
  std::filesystem::remove(roomPath_, ec);
  foundation::log::error("object store: no room could be set aside for unsaved changes in " + roomPath_ + ": " +
                         std::strerror(rc));
}

size_t UnsavedChanges::textRoom(size_t fileBytes) {
  auto lineOf = [](size_t text) { return kLineStart.size() + std::to_string(text).size() + 1 + 16 + 1; };
  if (fileBytes <= lineOf(0)) return 0;
  // A line no longer than the one of a text as long as the file fits; a shorter number may leave
  // a byte or two more.
  size_t text = fileBytes - lineOf(fileBytes);
  while (lineOf(text + 1) + text + 1 <= fileBytes) ++text;
  return text;
}

size_t UnsavedChanges::room() const {
  // What write() takes without a new block: the kept-changes file or the room, written in place,
  // whatever size either has now (a room cut short still holds what fits it).
  return textRoom(std::max(sizeOf(path_), sizeOf(roomPath_)));
}

UnsavedChanges::Found UnsavedChanges::read(std::string& text) {
  std::string bytes;
  std::error_code ec;
  // A room is zeros, or what was written into it and renamed since. One that holds kept changes
  // whole is what the last run kept, ended before its rename (newer than a file from before).
  if (startsWithLine(roomPath_) && foundation::paths::readFile(roomPath_, bytes)) {
    if (auto kept = keptText(bytes)) {
      foundation::log::info("object store: the unsaved changes written into " + roomPath_ + " are taken as kept");
      if (::rename(roomPath_.c_str(), path_.c_str()) == 0)
        syncFolderOf(path_);
      else
        foundation::log::error("object store: " + roomPath_ + " could not become " + path_ + ": " +
                               std::strerror(errno));
      text = std::move(*kept);
      return Found::Kept;
    }
  }
  if (!foundation::paths::readFile(path_, bytes)) return Found::Nothing;
  if (isEmptiedRoom(bytes)) {
    // remove() ended between emptying the file and renaming it back to the room: nothing is
    // kept in it, and it is room again.
    foundation::log::info("object store: " + path_ + " was emptied as room and is room again");
    if (sizeOf(roomPath_) == 0 && ::rename(path_.c_str(), roomPath_.c_str()) == 0)
      syncFolderOf(roomPath_);
    else
      std::filesystem::remove(path_, ec);
    return Found::Nothing;
  }
  if (!bytes.starts_with(kLineStart)) {
    text = std::move(bytes);
    return text.empty() ? Found::Damaged : Found::Kept;
  }
  auto kept = keptText(bytes);
  if (!kept) return Found::Damaged;
  text = std::move(*kept);
  return Found::Kept;
}

Result<void> UnsavedChanges::write(const std::string& text) {
  const std::string bytes = firstLine(text) + text;
  // The rule room() answers by: a file beside the store takes in place any text that fits it.
  if (text.size() <= textRoom(sizeOf(path_)) && writeInPlace(path_, bytes)) return {};
  if (text.size() <= textRoom(sizeOf(roomPath_)) && writeInPlace(roomPath_, bytes)) {
    if (::rename(roomPath_.c_str(), path_.c_str()) == 0) {
      syncFolderOf(path_);
      return {};
    }
    return Error{"the room set aside (" + roomPath_ + ") could not become " + path_ + ": " + std::strerror(errno)};
  }
  if (foundation::paths::writeFileAtomically(path_, text)) return {};
  return Error{"the unsaved changes (" + std::to_string(text.size()) + " bytes) could not be kept in " + path_ +
               (sizeOf(roomPath_) ? ", which is more than the room set aside holds" : ", and no room was set aside")};
}

bool UnsavedChanges::remove() {
  std::error_code ec;
  // A file from the room is room again, for the next time, once what was typed is no longer in it.
  const size_t size = sizeOf(path_);
  if (size >= kRoomBytes && sizeOf(roomPath_) == 0 && writeInPlace(path_, std::string(size, '\0')) &&
      ::rename(path_.c_str(), roomPath_.c_str()) == 0) {
    syncFolderOf(roomPath_);
    return true;
  }
  return std::filesystem::remove(path_, ec) || !std::filesystem::exists(path_, ec);
}

std::string UnsavedChanges::moveAside() {
  const std::string aside = path_ + ".damaged-" + std::to_string(static_cast<long long>(foundation::now()));
  return std::rename(path_.c_str(), aside.c_str()) == 0 ? aside : std::string();
}

Json UnsavedChanges::rowJson(const EntityDescription& entity, std::span<const Value> values) {
  Json row = Json::object();
  const auto& fields = entity.fields();
  for (size_t i = 0; i < fields.size() && i < values.size(); ++i)
    if (!isUnset(values[i])) row[fields[i].name] = keptValue(values[i]);
  return row;
}

std::string UnsavedChanges::textDigest(std::string_view text) { return hexChecksum(text); }

std::string UnsavedChanges::rowDigest(const EntityDescription& entity, std::span<const Value> values) {
  return hexChecksum(rowJson(entity, values).dump());
}

std::vector<Value> UnsavedChanges::rowValues(const EntityDescription& entity, const Json& row) {
  const auto& fields = entity.fields();
  std::vector<Value> values(fields.size());
  if (!row.is_object()) return values;
  for (size_t i = 0; i < fields.size(); ++i)
    if (auto v = row.find(fields[i].name); v != row.end()) {
      Value value = valueKept(*v);
      if (coerceToField(fields[i].type, value)) values[i] = std::move(value);
    }
  return values;
}

}  // namespace store

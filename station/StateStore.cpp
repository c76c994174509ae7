/*
 * Keeps named texts and picture bytes in one SQLite file, with a lock file beside it guarding the
 * folder. Until open() succeeds, the loads and saves do nothing: it takes the folder lock, wipes
 * old files if asked, then opens the database and creates its two tables. After that load() and
 * save() share lastSaved_, so a text just read or written is not written again, while pictures
 * bypass that check. Methods that use the database hold mutex_ for their whole run; exec() and
 * reportFailure() take no lock themselves and rely on the caller's.
 */
#include "station/StateStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "station.sqlite";
constexpr const char* kLockName = "station.lock";
constexpr const char* kUploadsName = "uploads";

// A prepared statement that finalizes itself.
class Statement {
 public:
  // A failed prepare leaves statement_ null, which callers test through operator bool; finalizing
  // null later is a no-op.
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr); }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return statement_; }
  explicit operator bool() const { return statement_ != nullptr; }
  // Parameters count from 1, while column() counts from 0. SQLITE_TRANSIENT makes SQLite copy the
  // bytes, so the string need not outlive the call.
  void bindText(int index, const std::string& text) {
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void bindBlob(int index, const std::string& bytes) {
    sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  }
  std::string column(int index) const {
    // The blob is fetched before its size, the order SQLite asks for. A NULL or zero-length value
    // gives a null pointer and so an empty string; the explicit size keeps embedded zero bytes.
    const void* bytes = sqlite3_column_blob(statement_, index);
    const int size = sqlite3_column_bytes(statement_, index);
    return bytes ? std::string(static_cast<const char*>(bytes), static_cast<size_t>(size)) : std::string();
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace

namespace station {

StateStore::~StateStore() {
  // The database closes before the descriptor that carries the lock, so the next holder of the
  // folder never meets this one's open connection.
  if (db_) sqlite3_close(db_);
  if (lockFd_ >= 0) ::close(lockFd_);
}

bool StateStore::open(const std::string& folder, bool clean) {
  std::lock_guard lock(mutex_);
  error_.clear();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder, ec)) {
    error_ = "cannot make the state folder " + folder + (ec ? ": " + ec.message() : std::string());
    return false;
  }
  // Sessions and the users' records live here: the owner's alone.
  ::chmod(folder.c_str(), 0700);
  const std::string lockPath = (fs::path(folder) / kLockName).string();
  lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd_ < 0) {
    error_ = "cannot open " + lockPath + ": " + std::strerror(errno);
    return false;
  }
  // LOCK_NB fails at once instead of waiting. The kernel drops the lock when the process ends, so
  // a lock file left by a killed station blocks nobody.
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    error_ = "the state folder " + folder + " is in use by another station";
    ::close(lockFd_);
    lockFd_ = -1;
    return false;
  }
  // Only under the lock: a running station's file is never removed.
  if (clean)
    for (const std::string& name : {std::string(kFileName), std::string(kFileName) + "-wal",
                                    std::string(kFileName) + "-shm", std::string(kUploadsName)}) {
      // Removing a missing path is not an error, so a clean start also works in a new folder.
      fs::remove_all(fs::path(folder) / name, ec);
      if (ec) {
        error_ = "cannot start clean: cannot remove " + (fs::path(folder) / name).string() + ": " + ec.message();
        return false;
      }
    }
  fs::create_directories(fs::path(folder) / kUploadsName, ec);
  const std::string path = (fs::path(folder) / kFileName).string();
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // SQLite can hand back a handle even when opening fails; its message has to be read before the
    // close.
    error_ = "cannot open " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  sqlite3_busy_timeout(db_, 2000);
  // The chain stops at the first failure, so the message below belongs to that statement. In WAL
  // mode with NORMAL, commits survive a killed process, though a power cut may lose the latest.
  if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=NORMAL") ||
      !exec("CREATE TABLE IF NOT EXISTS state (name TEXT PRIMARY KEY, base TEXT NOT NULL, value BLOB NOT NULL)") ||
      !exec("CREATE TABLE IF NOT EXISTS pictures (name TEXT PRIMARY KEY, bytes BLOB NOT NULL)")) {
    error_ = path + ": " + sqlite3_errmsg(db_);
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  ::chmod(path.c_str(), 0600);
  // Set only on success, so uploadsFolder() stays empty after a failed first open.
  folder_ = folder;
  return true;
}

std::string StateStore::uploadsFolder() const {
  return folder_.empty() ? std::string() : (fs::path(folder_) / kUploadsName).string();
}

bool StateStore::exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

void StateStore::reportFailure(const std::string& what) {
  // Once: a full disk would otherwise print a line for every request.
  if (failureReported_) return;
  // The next successful write clears this, so a later failure is reported again.
  failureReported_ = true;
  std::fprintf(stderr, "tvstation: cannot keep the state in %s: %s; the station runs on and tries again\n",
               folder_.c_str(), what.c_str());
}

std::optional<StateStore::Kept> StateStore::load(const std::string& name) {
  std::lock_guard lock(mutex_);
  if (!db_) return std::nullopt;
  Statement select(db_, "SELECT value, base FROM state WHERE name = ?");
  if (!select) return std::nullopt;
  select.bindText(1, name);
  if (sqlite3_step(select.get()) != SQLITE_ROW) return std::nullopt;
  Kept kept{select.column(0), select.column(1)};
  // Saving the loaded text back unchanged then costs no write.
  lastSaved_[name] = kept.text;
  return kept;
}

void StateStore::save(const std::string& name, const std::string& text, const std::string& base) {
  std::lock_guard lock(mutex_);
  if (!db_) return;
  // Only the text is compared: the same text with a different base leaves the row, and its old
  // base, as they are.
  if (auto last = lastSaved_.find(name); last != lastSaved_.end() && last->second == text) return;
  Statement upsert(db_,
                   "INSERT INTO state (name, base, value) VALUES (?, ?, ?) "
                   "ON CONFLICT(name) DO UPDATE SET base = excluded.base, value = excluded.value");
  if (!upsert) return reportFailure(sqlite3_errmsg(db_));
  upsert.bindText(1, name);
  upsert.bindText(2, base);
  upsert.bindBlob(3, text);
  if (sqlite3_step(upsert.get()) != SQLITE_DONE) return reportFailure(sqlite3_errmsg(db_));
  // Recorded only after the write succeeded; after a failure the same text passes the check above
  // and is tried again.
  lastSaved_[name] = text;
  failureReported_ = false;
}

std::map<std::string, std::string> StateStore::pictures() {
  std::lock_guard lock(mutex_);
  std::map<std::string, std::string> out;
  if (!db_) return out;
  // A failed prepare gives an empty map, and a step that fails midway ends the loop with the rows
  // read so far.
  Statement select(db_, "SELECT name, bytes FROM pictures");
  while (select && sqlite3_step(select.get()) == SQLITE_ROW) out[select.column(0)] = select.column(1);
  return out;
}

void StateStore::savePicture(const std::string& name, const std::string& bytes) {
  std::lock_guard lock(mutex_);
  if (!db_) return;
  Statement upsert(db_, "INSERT OR REPLACE INTO pictures (name, bytes) VALUES (?, ?)");
  if (!upsert) return reportFailure(sqlite3_errmsg(db_));
  upsert.bindText(1, name);
  upsert.bindBlob(2, bytes);
  if (sqlite3_step(upsert.get()) != SQLITE_DONE) return reportFailure(sqlite3_errmsg(db_));
  failureReported_ = false;
}

}  // namespace station

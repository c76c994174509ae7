#include "platform/store/StoreRecovery.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/store/KeptChanges.h"
#include "platform/store/ObjectStore.h"
#include "platform/store/StatementCache.h"
#include "platform/store/StoreTable.h"
#include "platform/store/UnsavedChanges.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

// A damaged store file: found as it opens, moved aside, and what of it can still be read carried
// over into a fresh store in its place.

namespace store {

namespace {

using detail::failure;
using detail::quoted;
using detail::Statement;

// A full check reads every page of the file (a second or more for a long chat), so it is made only
// where damage may be: after a run that ended without closing the store (a crash, a kill, a power
// loss mid write) having changed the file, and on any file this store did not leave as it is now (a
// new file, or one written, replaced or cut by something else since). A clean close leaves a note
// beside the file naming the file as it was left: its inode, size and times, to the nanosecond.
// The note stays while the file is open again, as it costs a start nothing to keep: a run that
// changes the file changes its times (and its writes wait in the journal until a close folds them
// in; SQLite takes the journal away only once what it folded in is on the disk, so a power loss
// that kept those writes and lost the times leaves the journal), so whatever such a run leaves no
// longer matches the note, while a file the run left as it was is as whole as the note says. Damage SQLite meets during
// a run takes the note away at once (the file may be damaged in a way its times do not show), and a clean close writes
// it again only when the file changed.
std::string closedNotePath(const std::string& path) { return path + "-closed"; }

std::string fileStamp(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_ctim.tv_sec) + "." +
         std::to_string(st.st_ctim.tv_nsec);
}

// Whether the file is as a clean close left it; `noted` gets the note (empty when there is none).
bool closedCleanly(const std::string& path, std::string& noted) {
  if (!foundation::paths::readFile(closedNotePath(path), noted)) noted.clear();
  // A journal left beside the file holds writes a clean close would have folded in.
  struct stat wal {};
  const bool journal = ::stat((path + "-wal").c_str(), &wal) == 0 && wal.st_size > 0;
  return !journal && !noted.empty() && noted == fileStamp(path);
}

// Copies what can still be read of a damaged store file into a new file at `fresh`: each table as
// the damaged file describes it, its rows in order as far as they can be read (a cut file ends in
// the middle of a table; the rows before the cut are carried over), and the id counters, so no id
// is handed out twice. Debian's SQLite comes without the recovery extension, hence row by row. The
// damaged file is only read (a journal beside it is not folded in). Answers how many rows came over.
size_t carryOverReadableRows(const std::string& damaged, const std::string& fresh) {
  sqlite3* from = nullptr;
  if (sqlite3_open_v2(damaged.c_str(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(from);
    return 0;
  }
  // SQLite refuses to read a file shorter than its header says unless the schema may be changed;
  // nothing is written through this connection, which is read only.
  sqlite3_exec(from, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
  std::vector<std::pair<std::string, std::string>> tables;  // name, the statement that made it
  {
    Statement schema(from, "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND sql IS NOT NULL");
    while (schema.ok() && schema.step() == SQLITE_ROW) {
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(schema.get(), 0));
      const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(schema.get(), 1));
      if (name && sql && !std::string_view(name).starts_with("sqlite_")) tables.emplace_back(name, sql);
    }
  }
  size_t carried = 0;
  sqlite3* to = nullptr;
  if (tables.empty() ||
      sqlite3_open_v2(fresh.c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
          SQLITE_OK) {
    sqlite3_close_v2(to);
    sqlite3_close_v2(from);
    return 0;
  }
  sqlite3_exec(to, "BEGIN", nullptr, nullptr, nullptr);
  for (const auto& [name, sql] : tables) {
    if (sqlite3_exec(to, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) continue;
    Statement rows(from, "SELECT * FROM " + quoted(name));
    if (!rows.ok()) continue;
    const int columns = sqlite3_column_count(rows.get());
    std::string marks;
    for (int i = 0; i < columns; ++i) marks += i ? ", ?" : "?";
    Statement insert(to, "INSERT INTO " + quoted(name) + " VALUES (" + marks + ")");
    if (!insert.ok()) continue;
    while (rows.step() == SQLITE_ROW) {
      for (int i = 0; i < columns; ++i) sqlite3_bind_value(insert.get(), i + 1, sqlite3_column_value(rows.get(), i));
      if (insert.step() == SQLITE_DONE) ++carried;
      insert.reset();
    }
  }
  {
    Statement counters(from, "SELECT name, seq FROM sqlite_sequence");
    Statement raise(to, "UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?");
    while (counters.ok() && raise.ok() && counters.step() == SQLITE_ROW) {
      sqlite3_bind_int64(raise.get(), 1, sqlite3_column_int64(counters.get(), 1));
      sqlite3_bind_value(raise.get(), 2, sqlite3_column_value(counters.get(), 0));
      (void)raise.step();
      raise.reset();
    }
  }
  if (sqlite3_exec(to, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_exec(to, "ROLLBACK", nullptr, nullptr, nullptr);
    carried = 0;
  }
  sqlite3_close_v2(to);
  sqlite3_close_v2(from);
  return carried;
}

}  // namespace

namespace detail {

void noteClosedCleanly(const std::string& path, const std::string& noted) {
  const std::string stamp = fileStamp(path);
  // Not waited onto the disk: a note lost to a crash only costs the next open its check.
  if (!stamp.empty() && stamp != noted)
    (void)foundation::paths::writeFileAtomically(closedNotePath(path), stamp, 0600,
                                                 foundation::paths::Durability::Unsynced);
}

void forgetClosedNote(const std::string& path) { std::remove(closedNotePath(path).c_str()); }

}  // namespace detail

std::string ObjectStore::damageFound(FileProblem& kind) {
  // A file as this store's clean close left it needs no reading through (SQLite still refuses one
  // that is not a store as open() reads its header after this).
  if (closedCleanly(path_, closedNote_)) return {};
  Statement check(db_, "PRAGMA quick_check");
  if (!check.ok() || check.step() != SQLITE_ROW) {
    std::string problem = lastError();
    kind = problemOfLastError();
    return problem;
  }
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
  if (t && std::string(t) == "ok") return {};
  // The first finding is enough for the log; the check may list hundreds.
  std::string problem = t ? std::string(t) : "integrity check failed";
  problem = problem.substr(0, problem.find('\n', problem.find('\n') + 1));
  std::replace(problem.begin(), problem.end(), '\n', ' ');
  kind = FileProblem::Damaged;
  return problem;
}

Result<void> ObjectStore::setupDefaultStore(const std::string& fileName,
                                            const std::vector<EntityDescription>& entities) {
  // The name comes from the edition's settings; it must still name a file in the folder, not a path.
  if (fileName.empty() || fileName.find('/') != std::string::npos || fileName == "." || fileName == "..")
    return failure("\"" + fileName + "\" is not a usable store file name");
  std::string folder = foundation::paths::applicationSupport();
  foundation::paths::createDirectories(folder);
  std::string path = foundation::paths::join(folder, fileName);
  auto& store = defaultStore();
  store.damagedAtStart_ = {};
  store.roomWanted_ = true;
  // Made whether the store opens or not: a store in memory only keeps its changes there too.
  auto setAsideRoom = [&] {
    UnsavedChanges(path).setAsideRoom();
    store.kept().setKeepable(static_cast<KeptChanges::Keeping>(store.fitsRoom()));
  };
  auto opened = store.open(path, entities);
  // Only a damaged file is beyond use. A full disk, an I/O error or a file that cannot be opened
  // says nothing about the file: it stays where it is and is used again at the next start.
  if (opened || store.fileProblem() != FileProblem::Damaged || !foundation::paths::exists(path)) {
    setAsideRoom();
    return opened;
  }
  // The application cannot work without its store: a damaged file is moved aside (kept for a
  // person to recover from) and a fresh store is made in its place.
  std::string aside = path + ".damaged-" + std::to_string(static_cast<long long>(foundation::now()));
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string from = path + suffix;
    if (!foundation::paths::exists(from)) continue;
    if (std::rename(from.c_str(), (aside + suffix).c_str()) == 0) continue;
    const std::string why = std::strerror(errno);
    if (*suffix) {
      // The file itself went aside; a journal left behind would be read into the fresh store.
      std::error_code ec;
      std::filesystem::remove(from, ec);
      foundation::log::error("object store: the damaged store's " + from + " could not be moved aside (" + why + ")" +
                             (ec ? "; it could not be removed either" : "; it was removed"));
      continue;
    }
    setAsideRoom();
    return failure("the damaged store file " + path + " could not be moved aside (" + why +
                   "); it is left as it is; keeping changes in memory only");
  }
  const size_t carried = carryOverReadableRows(aside, path);
  foundation::log::error("object store: the damaged store file was moved aside to " + aside + "; " +
                         (carried ? std::to_string(carried) + " rows that could still be read were carried over"
                                  : std::string("nothing in it could be read; starting with an empty store")));
  auto reopened = store.open(path, entities);
  store.damagedAtStart_.found = true;
  store.damagedAtStart_.rowsCarriedOver = carried;
  setAsideRoom();
  return reopened;
}

}  // namespace store

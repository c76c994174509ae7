#include "platform/store/ObjectStore.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/store/UnsavedChanges.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <string_view>
#include <unordered_map>

namespace store {

namespace detail {

struct Table {
  std::shared_ptr<const EntityDescription> entity;
  int64_t nextId = 1;
  // False while the file has no table for the entity because making it failed (a full disk): its
  // objects live in memory only, and the next save makes the table before it writes them.
  bool made = true;
  // A pending removeAll: rows of the file with smaller ids are gone at the next save.
  int64_t removedBelow = 0;
  // Every object handed out, by row id; the store keeps only the changed ones alive itself.
  std::unordered_map<int64_t, std::weak_ptr<Object>> live;
  size_t pruneAt = 1024;
  // Created or changed and not yet saved.
  std::map<int64_t, ObjectRef> pending;
  // Saved rows deleted since the last save.
  std::set<int64_t> removed;
  // The table's statements, written once: a fetch's start ("SELECT ... FROM ..."), the row writes.
  std::string selectSql, insertSql, updateSql, rowSql, deleteRowSql, deleteBelowSql;

  bool hasChanges() const { return !pending.empty() || !removed.empty() || removedBelow > 0; }

  // Kept rows taken back where the file could not be read (a store in memory only): what they were
  // ("new", "was"), for keeping them again as they came.
  std::map<int64_t, Json> takenBackUnread;

  // The next place of each ordered relation kept in this entity, by position field: read from the
  // file on first use, then counted up. Places are unique across owners, so one counter serves all.
  std::map<std::string, int64_t> nextPosition;
};

void noteChanged(Table& table, const ObjectRef& object) { table.pending[object->objectId()] = object; }

}  // namespace detail

namespace {

using detail::Table;

// The row id column. Field names start with a letter, so it can never clash with one.
constexpr const char* kRowId = "\"_pk\"";

// By default SQLite makes every connection a page cache of twenty pages at its first read and
// writes each of them (some 90 KB, two dozen page faults a store, a fifth of a start's outside the
// loader), while these stores read a few pages at start. Without it each page is allocated when it
// is first used. Only before SQLite's own initialisation: once SQLite runs (another user of the
// library in the process) the call is refused and nothing changes.
void allocateCachePagesOnUse() {
  static const bool once = [] { return sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) == SQLITE_OK; }();
  (void)once;
}

// Entity and field names are checked identifiers; quotes are still doubled so that no name, not
// even one read back from a file, can end the identifier early.
void appendQuoted(std::string& out, const std::string& identifier) {
  out += '"';
  for (char c : identifier) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}
std::string quoted(const std::string& identifier) {
  std::string out;
  appendQuoted(out, identifier);
  return out;
}

// The index the store keeps on an indexed field. The leading "_" keeps it apart from the tables
// (entity names start with a letter), the "." apart from the indexes of other entities.
std::string indexPrefix(const EntityDescription& entity) { return "_ix_" + entity.name() + "."; }

// Binds a stored value; `lifetime` says whether SQLite may keep pointing at a text (SQLITE_STATIC,
// the value outlives the statement's use) or must copy it (SQLITE_TRANSIENT).
void bindValue(sqlite3_stmt* stmt, int index, const Value& value, sqlite3_destructor_type lifetime) {
  if (auto* i = std::get_if<int64_t>(&value))
    sqlite3_bind_int64(stmt, index, *i);
  else if (auto* d = std::get_if<double>(&value))
    sqlite3_bind_double(stmt, index, *d);
  else if (auto* s = std::get_if<std::string>(&value))
    sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()), lifetime);
  else
    sqlite3_bind_null(stmt, index);
}

// A statement taken from the store's cache for one use: reset and cleared when the use ends, so
// it keeps no read lock, no half-stepped state and no pointer into values freed since.
class CachedUse {
 public:
  explicit CachedUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~CachedUse() {
    if (stmt_) {
      sqlite3_reset(stmt_);
      sqlite3_clear_bindings(stmt_);
    }
  }
  CachedUse(const CachedUse&) = delete;
  CachedUse& operator=(const CachedUse&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }
  // The value must outlive this use (texts are not copied).
  void bind(int index, const Value& value) { bindValue(stmt_, index, value, SQLITE_STATIC); }
  void bind(int index, int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
  int step() { return sqlite3_step(stmt_); }
  void reset() { sqlite3_reset(stmt_); }

 private:
  sqlite3_stmt* stmt_;
};

// Prepared statements kept at most; predicates of many shapes (an `in` of every length) would
// otherwise grow the cache without end. Past it the cache starts again.
constexpr size_t kMaxCachedStatements = 96;

const char* columnType(FieldType type) {
  switch (type) {
    case FieldType::Text: return "TEXT";
    case FieldType::Float:
    case FieldType::Double: return "REAL";
    default: return "INTEGER";
  }
}

bool sameFields(const EntityDescription& a, const EntityDescription& b) {
  if (a.fields().size() != b.fields().size()) return false;
  for (size_t i = 0; i < a.fields().size(); ++i)
    if (a.fields()[i].name != b.fields()[i].name || a.fields()[i].type != b.fields()[i].type ||
        a.fields()[i].indexed != b.fields()[i].indexed || a.fields()[i].indexedThenBy != b.fields()[i].indexedThenBy)
      return false;
  return true;
}

class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) { sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }
  void bind(int index, const Value& value) { bindValue(stmt_, index, value, SQLITE_TRANSIENT); }
  int step() { return sqlite3_step(stmt_); }
  void reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Reads a column of the current row into `into`, as a field of `type` holds it. One call into the
// statement per column: the value's type and content are read off the column's value, where each
// sqlite3_column_* call checks the statement and column again (a tenth of a long fetch's time in
// SQLite). The store's connection has no mutex (see open()), so the column's value needs no
// protection to be read.
void readColumn(sqlite3_stmt* stmt, int column, FieldType type, Value& into) {
  sqlite3_value* value = sqlite3_column_value(stmt, column);
  if (sqlite3_value_type(value) == SQLITE_NULL) {
    into = std::monostate();
    return;
  }
  switch (type) {
    case FieldType::Text: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
      const auto size = static_cast<size_t>(sqlite3_value_bytes(value));
      if (auto* kept = std::get_if<std::string>(&into))
        kept->assign(text ? text : "", size);
      else
        into.emplace<std::string>(text ? text : "", size);
      return;
    }
    case FieldType::Float: into = static_cast<double>(static_cast<float>(sqlite3_value_double(value))); return;
    case FieldType::Double: into = sqlite3_value_double(value); return;
    case FieldType::Integer32:
    case FieldType::Boolean: {
      Value number = static_cast<int64_t>(sqlite3_value_int64(value));
      coerceToField(type, number);
      into = number;
      return;
    }
    case FieldType::Integer64: into = static_cast<int64_t>(sqlite3_value_int64(value)); return;
  }
}

// A predicate checked against one entity: field indices instead of names, values of the field's
// kind. The same tree is written as SQL (with parameters) and evaluated on unsaved objects.
struct Resolved {
  Predicate::Op op = Predicate::Op::True;
  size_t field = 0;
  std::vector<Value> values;
  std::vector<Resolved> children;
};

Result<void> resolve(const Predicate::Node& node, const EntityDescription& entity, Resolved& out) {
  out.op = node.op;
  using Op = Predicate::Op;
  switch (node.op) {
    case Op::True: return {};
    case Op::And:
    case Op::Or:
    case Op::Not:
      for (const auto& child : node.children) {
        out.children.emplace_back();
        if (auto r = resolve(*child, entity, out.children.back()); !r) return r;
      }
      return {};
    default: break;
  }
  auto index = entity.indexOf(node.field);
  if (!index) return Error{entity.name() + " has no field \"" + node.field + "\""};
  out.field = *index;
  FieldType type = entity.fields()[*index].type;
  // Operands keep their own value (a fraction compared with an integer field stays a fraction);
  // only their kind must fit the field's.
  for (const Value& v : node.values) {
    bool fits = isUnset(v) || (type == FieldType::Text) == std::holds_alternative<std::string>(v);
    if (!fits)
      return Error{describe(v) + " cannot be compared with the " + toString(type) + " field " + entity.name() + "." +
                   node.field};
    out.values.push_back(v);
  }
  return {};
}

// Comparisons with an unset field give SQL's NULL, which WHERE, AND and OR treat as false, as the
// in-memory rule does; only NOT would turn it the wrong way, so NOT is written as "IS NOT 1". Plain
// comparisons (no coalesce around the column) let SQLite answer them through the field's index.
void writeSql(const Resolved& p, const EntityDescription& entity, std::string& sql, std::vector<Value>& binds) {
  using Op = Predicate::Op;
  // Written into the statement's text in place: a fetch builds it each time to find its prepared
  // statement, and temporaries per operand were a good part of a short fetch.
  auto column = [&] { appendQuoted(sql, entity.fields()[p.field].name); };
  auto compare = [&](const char* op) {
    column();
    sql += ' ';
    sql += op;
    sql += " ?";
    binds.push_back(p.values[0]);
  };
  switch (p.op) {
    case Op::True: sql += "1"; break;
    case Op::Equal:
      column();
      sql += " IS ?";
      binds.push_back(p.values[0]);
      break;
    case Op::NotEqual:
      column();
      sql += " IS NOT ?";
      binds.push_back(p.values[0]);
      break;
    case Op::Less: compare("<"); break;
    case Op::LessOrEqual: compare("<="); break;
    case Op::Greater: compare(">"); break;
    case Op::GreaterOrEqual: compare(">="); break;
    case Op::In:
      if (p.values.empty()) {
        sql += "0";
        break;
      }
      column();
      sql += " IN (";
      for (size_t i = 0; i < p.values.size(); ++i) {
        sql += i ? ", ?" : "?";
        binds.push_back(p.values[i]);
      }
      sql += ")";
      break;
    case Op::And:
    case Op::Or:
      sql += "(";
      for (size_t i = 0; i < p.children.size(); ++i) {
        if (i) sql += p.op == Op::And ? " AND " : " OR ";
        writeSql(p.children[i], entity, sql, binds);
      }
      sql += ")";
      break;
    case Op::Not:
      sql += "((";
      writeSql(p.children[0], entity, sql, binds);
      sql += ") IS NOT 1)";
      break;
  }
}

// Order of two set values of one field, as SQLite orders them: numbers by value, texts byte by
// byte, numbers before texts.
int compareValues(const Value& a, const Value& b) {
  auto* sa = std::get_if<std::string>(&a);
  auto* sb = std::get_if<std::string>(&b);
  if (sa && sb) {
    int c = sa->compare(*sb);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  if (sa) return 1;
  if (sb) return -1;
  auto number = [](const Value& v) -> long double {
    if (auto* i = std::get_if<int64_t>(&v)) return static_cast<long double>(*i);
    return static_cast<long double>(std::get<double>(v));
  };
  if (auto* ia = std::get_if<int64_t>(&a), *ib = std::get_if<int64_t>(&b); ia && ib)
    return *ia < *ib ? -1 : *ia > *ib ? 1 : 0;
  long double x = number(a), y = number(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

bool matches(const Resolved& p, const Object& object) {
  using Op = Predicate::Op;
  switch (p.op) {
    case Op::True: return true;
    case Op::And:
      return std::all_of(p.children.begin(), p.children.end(), [&](const Resolved& c) { return matches(c, object); });
    case Op::Or:
      return std::any_of(p.children.begin(), p.children.end(), [&](const Resolved& c) { return matches(c, object); });
    case Op::Not: return !matches(p.children[0], object);
    default: break;
  }
  const Value& v = object.values()[p.field];
  auto equal = [&](const Value& operand) {
    if (isUnset(operand) || isUnset(v)) return isUnset(operand) && isUnset(v);
    return compareValues(v, operand) == 0;
  };
  switch (p.op) {
    case Op::Equal: return equal(p.values[0]);
    case Op::NotEqual: return !equal(p.values[0]);
    case Op::In:
      return !isUnset(v) &&
             std::any_of(p.values.begin(), p.values.end(), [&](const Value& o) { return !isUnset(o) && equal(o); });
    default: break;
  }
  if (isUnset(v) || isUnset(p.values[0])) return false;
  int c = compareValues(v, p.values[0]);
  switch (p.op) {
    case Op::Less: return c < 0;
    case Op::LessOrEqual: return c <= 0;
    case Op::Greater: return c > 0;
    case Op::GreaterOrEqual: return c >= 0;
    default: return false;
  }
}

Error failure(const std::string& message) {
  foundation::log::error("object store: " + message);
  return Error{message};
}

// A full check reads every page of the file (a second or more for a long chat), so it is made only
// where damage may be: after a run that did not close the store (a crash, a kill, a power loss mid
// write), and on any file this store did not leave as it is now (a new file, or one written,
// replaced or cut by something else since). A clean close leaves a note beside the file naming the
// file as it was left: its inode, size and times; the note is removed as the file is opened again,
// so a run that ends without closing leaves none.
std::string closedNotePath(const std::string& path) { return path + "-closed"; }

std::string fileStamp(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_ctim.tv_sec) + "." +
         std::to_string(st.st_ctim.tv_nsec);
}

// Whether the file is as a clean close left it (and takes the note away either way).
bool closedCleanly(const std::string& path) {
  const std::string note = closedNotePath(path);
  std::string noted;
  const bool read = foundation::paths::readFile(note, noted);
  if (read) std::remove(note.c_str());
  // A journal left beside the file holds writes a clean close would have folded in.
  struct stat wal {};
  const bool journal = ::stat((path + "-wal").c_str(), &wal) == 0 && wal.st_size > 0;
  return read && !journal && !noted.empty() && noted == fileStamp(path);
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

// The application's store is the application object's: a new one starts with the store closed, and
// the store is closed as its application object ends.
struct DefaultStore {
  ObjectStore store;
};

}  // namespace

std::string ObjectStore::storeFileName(const std::string& webUserAgent) {
  return webUserAgent.substr(0, webUserAgent.find('_')) + ".sqlite";
}

ObjectStore& ObjectStore::defaultStore() { return foundation::ServiceHost::current().service<DefaultStore>().store; }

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
    store.keepable_ = store.fitsRoom();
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

void ObjectStore::cleanUpDefaultStore() { defaultStore().close(); }

ObjectStore::ObjectStore() = default;

ObjectStore::~ObjectStore() { close(); }

std::string ObjectStore::lastError() const {
  if (!db_) return "the store is not open";
  // Damage met during the run: the file is checked again at its next open.
  const int code = sqlite3_errcode(db_) & 0xff;
  if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) whole_ = false;
  return sqlite3_errmsg(db_);
}

ObjectStore::FileProblem ObjectStore::problemOfLastError() const {
  const int code = db_ ? (sqlite3_errcode(db_) & 0xff) : SQLITE_CANTOPEN;
  return code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? FileProblem::Damaged : FileProblem::Unavailable;
}

Result<void> ObjectStore::exec(const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : lastError();
    sqlite3_free(message);
    return Error{text};
  }
  return {};
}

sqlite3_stmt* ObjectStore::prepared(const std::string& sql) {
  auto found = statements_.find(sql);
  if (found != statements_.end()) return found->second;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(stmt);
    return nullptr;
  }
  statements_.emplace(sql, stmt);
  return stmt;
}

void ObjectStore::finalizeStatements() {
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  statements_.clear();
}

Result<void> ObjectStore::open(const std::string& path, const std::vector<EntityDescription>& entities) {
  close();
  path_ = path;
  // Read before anything else: a store that runs in memory only takes them back as well.
  readKeptChanges();
  fileProblem_ = FileProblem::None;
  savesFailing_ = false;
  sqlite3* db = nullptr;
  allocateCachePagesOnUse();
  // One thread uses the store at a time (its maps of objects are not shared either), so the
  // connection goes without SQLite's own lock, which every call took: a tenth of a long fetch.
  int rc =
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    fileProblem_ =
        (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB ? FileProblem::Damaged : FileProblem::Unavailable;
    return failure("could not open " + path + ": " + why + "; keeping changes in memory only");
  }
  db_ = db;
  sqlite3_busy_timeout(db_, 2000);
  // A damaged or truncated file must be found now, before a half-read row can mislead anyone; the
  // file itself is left as it is. A file as this store's clean close left it needs no reading
  // through (SQLite still refuses one that is not a store as it reads the header below).
  std::string problem;
  FileProblem kind = FileProblem::None;
  if (!closedCleanly(path)) {
    Statement check(db_, "PRAGMA quick_check");
    if (!check.ok()) {
      problem = lastError();
      kind = problemOfLastError();
    } else {
      int step = check.step();
      if (step != SQLITE_ROW) {
        problem = lastError();
        kind = problemOfLastError();
      } else if (const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
                 !t || std::string(t) != "ok") {
        // The first finding is enough for the log; the check may list hundreds.
        problem = t ? std::string(t) : "integrity check failed";
        problem = problem.substr(0, problem.find('\n', problem.find('\n') + 1));
        std::replace(problem.begin(), problem.end(), '\n', ' ');
        kind = FileProblem::Damaged;
      }
    }
  }
  if (problem.empty()) {
    if (auto r = exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL"); !r) {
      problem = r.error();
      kind = problemOfLastError();
    } else if (sqlite3_db_readonly(db_, "main") == 1) {
      // A file that can only be read takes no save; the run goes on in memory, the file kept.
      problem = "the file can only be read";
      kind = FileProblem::Unavailable;
    }
  }
  if (problem.empty()) {
    // Read now, while the disk answers: a disk full later can refuse even this read, and an entity
    // whose table the file lacks then goes on in memory rather than being refused for the run.
    Statement names(db_, "SELECT name FROM sqlite_master WHERE type = 'table'");
    std::set<std::string> found;
    int step = names.ok() ? names.step() : SQLITE_ERROR;
    for (; step == SQLITE_ROW; step = names.step())
      if (const auto* n = reinterpret_cast<const char*>(sqlite3_column_text(names.get(), 0))) found.insert(n);
    if (step == SQLITE_DONE) {
      tablesInFile_ = std::move(found);
    } else {
      problem = lastError();
      kind = problemOfLastError();
    }
  }
  if (!problem.empty()) {
    close();
    path_ = path;
    // The run goes on in memory: it takes back what an earlier run kept, and keeps it again.
    readKeptChanges();
    fileProblem_ = kind;
    if (kind == FileProblem::Damaged)
      return failure("the store file " + path + " is damaged or not a store (" + problem +
                     "); it was not opened; keeping changes in memory only");
    return failure("the store file " + path + " cannot be used now (" + problem +
                   "); it is left as it is; keeping changes in memory only");
  }
  for (const auto& entity : entities) {
    if (auto r = declare(entity); !r) {
      fileProblem_ = problemOfLastError();
      close();
      path_ = path;
      readKeptChanges();
      return Error{r.error()};
    }
  }
  whole_ = true;
  return {};
}

void ObjectStore::close() {
  tables_.clear();
  tablesInFile_.reset();
  kept_.clear();
  keptTaken_ = false;
  finalizeStatements();
  const bool whole = db_ && whole_ && sqlite3_close(db_) == SQLITE_OK;
  if (db_ && !whole) sqlite3_close_v2(db_);
  db_ = nullptr;
  whole_ = false;
  if (whole) {
    // Written after the close, which has folded the journal into the file.
    const std::string stamp = fileStamp(path_);
    // Not waited onto the disk: a note lost to a crash only costs the next open its check.
    if (!stamp.empty())
      (void)foundation::paths::writeFileAtomically(closedNotePath(path_), stamp, 0600,
                                                   foundation::paths::Durability::Unsynced);
  }
}

Result<void> ObjectStore::declare(const EntityDescription& entity) {
  if (auto t = table(entity); !t) return t.failure();
  return {};
}

Result<std::shared_ptr<Table>> ObjectStore::table(const EntityDescription& entity) {
  auto found = tables_.find(entity.name());
  if (found != tables_.end()) {
    if (sameFields(*found->second->entity, entity)) return found->second;
    return failure("entity " + entity.name() + " is used with fields other than those it was declared with");
  }
  if (auto problem = entity.problem(); !problem.empty()) return failure(problem);
  auto t = std::make_shared<Table>();
  t->entity = std::make_shared<const EntityDescription>(entity);
  std::string name = quoted(entity.name());
  std::string columns = kRowId, marks = "?", assignments;
  for (const auto& f : entity.fields()) {
    columns += ", " + quoted(f.name);
    marks += ", ?";
    assignments += (assignments.empty() ? "" : ", ") + quoted(f.name) + " = ?";
  }
  if (assignments.empty()) assignments = std::string(kRowId) + " = " + kRowId;
  t->selectSql = "SELECT " + columns + " FROM " + name;
  t->rowSql = t->selectSql + " WHERE " + kRowId + " = ?";
  t->insertSql = "INSERT INTO " + name + " (" + columns + ") VALUES (" + marks + ")";
  t->updateSql = "UPDATE " + name + " SET " + assignments + " WHERE " + kRowId + " = ?";
  t->deleteRowSql = "DELETE FROM " + name + " WHERE " + kRowId + " = ?";
  t->deleteBelowSql = "DELETE FROM " + name + " WHERE " + kRowId + " < ?";
  if (db_) {
    if (auto r = makeTable(*t); !r) {
      // A table the file already has holds rows that cannot be read in this shape: refused. One it
      // lacks holds nothing yet, so the entity goes on in memory, as a save that fails keeps its
      // changes, and the save that works makes the table and writes them.
      auto inFile = hasTableInFile(entity.name());
      if (!inFile || *inFile)
        return failure("could not prepare the table of " + entity.name() + " in " + path_ + ": " + r.error());
      t->made = false;
      foundation::log::error("object store: the table of " + entity.name() + " cannot be made in " + path_ + " now (" +
                             r.error() + "); its objects are kept in memory until a save can make it");
    }
  }
  tables_[entity.name()] = t;
  takeBackKeptChanges(t);
  return t;
}

Result<bool> ObjectStore::hasTableInFile(const std::string& name) {
  if (tablesInFile_) return tablesInFile_->count(name) > 0;
  Statement s(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
  if (!s.ok()) return Error{lastError()};
  s.bind(1, Value(name));
  const int rc = s.step();
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return Error{lastError()};
}

Result<void> ObjectStore::makeTable(Table& t) {
  // The tests' full disk refuses a new table as it refuses a save.
  if (saveFault_) {
    auto inFile = hasTableInFile(t.entity->name());
    if (!inFile) return inFile.failure();
    if (!*inFile) return Error{*saveFault_};
  }
  // All or nothing: a table made whose index a full disk then refused would be a table the file
  // has but cannot be brought to its shape, and its entity refused for the run.
  if (auto r = exec("SAVEPOINT make_table"); !r) return r;
  auto made = createOrMigrate(t);
  if (made) made = exec("RELEASE make_table");
  if (made && tablesInFile_) tablesInFile_->insert(t.entity->name());
  if (!made) {
    (void)exec("ROLLBACK TO make_table");
    (void)exec("RELEASE make_table");
  }
  return made;
}

Result<void> ObjectStore::createOrMigrate(Table& t) {
  const auto& entity = *t.entity;
  std::string name = quoted(entity.name());
  std::string sql = "CREATE TABLE IF NOT EXISTS " + name + " (" + kRowId + " INTEGER PRIMARY KEY AUTOINCREMENT";
  for (const auto& f : entity.fields()) sql += ", " + quoted(f.name) + " " + columnType(f.type);
  sql += ")";
  if (auto r = exec(sql); !r) return r;

  std::set<std::string> columns;
  {
    Statement info(db_, "PRAGMA table_info(" + name + ")");
    if (!info.ok()) return Error{lastError()};
    int rc;
    while ((rc = info.step()) == SQLITE_ROW) {
      const auto* column = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1));
      if (column) columns.insert(column);
    }
    if (rc != SQLITE_DONE) return Error{lastError()};
  }
  for (const auto& f : entity.fields()) {
    if (columns.count(f.name)) continue;
    if (auto r = exec("ALTER TABLE " + name + " ADD COLUMN " + quoted(f.name) + " " + columnType(f.type)); !r) return r;
    foundation::log::info("object store: added field " + entity.name() + "." + f.name + " to " + path_);
  }

  // The indexes follow the description: made for the fields it marks, dropped for those it no
  // longer marks (they would only slow the writes down). Indexes of other names are not ours.
  const std::string prefix = indexPrefix(entity);
  std::set<std::string> indexes;
  {
    Statement list(db_, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?");
    if (!list.ok()) return Error{lastError()};
    list.bind(1, Value(entity.name()));
    int rc;
    while ((rc = list.step()) == SQLITE_ROW) {
      const auto* index = reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0));
      if (index && std::string_view(index).starts_with(prefix)) indexes.insert(index);
    }
    if (rc != SQLITE_DONE) return Error{lastError()};
  }
  for (const auto& f : entity.fields()) {
    // The name tells the columns, so an index whose columns change is dropped and made anew.
    const std::string index = prefix + f.name + (f.indexedThenBy.empty() ? "" : "," + f.indexedThenBy);
    if (!f.indexed || indexes.erase(index)) continue;
    std::string columns = quoted(f.name);
    if (!f.indexedThenBy.empty()) columns += ", " + quoted(f.indexedThenBy);
    if (auto r = exec("CREATE INDEX " + quoted(index) + " ON " + name + " (" + columns + ")"); !r) return r;
    foundation::log::info("object store: indexed field " + entity.name() + "." + f.name + " in " + path_);
  }
  for (const auto& index : indexes) {
    if (auto r = exec("DROP INDEX " + quoted(index)); !r) return r;
    foundation::log::info("object store: dropped the index " + index + " from " + path_);
  }

  // Ids are never handed out twice, not even those of rows deleted in an earlier run.
  int64_t last = 0;
  for (const std::string& query : {"SELECT max(" + std::string(kRowId) + ") FROM " + name,
                                   std::string("SELECT seq FROM sqlite_sequence WHERE name = ?")}) {
    Statement s(db_, query);
    if (!s.ok()) return Error{lastError()};
    if (query.find('?') != std::string::npos) s.bind(1, Value(entity.name()));
    int rc = s.step();
    if (rc == SQLITE_ROW)
      last = std::max<int64_t>(last, sqlite3_column_int64(s.get(), 0));
    else if (rc != SQLITE_DONE)
      return Error{lastError()};
  }
  // Objects made while the table could not be made keep the ids they were given.
  t.nextId = std::max(t.nextId, last + 1);
  return {};
}

ObjectRef ObjectStore::liveObject(const std::shared_ptr<Table>& table, int64_t id, sqlite3_stmt* row) {
  Table& t = *table;
  auto [entry, added] = t.live.try_emplace(id);
  if (!added) {
    if (auto object = entry->second.lock()) return object;
  }
  auto object = std::make_shared<Object>(t.entity, id, table);
  const auto& fields = t.entity->fields();
  for (size_t i = 0; i < fields.size(); ++i)
    readColumn(row, static_cast<int>(i + 1), fields[i].type, object->values_[i]);
  entry->second = object;
  if (t.live.size() >= t.pruneAt) {
    std::erase_if(t.live, [](const auto& entry) { return entry.second.expired(); });
    t.pruneAt = std::max<size_t>(1024, 2 * t.live.size());
  }
  return object;
}

ObjectRef ObjectStore::create(const EntityDescription& entity) {
  auto declared = table(entity);
  if (!declared) return nullptr;
  auto t = *declared;
  int64_t id = t->nextId++;
  auto object = std::make_shared<Object>(t->entity, id, t);
  object->inserted_ = true;
  t->pending[id] = object;
  t->live[id] = object;
  return object;
}

Result<std::vector<ObjectRef>> ObjectStore::fetch(const EntityDescription& entity, const Predicate& predicate,
                                                  const std::vector<SortDescriptor>& sort, size_t limit) {
  auto declared = table(entity);
  if (!declared) return declared.failure();
  auto t = *declared;
  Resolved resolved;
  if (auto r = resolve(predicate.root(), *t->entity, resolved); !r)
    return failure("refused a fetch of " + entity.name() + ": " + r.error());
  std::vector<std::pair<size_t, bool>> order;  // field index, ascending
  for (const auto& s : sort) {
    auto index = t->entity->indexOf(s.field);
    if (!index)
      return failure("refused a fetch of " + entity.name() + " sorted by the unknown field \"" + s.field + "\"");
    order.emplace_back(*index, s.ascending);
  }

  // The file's rows come sorted by SQLite; unsaved objects, matched and sorted in memory by the
  // same rules, are merged in. Both orders end with the insertion order, so no two objects tie.
  auto before = [&](const ObjectRef& a, const ObjectRef& b) {
    for (auto [field, ascending] : order) {
      const Value& x = a->values_[field];
      const Value& y = b->values_[field];
      int c = isUnset(x) ? (isUnset(y) ? 0 : -1) : isUnset(y) ? 1 : compareValues(x, y);
      if (c != 0) return ascending ? c < 0 : c > 0;
    }
    return a->id_ < b->id_;
  };
  std::vector<ObjectRef> unsaved;
  for (const auto& [id, object] : t->pending)
    if (matches(resolved, *object)) unsaved.push_back(object);
  std::sort(unsaved.begin(), unsaved.end(), before);

  std::vector<ObjectRef> saved;
  if (db_ && t->made) {
    if (statements_.size() >= kMaxCachedStatements) finalizeStatements();
    std::string sql;
    sql.reserve(t->selectSql.size() + 128);
    sql += t->selectSql;
    sql += " WHERE ";
    std::vector<Value> binds;
    if (t->removedBelow > 0) {
      sql += std::string(kRowId) + " >= ? AND ";
      binds.emplace_back(t->removedBelow);
    }
    writeSql(resolved, *t->entity, sql, binds);
    sql += " ORDER BY ";
    for (auto [field, ascending] : order) {
      appendQuoted(sql, t->entity->fields()[field].name);
      sql += ascending ? " ASC, " : " DESC, ";
    }
    sql += kRowId;
    // SQLite stops after the rows asked for (and those an unsaved change may stand in for), so a
    // page of a long sorted list is read without sorting all of it.
    if (limit) sql += " LIMIT ?";
    CachedUse s(prepared(sql));
    if (!s.ok()) return failure("could not read " + entity.name() + " from " + path_ + ": " + lastError());
    for (size_t i = 0; i < binds.size(); ++i) s.bind(static_cast<int>(i + 1), binds[i]);
    if (limit)
      s.bind(static_cast<int>(binds.size() + 1), static_cast<int64_t>(limit + t->pending.size() + t->removed.size()));
    if (limit) saved.reserve(limit);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
      int64_t id = sqlite3_column_int64(s.get(), 0);
      // Unsaved changes win over the file: changed objects were matched in memory above.
      if ((!t->removed.empty() && t->removed.count(id)) || (!t->pending.empty() && t->pending.count(id))) continue;
      saved.push_back(liveObject(t, id, s.get()));
      // The rows come in order: past `limit` of them none can be among the first `limit`.
      if (limit && saved.size() >= limit) break;
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
      return failure("could not read " + entity.name() + " from " + path_ + ": " + lastError());
  }
  if (unsaved.empty()) {
    if (limit && saved.size() > limit) saved.resize(limit);
    return saved;
  }
  std::vector<ObjectRef> found;
  found.reserve(saved.size() + unsaved.size());
  std::merge(saved.begin(), saved.end(), unsaved.begin(), unsaved.end(), std::back_inserter(found), before);
  if (limit && found.size() > limit) found.resize(limit);
  return found;
}

Result<std::vector<ObjectRef>> ObjectStore::findAll(const EntityDescription& entity,
                                                    const std::vector<SortDescriptor>& sort) {
  return fetch(entity, Predicate(), sort, 0);
}

Result<std::vector<ObjectRef>> ObjectStore::findAll(const EntityDescription& entity, const Predicate& predicate,
                                                    const std::vector<SortDescriptor>& sort) {
  return fetch(entity, predicate, sort, 0);
}

Result<ObjectRef> ObjectStore::findFirst(const EntityDescription& entity, const Predicate& predicate,
                                         const std::vector<SortDescriptor>& sort) {
  auto r = fetch(entity, predicate, sort, 1);
  if (!r) return Error{r.error()};
  return r->empty() ? ObjectRef() : r->front();
}

Result<std::vector<ObjectRef>> ObjectStore::findByField(const EntityDescription& entity, const std::string& field,
                                                        Value value) {
  return fetch(entity, Predicate::equal(field, std::move(value)), {}, 0);
}

Result<ObjectRef> ObjectStore::findFirstByField(const EntityDescription& entity, const std::string& field,
                                                Value value) {
  return findFirst(entity, Predicate::equal(field, std::move(value)));
}

void ObjectStore::remove(const ObjectRef& object) {
  if (!object || object->deleted_) return;
  auto t = object->table_.lock();
  auto found = tables_.find(object->entity_->name());
  if (!t || found == tables_.end() || found->second != t) {
    foundation::log::error("object store: asked to delete a " + object->entity_->name() + " that is not in this store");
    return;
  }
  object->deleted_ = true;
  t->pending.erase(object->id_);
  if (!object->inserted_) t->removed.insert(object->id_);
}

Result<void> ObjectStore::removeAll(const EntityDescription& entity) {
  auto declared = table(entity);
  if (!declared) return declared.failure();
  auto t = *declared;
  // The objects stay known (as deleted) so that discardChanges() can bring the saved ones back.
  for (auto& [id, weak] : t->live)
    if (auto object = weak.lock()) object->deleted_ = true;
  t->pending.clear();
  t->removed.clear();
  t->removedBelow = t->nextId;
  return {};
}

Result<void> ObjectStore::discardChanges(const EntityDescription& entity) {
  auto declared = table(entity);
  if (!declared) return declared.failure();
  auto t = *declared;
  // Created objects never reached the file: they stay deleted. Changed and deleted ones are read
  // again; a row the file no longer has was deleted by an earlier save and stays deleted.
  std::vector<ObjectRef> reread;
  for (auto it = t->live.begin(); it != t->live.end();) {
    auto object = it->second.lock();
    if (object && object->inserted_) {
      object->deleted_ = true;
      object->inserted_ = object->changed_ = false;
      it = t->live.erase(it);
      continue;
    }
    if (object && (object->changed_ || object->deleted_)) reread.push_back(std::move(object));
    ++it;
  }
  t->pending.clear();
  t->removed.clear();
  t->removedBelow = 0;
  if (reread.empty() || !db_ || !t->made) return {};
  CachedUse s(prepared(t->rowSql));
  if (!s.ok()) return failure("could not read " + entity.name() + " again from " + path_ + ": " + lastError());
  const auto& fields = t->entity->fields();
  for (const auto& object : reread) {
    s.bind(1, object->id_);
    int rc = s.step();
    if (rc == SQLITE_ROW) {
      for (size_t i = 0; i < fields.size(); ++i)
        readColumn(s.get(), static_cast<int>(i + 1), fields[i].type, object->values_[i]);
      object->deleted_ = object->changed_ = false;
    } else if (rc == SQLITE_DONE) {
      object->deleted_ = true;
      object->changed_ = false;
    } else {
      return failure("could not read " + entity.name() + " again from " + path_ + ": " + lastError());
    }
    s.reset();
  }
  return {};
}

bool ObjectStore::hasChanges() const {
  return std::any_of(tables_.begin(), tables_.end(), [](const auto& entry) { return entry.second->hasChanges(); });
}

Result<void> ObjectStore::writeChanges() {
  auto step = [&](CachedUse& s) -> Result<void> {
    if (s.step() != SQLITE_DONE) return Error{lastError()};
    s.reset();
    return {};
  };
  for (auto& [name, t] : tables_) {
    if (!t->hasChanges()) continue;
    if (t->removedBelow > 0) {
      CachedUse s(prepared(t->deleteBelowSql));
      if (!s.ok()) return Error{lastError()};
      s.bind(1, t->removedBelow);
      if (auto r = step(s); !r) return r;
    }
    if (!t->removed.empty()) {
      CachedUse s(prepared(t->deleteRowSql));
      if (!s.ok()) return Error{lastError()};
      for (int64_t id : t->removed) {
        s.bind(1, id);
        if (auto r = step(s); !r) return r;
      }
    }
    if (t->pending.empty()) continue;
    CachedUse insert(prepared(t->insertSql));
    CachedUse update(prepared(t->updateSql));
    if (!insert.ok() || !update.ok()) return Error{lastError()};
    for (const auto& [id, object] : t->pending) {
      CachedUse& s = object->inserted_ ? insert : update;
      int index = 1;
      if (object->inserted_) s.bind(index++, id);
      for (const auto& v : object->values_) s.bind(index++, v);
      if (!object->inserted_) s.bind(index++, id);
      if (auto r = step(s); !r) return r;
    }
  }
  return {};
}

Result<void> ObjectStore::saveAndWait() {
  // Kept changes taken back and then undone (a kept manuscript let go) leave nothing to write, but
  // the side file must still go, or the next start takes them back again.
  if (!hasChanges() && !(keptTaken_ && db_)) return {};
  if (!db_) {
    auto result = failure("nothing was saved: the store is not open (" + path_ + "); the changes stay in memory");
    noteKeepable();
    return result;
  }
  auto result = saveFault_ ? failure("could not save to " + path_ + ": " + *saveFault_ + "; the changes stay in memory")
                           : writePending();
  if (!result) noteKeepable();
  noteSaveOutcome(result.ok());
  return result;
}

bool ObjectStore::fitsRoom() { return !path_.empty() && UnsavedChanges(path_).fitsInRoom(keptChangesText().size()); }

void ObjectStore::noteKeepable() {
  const bool keepable = fitsRoom();
  // The first failure of a run of them is said with what it can promise (its listener asks); a
  // store in memory only said so as it was opened.
  const bool said = savesFailing_ || !db_;
  if (keepable_ && !keepable && said)
    foundation::NotificationCenter::defaultCenter().post(kCannotKeepNotification, nullptr, nullptr, this);
  keepable_ = keepable;
}

void ObjectStore::noteSaveOutcome(bool saved) {
  if (saved == !savesFailing_) return;
  if (saved && roomWanted_) {
    // Room again: what was set aside and used is set aside anew.
    UnsavedChanges(path_).setAsideRoom();
    keepable_ = fitsRoom();
  }
  savesFailing_ = !saved;
  foundation::NotificationCenter::defaultCenter().post(saved ? kSavedAgainNotification : kSaveFailedNotification,
                                                       nullptr, nullptr, this);
}

Result<void> ObjectStore::writePending() {
  if (statements_.size() >= kMaxCachedStatements) finalizeStatements();
  // Tables that could not be made when first used are made first; a table made and then left
  // empty by a failed write below is only a table.
  for (auto& [name, t] : tables_) {
    if (t->made || !t->hasChanges()) continue;
    if (auto r = makeTable(*t); !r)
      return failure("could not save to " + path_ + ": the table of " + name + " cannot be made: " + r.error() +
                     "; the changes stay in memory");
    t->made = true;
    foundation::log::info("object store: made the table of " + name + " in " + path_ + " at last");
  }
  auto run = [&](const char* sql) -> Result<void> {
    CachedUse s(prepared(sql));
    if (!s.ok() || s.step() != SQLITE_DONE) return Error{lastError()};
    return {};
  };
  if (auto r = run("BEGIN IMMEDIATE"); !r) return failure("could not save to " + path_ + ": " + r.error());
  auto written = writeChanges();
  if (written) written = run("COMMIT");
  if (!written) {
    std::string why = written.error();
    if (!sqlite3_get_autocommit(db_)) (void)exec("ROLLBACK");
    return failure("could not save to " + path_ + ": " + why + "; the changes stay in memory");
  }
  for (auto& [name, t] : tables_) {
    for (auto& [id, object] : t->pending) object->inserted_ = object->changed_ = false;
    t->pending.clear();
    t->removed.clear();
    t->removedBelow = 0;
    t->takenBackUnread.clear();
  }
  settleKeptChanges();
  return {};
}

std::string ObjectStore::keptChangesText() {
  Json entities = Json::object();
  for (const auto& [name, text] : kept_)
    if (auto entry = foundation::parseJson(text); entry) entities[name] = std::move(*entry);
  for (const auto& [name, t] : tables_) {
    if (!t->hasChanges()) continue;
    Json rows = Json::array();
    const auto& entity = *t->entity;
    for (const auto& [id, object] : t->pending) {
      Json row = {{"id", id}, {"new", object->inserted_}, {"values", UnsavedChanges::rowJson(entity, object->values_)}};
      if (auto unread = t->takenBackUnread.find(id); unread != t->takenBackUnread.end()) {
        for (const char* key : {"new", "was"})
          if (unread->second.contains(key)) row[key] = unread->second[key];
      } else if (!object->inserted_ && db_ && t->made) {
        // A change to a saved row keeps the row as it was, so that taking it back can tell whether
        // the file still holds that row or one written since.
        CachedUse s(prepared(t->rowSql));
        if (s.ok()) {
          s.bind(1, id);
          if (s.step() == SQLITE_ROW) {
            std::vector<Value> was(entity.fields().size());
            for (size_t i = 0; i < was.size(); ++i)
              readColumn(s.get(), static_cast<int>(i + 1), entity.fields()[i].type, was[i]);
            row["was"] = UnsavedChanges::rowJson(entity, was);
          }
        }
      }
      rows.push_back(std::move(row));
    }
    entities[name] = {{"removedBelow", t->removedBelow}, {"removed", t->removed}, {"rows", std::move(rows)}};
  }
  return entities.empty() ? std::string() : entities.dump();
}

Result<void> ObjectStore::keepUnsavedChanges() {
  if (path_.empty()) return failure("there is no store file to keep the changes beside");
  const std::string text = keptChangesText();
  if (text.empty()) return {};
  if (auto kept = UnsavedChanges(path_).write(text); !kept)
    return failure("the unsaved changes could not be kept in " + keptChangesPath() + " either: " + kept.error());
  foundation::log::info("object store: the unsaved changes of " + path_ + " are kept in " + keptChangesPath() +
                        " for the next start");
  return {};
}

void ObjectStore::readKeptChanges() {
  kept_.clear();
  keptTaken_ = false;
  UnsavedChanges file(path_);
  std::string text;
  const auto found = file.read(text);
  if (found == UnsavedChanges::Found::Nothing) return;
  auto entities = found == UnsavedChanges::Found::Kept ? foundation::parseJson(text) : Error{"damaged"};
  if (!entities || !entities->is_object()) {
    // Half written or damaged: nothing of it is sound. Left where it was, it would be met again at
    // every start; aside, a person can still look into it.
    const std::string aside = file.moveAside();
    damagedAtStart_.keptChangesDamaged = true;
    foundation::log::error("object store: the kept changes in " + keptChangesPath() + " cannot be read; " +
                           (aside.empty() ? std::string("they could not be moved aside") : "moved aside to " + aside));
    return;
  }
  for (const auto& [name, entry] : entities->items())
    if (entry.is_object()) kept_[name] = entry.dump();
  if (!kept_.empty())
    foundation::log::info("object store: changes an earlier run could not save are taken back from " +
                          keptChangesPath());
}

void ObjectStore::takeBackKeptChanges(const std::shared_ptr<Table>& table) {
  Table& t = *table;
  auto found = kept_.find(t.entity->name());
  if (found == kept_.end()) return;
  auto entry = foundation::parseJson(found->second);
  kept_.erase(found);
  keptTaken_ = true;
  if (!entry || !entry->is_object()) return;
  const auto& kept = *entry;
  if (auto below = kept.find("removedBelow"); below != kept.end() && below->is_number_integer())
    t.removedBelow = std::max(t.removedBelow, below->get<int64_t>());
  if (auto removed = kept.find("removed"); removed != kept.end() && removed->is_array())
    for (const auto& id : *removed)
      if (id.is_number_integer()) t.removed.insert(id.get<int64_t>());
  auto rows = kept.find("rows");
  if (rows == kept.end() || !rows->is_array()) return;
  const auto& entity = *t.entity;
  auto idOf = [](const Json& row) -> std::optional<int64_t> {
    if (!row.is_object() || !row.contains("id") || !row["id"].is_number_integer()) return std::nullopt;
    return row["id"].get<int64_t>();
  };
  // A kept row moved to a new id takes one no kept row holds either.
  for (const auto& row : *rows)
    if (auto id = idOf(row)) t.nextId = std::max(t.nextId, *id + 1);
  for (const auto& row : *rows) {
    auto keptId = idOf(row);
    if (!keptId) continue;
    int64_t id = *keptId;
    const std::vector<Value> values = UnsavedChanges::rowValues(entity, row.value("values", Json()));
    // What the file holds under the id now (a save that worked, then an end before the file went;
    // or a row written since, by a run that did not see these changes).
    std::optional<std::vector<Value>> inFile;
    if (db_ && t.made) {
      CachedUse s(prepared(t.rowSql));
      if (s.ok()) {
        s.bind(1, id);
        if (s.step() == SQLITE_ROW) {
          inFile.emplace(values.size());
          for (size_t i = 0; i < values.size(); ++i)
            readColumn(s.get(), static_cast<int>(i + 1), entity.fields()[i].type, (*inFile)[i]);
        }
      }
    }
    bool inserted = true;
    if (!db_ || !t.made) {
      Json origin = Json::object();
      for (const char* key : {"new", "was"})
        if (row.contains(key)) origin[key] = row[key];
      t.takenBackUnread[id] = std::move(origin);
    } else if (inFile) {
      if (*inFile == values) continue;  // written already
      // Rows kept before the flag was written were made in their run, as most kept rows are.
      const auto flag = row.find("new");
      const bool wasNew = flag == row.end() || !flag->is_boolean() || flag->get<bool>();
      const auto was = row.find("was");
      if (!wasNew && was != row.end() && UnsavedChanges::rowValues(entity, *was) == *inFile) {
        inserted = false;
      } else {
        id = t.nextId++;
        foundation::log::info("object store: a kept " + entity.name() + " whose id " + std::to_string(*keptId) +
                              " the file holds with other values now is added as " + std::to_string(id));
      }
    }
    auto object = std::make_shared<Object>(t.entity, id, table);
    object->values_ = values;
    object->inserted_ = inserted;
    object->changed_ = !inserted;
    t.removed.erase(id);
    t.pending[id] = object;
    t.live[id] = object;
  }
}

void ObjectStore::settleKeptChanges() {
  if (!keptTaken_) return;
  keptTaken_ = false;
  UnsavedChanges file(path_);
  if (kept_.empty()) {
    file.remove();
  } else {
    // Entities not used this run still wait in the file: it keeps only theirs.
    (void)file.write(keptChangesText());
  }
  if (roomWanted_) file.setAsideRoom();
}

void ObjectStore::saveAsync(SaveCompletion completion) {
  auto result = saveAndWait();
  foundation::RunLoop::main().post([completion = std::move(completion), ok = result.ok(), error = result.error()] {
    if (completion) completion(ok, error);
  });
}

Result<void> ObjectStore::saveContext() { return {}; }

void ObjectStore::saveContextAsync(SaveCompletion completion) {
  auto result = saveContext();
  foundation::RunLoop::main().post([completion = std::move(completion), ok = result.ok(), error = result.error()] {
    if (completion) completion(ok, error);
  });
}

Result<ObjectRef> ObjectStore::findByObjectId(const EntityDescription& entity, int64_t objectId) {
  auto declared = table(entity);
  if (!declared) return declared.failure();
  auto t = *declared;
  if (auto live = t->live.find(objectId); live != t->live.end()) {
    if (auto object = live->second.lock()) return object->deleted_ ? ObjectRef() : object;
  }
  if (!db_ || !t->made || objectId < t->removedBelow || t->removed.count(objectId)) return ObjectRef();
  CachedUse s(prepared(t->rowSql));
  if (!s.ok()) return failure("could not read " + entity.name() + " from " + path_ + ": " + lastError());
  s.bind(1, objectId);
  int rc = s.step();
  if (rc == SQLITE_DONE) return ObjectRef();
  if (rc != SQLITE_ROW) return failure("could not read " + entity.name() + " from " + path_ + ": " + lastError());
  return liveObject(t, objectId, s.get());
}

Result<void> ObjectStore::appendToRelation(const ObjectRef& owner, const ObjectRef& member,
                                           const OrderedRelation& relation) {
  if (!owner || !member) return failure("refused to relate a missing object");
  auto declared = table(member->entity());
  if (!declared) return declared.failure();
  auto t = *declared;
  const auto& entity = *t->entity;
  for (const std::string* field : {&relation.ownerField, &relation.positionField}) {
    auto index = entity.indexOf(*field);
    if (!index || entity.fields()[*index].type != FieldType::Integer64)
      return failure(entity.name() + " has no 64-bit integer field \"" + *field + "\" for a relation");
  }
  if (member->integer(relation.ownerField) == owner->objectId() && member->has(relation.positionField)) return {};
  auto next = t->nextPosition.find(relation.positionField);
  if (next == t->nextPosition.end()) {
    auto last =
        fetch(entity, Predicate::notEqual(relation.positionField, Value()), {{relation.positionField, false}}, 1);
    if (!last) return Error{last.error()};
    int64_t first = last->empty() ? 1 : last->front()->integer(relation.positionField).value_or(0) + 1;
    next = t->nextPosition.emplace(relation.positionField, first).first;
  }
  member->setInteger(relation.ownerField, owner->objectId());
  member->setInteger(relation.positionField, next->second++);
  return {};
}

Result<std::vector<ObjectRef>> ObjectStore::orderedMembers(const ObjectRef& owner,
                                                           const EntityDescription& memberEntity,
                                                           const OrderedRelation& relation) {
  if (!owner) return std::vector<ObjectRef>{};
  return fetch(memberEntity, Predicate::equal(relation.ownerField, owner->objectId()), {{relation.positionField, true}},
               0);
}

Result<std::vector<ObjectRef>> ObjectStore::orderedMembersBefore(const ObjectRef& owner,
                                                                 const EntityDescription& memberEntity,
                                                                 const OrderedRelation& relation,
                                                                 const ObjectRef& before, size_t count) {
  if (!owner || count == 0) return std::vector<ObjectRef>{};
  Predicate members = Predicate::equal(relation.ownerField, owner->objectId());
  if (before) {
    const auto place = before->integer(relation.positionField);
    if (before->integer(relation.ownerField) != owner->objectId() || !place)
      return failure("refused a page of " + memberEntity.name() + " before an object that is not a member");
    members = members && Predicate::less(relation.positionField, *place);
  }
  auto page = fetch(memberEntity, members, {{relation.positionField, false}}, count);
  if (page) std::reverse(page->begin(), page->end());
  return page;
}

}  // namespace store

#include "platform/store/ObjectStore.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/store/KeptChanges.h"
#include "platform/store/StatementCache.h"
#include "platform/store/StoreRecovery.h"
#include "platform/store/StoreTable.h"
#include "platform/store/UnsavedChanges.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

namespace store {

namespace detail {

Error failure(const std::string& message) {
  foundation::log::error("object store: " + message);
  return Error{message};
}

}  // namespace detail

namespace {

using detail::CachedUse;
using detail::failure;
using detail::kMaxCachedStatements;
using detail::kRowId;
using detail::quoted;
using detail::readColumn;
using detail::Statement;
using detail::Table;

// By default SQLite makes every connection a page cache of twenty pages at its first read and
// writes each of them (some 90 KB, two dozen page faults a store, a fifth of a start's outside the
// loader), while these stores read a few pages at start. Without it each page is allocated when it
// is first used. Only before SQLite's own initialisation: once SQLite runs (another user of the
// library in the process) the call is refused and nothing changes.
void allocateCachePagesOnUse() {
  static const bool once = [] { return sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) == SQLITE_OK; }();
  (void)once;
}

// The index the store keeps on an indexed field. The leading "_" keeps it apart from the tables
// (entity names start with a letter), the "." apart from the indexes of other entities.
std::string indexPrefix(const EntityDescription& entity) { return "_ix_" + entity.name() + "."; }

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

// The description an entity's objects point to: one for each shape of an entity (its name and
// fields), kept for the life of the process, since an object may outlive its store. A program
// declares a few dozen shapes.
std::shared_ptr<const EntityDescription> lastingDescription(const EntityDescription& entity) {
  static std::mutex mutex;
  static auto* known = new std::vector<std::shared_ptr<const EntityDescription>>;
  std::lock_guard lock(mutex);
  for (const auto& description : *known)
    if (description->name() == entity.name() && sameFields(*description, entity)) return description;
  return known->emplace_back(std::make_shared<const EntityDescription>(entity));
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

void ObjectStore::cleanUpDefaultStore() { defaultStore().close(); }

std::string ObjectStore::lastError() const {
  if (!db_) return "the store is not open";
  // Damage met during the run: the file is checked again at its next open.
  const int code = sqlite3_errcode(db_) & 0xff;
  if ((code == SQLITE_CORRUPT || code == SQLITE_NOTADB) && whole_) {
    whole_ = false;
    // Now, not at the close: a run that ends before it must not leave the file noted as whole.
    detail::forgetClosedNote(path_);
    closedNote_.clear();
  }
  return sqlite3_errmsg(db_);
}

bool ObjectStore::lastErrorWantsSpace(sqlite3* db) {
  if (!db) return false;
  const int system = sqlite3_system_errno(db);
  return (sqlite3_errcode(db) & 0xff) == SQLITE_FULL || system == ENOSPC || system == EDQUOT || system == EFBIG;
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

Result<void> ObjectStore::open(const std::string& path, const std::vector<EntityDescription>& entities) {
  close();
  path_ = path;
  // Read before anything else: a store that runs in memory only takes them back as well.
  readKeptChanges();
  fileProblem_ = FileProblem::None;
  savesFailing_ = false;
  wantsSpace_ = false;
  kept_->savedAgain();
  sqlite3* db = nullptr;
  allocateCachePagesOnUse();
  // One thread uses the store at a time (its maps of objects are not shared either), so the
  // connection goes without SQLite's own lock, which every call took: a tenth of a long fetch.
  int rc =
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    wantsSpace_ = (rc & 0xff) == SQLITE_FULL || lastErrorWantsSpace(db);
    sqlite3_close_v2(db);
    fileProblem_ =
        (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB ? FileProblem::Damaged : FileProblem::Unavailable;
    return failure("could not open " + path + ": " + why + "; keeping changes in memory only");
  }
  db_ = db;
  sqlite3_busy_timeout(db_, 2000);
  // A damaged or truncated file must be found now, before a half-read row can mislead anyone; the
  // file itself is left as it is.
  FileProblem kind = FileProblem::None;
  std::string problem = damageFound(kind);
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
      dropKeptChangesSaved();
    } else {
      problem = lastError();
      kind = problemOfLastError();
    }
  }
  if (!problem.empty()) {
    const bool wantsSpace = lastErrorWantsSpace(db_);
    close();
    wantsSpace_ = wantsSpace;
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
      const bool wantsSpace = lastErrorWantsSpace(db_);
      close();
      wantsSpace_ = wantsSpace;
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
  kept_->clear();
  finalizeStatements();
  const bool whole = db_ && whole_ && sqlite3_close(db_) == SQLITE_OK;
  const bool notWhole = db_ && !whole;
  if (notWhole) sqlite3_close_v2(db_);
  db_ = nullptr;
  whole_ = false;
  // Noted after the close, which has folded the journal into the file; a file not left whole keeps
  // no note.
  if (whole)
    detail::noteClosedCleanly(path_, closedNote_);
  else if (notWhole && !closedNote_.empty())
    detail::forgetClosedNote(path_);
  closedNote_.clear();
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
  t->entity = lastingDescription(entity);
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
  if (Object* known = t.live.find(id)) return ObjectRef(known);
  ObjectRef object = t.makeObject(id);
  const auto& fields = t.entity->fields();
  for (size_t i = 0; i < fields.size(); ++i)
    readColumn(row, static_cast<int>(i + 1), fields[i].type, object->values_[i]);
  return object;
}

ObjectRef ObjectStore::create(const EntityDescription& entity) {
  auto declared = table(entity);
  if (!declared) return nullptr;
  auto t = *declared;
  int64_t id = t->nextId++;
  ObjectRef object = t->makeObject(id);
  object->inserted_ = true;
  t->notePending(id, object);
  return object;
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
  Table* t = object->table_;
  auto found = tables_.find(object->entity_->name());
  if (!t || found == tables_.end() || found->second.get() != t) {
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
  t->live.forEach([](int64_t, Object* object) { object->deleted_ = true; });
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
  std::vector<Object*> created;
  t->live.forEach([&](int64_t, Object* object) {
    if (object->inserted_)
      created.push_back(object);
    else if (object->changed_ || object->deleted_)
      reread.push_back(ObjectRef(object));
  });
  for (Object* object : created) {
    object->deleted_ = true;
    object->inserted_ = object->changed_ = false;
    t->letGo(object);
  }
  t->pending.clear();
  kept_->forgetPromised(entity.name());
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
  if (!hasChanges() && !(kept_->taken() && db_)) return {};
  if (!db_) {
    auto result = failure("nothing was saved: the store is not open (" + path_ + "); the changes stay in memory");
    noteKeepable();
    return result;
  }
  auto result = saveFault_ ? failure("could not save to " + path_ + ": " + *saveFault_ + "; the changes stay in memory")
                           : writePending();
  if (!result) {
    // A failed write noted its cause as it failed (a rollback clears the connection's error).
    if (saveFault_) wantsSpace_ = true;
    noteKeepable();
  }
  noteSaveOutcome(result.ok());
  return result;
}

void ObjectStore::noteSaveOutcome(bool saved) {
  if (saved == !savesFailing_) return;
  if (saved && roomWanted_) {
    // Room again: what was set aside and used is set aside anew.
    UnsavedChanges(path_).setAsideRoom();
    kept_->setKeepable(static_cast<KeptChanges::Keeping>(fitsRoom()));
  }
  savesFailing_ = !saved;
  if (saved) kept_->savedAgain();
  foundation::NotificationCenter::defaultCenter().post(saved ? kSavedAgainNotification : kSaveFailedNotification,
                                                       nullptr, nullptr, this);
}

Result<void> ObjectStore::writePending() {
  if (statements_.size() >= kMaxCachedStatements) finalizeStatements();
  // Tables that could not be made when first used are made first; a table made and then left
  // empty by a failed write below is only a table.
  for (auto& [name, t] : tables_) {
    if (t->made || !t->hasChanges()) continue;
    if (auto r = makeTable(*t); !r) {
      wantsSpace_ = saveFault_ || lastErrorWantsSpace(db_);
      return failure("could not save to " + path_ + ": the table of " + name + " cannot be made: " + r.error() +
                     "; the changes stay in memory");
    }
    t->made = true;
    foundation::log::info("object store: made the table of " + name + " in " + path_ + " at last");
  }
  auto run = [&](const char* sql) -> Result<void> {
    CachedUse s(prepared(sql));
    if (!s.ok() || s.step() != SQLITE_DONE) return Error{lastError()};
    return {};
  };
  if (auto r = run("BEGIN IMMEDIATE"); !r) {
    wantsSpace_ = lastErrorWantsSpace(db_);
    return failure("could not save to " + path_ + ": " + r.error());
  }
  auto written = writeChanges();
  if (written) written = noteKeptChangesSaved();
  if (written) written = run("COMMIT");
  if (!written) {
    std::string why = written.error();
    wantsSpace_ = lastErrorWantsSpace(db_);
    if (!sqlite3_get_autocommit(db_)) (void)exec("ROLLBACK");
    return failure("could not save to " + path_ + ": " + why + "; the changes stay in memory");
  }
  for (auto& [name, t] : tables_) {
    for (auto& [id, object] : t->pending) object->inserted_ = object->changed_ = false;
    t->pending.clear();
    t->removed.clear();
    t->removedBelow = 0;
    t->takenBackUnread.clear();
    t->removedWas.clear();
  }
  kept_->forgetPromised();
  settleKeptChanges();
  return {};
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
  if (Object* known = t->live.find(objectId)) return known->deleted_ ? ObjectRef() : ObjectRef(known);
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

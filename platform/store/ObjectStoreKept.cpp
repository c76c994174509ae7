#include "platform/store/ObjectStore.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/store/KeptChanges.h"
#include "platform/store/StatementCache.h"
#include "platform/store/StoreTable.h"
#include "platform/store/UnsavedChanges.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

// The store's side of kept changes (KeptChanges holds their rules): what it holds of them, read
// from its tables and its file, and what taking them back makes of its tables.

namespace store {

namespace {

using detail::CachedUse;
using detail::failure;
using detail::quoted;
using detail::readColumn;
using detail::Statement;
using detail::Table;

// Where a save notes, with the rows it writes, which kept changes it took them from (each entity's
// entry by its digest): a start that finds the file still there (the run ended before it went)
// does not take them back a second time.
constexpr const char* kKeptSavedTable = "_keptSaved";
// And the ids it wrote the kept rows it moved under (entity, the kept id, the id written): the kept
// rows still waiting that point at them follow them.
constexpr const char* kKeptMovedTable = "_keptMoved";

Json relationsOf(const EntityDescription& entity) {
  Json relations;
  for (const auto& field : entity.fields())
    if (!field.relatesTo.empty()) relations[field.name] = field.relatesTo;
  return relations;
}

// The id a reference names now, where the row it named moved.
bool follow(const std::map<int64_t, int64_t>& moved, Value& value) {
  auto* id = std::get_if<int64_t>(&value);
  if (!id) return false;
  auto to = moved.find(*id);
  if (to == moved.end()) return false;
  value = to->second;
  return true;
}

}  // namespace

static_assert(static_cast<int>(ObjectStore::Keeping::All) == static_cast<int>(KeptChanges::Keeping::All) &&
              static_cast<int>(ObjectStore::Keeping::Part) == static_cast<int>(KeptChanges::Keeping::Part) &&
              static_cast<int>(ObjectStore::Keeping::Nothing) == static_cast<int>(KeptChanges::Keeping::Nothing));

class ObjectStore::KeptSeams : public KeptChanges::Store, public KeptChanges::File {
 public:
  explicit KeptSeams(ObjectStore& store) : store_(store) {}

  std::string path() const override { return store_.keptChangesPath(); }
  size_t room() const override { return UnsavedChanges(store_.path_).room(); }
  UnsavedChanges::Found read(std::string& text) override { return UnsavedChanges(store_.path_).read(text); }
  Result<void> write(const std::string& text) override { return UnsavedChanges(store_.path_).write(text); }
  bool remove() override { return UnsavedChanges(store_.path_).remove(); }
  std::string moveAside() override { return UnsavedChanges(store_.path_).moveAside(); }
  void setAsideRoom() override { UnsavedChanges(store_.path_).setAsideRoom(); }

  std::vector<Unsaved> unsaved() override {
    std::vector<Unsaved> all;
    for (const auto& [name, t] : store_.tables_) {
      if (!t->hasChanges()) continue;
      const auto& entity = *t->entity;
      Unsaved unsaved{name, relationsOf(entity), store_.keptRemovals(*t), {}};
      for (const auto& [id, object] : t->pending) {
        Json row = {
            {"id", id}, {"new", object->inserted_}, {"values", UnsavedChanges::rowJson(entity, object->values_)}};
        if (auto unread = t->takenBackUnread.find(id); unread != t->takenBackUnread.end()) {
          for (const char* key : {"new", "was", "from"})
            if (unread->second.contains(key)) row[key] = unread->second[key];
        } else if (!object->inserted_) {
          // A change to a saved row keeps the row as it was, so that taking it back can tell whether
          // the file still holds that row or one written since.
          if (auto was = store_.rowInFile(*t, id)) row["was"] = UnsavedChanges::rowJson(entity, *was);
        }
        const auto since = t->pendingSince.find(id);
        unsaved.rows.push_back({id, since == t->pendingSince.end() ? 0 : since->second, std::move(row)});
      }
      all.push_back(std::move(unsaved));
    }
    return all;
  }

  bool readsFile(const std::string& entity) override {
    auto t = store_.tables_.find(entity);
    return store_.db_ && t != store_.tables_.end() && t->second->made;
  }

  std::optional<Json> rowInFile(const std::string& entity, int64_t id) override {
    auto t = store_.tables_.find(entity);
    if (t == store_.tables_.end()) return std::nullopt;
    auto row = store_.rowInFile(*t->second, id);
    if (!row) return std::nullopt;
    return UnsavedChanges::rowJson(*t->second->entity, *row);
  }

  Json asStored(const std::string& entity, const Json& values) override {
    auto t = store_.tables_.find(entity);
    if (t == store_.tables_.end()) return Json::object();
    const auto& description = *t->second->entity;
    return UnsavedChanges::rowJson(description, UnsavedChanges::rowValues(description, values));
  }

  void followMoved(const std::string& entity, const std::map<int64_t, int64_t>& moved) override {
    // Rows taken back earlier this run (the moved entity's own have followed already).
    for (const auto& [name, t] : store_.tables_) {
      if (name == entity) continue;
      const auto& fields = t->entity->fields();
      for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].relatesTo != entity) continue;
        for (int64_t id : t->takenBack)
          if (auto object = t->pending.find(id); object != t->pending.end()) follow(moved, object->second->values_[i]);
      }
    }
  }

  bool durable() override { return store_.storeIsDurable(); }

 private:
  ObjectStore& store_;
};

ObjectStore::ObjectStore()
    : keptSeams_(std::make_unique<KeptSeams>(*this)), kept_(std::make_unique<KeptChanges>(*keptSeams_, *keptSeams_)) {}

ObjectStore::~ObjectStore() { close(); }

ObjectStore::Keeping ObjectStore::unsavedKeeping() const { return static_cast<Keeping>(kept_->keepable()); }

bool ObjectStore::keepsLessThanPromised() const { return kept_->keepsLessThanPromised(); }

ObjectStore::Keeping ObjectStore::fitsRoom() {
  if (path_.empty()) return Keeping::Nothing;
  return static_cast<Keeping>(kept().fitsRoom());
}

void ObjectStore::noteKeepable() {
  if (path_.empty()) {
    kept().setKeepable(KeptChanges::Keeping::Nothing);
    return;
  }
  // A store in memory only said so as it was opened.
  if (kept().noteKeepable(savesFailing_ || !db_))
    foundation::NotificationCenter::defaultCenter().post(kCannotKeepNotification, nullptr, nullptr, this);
}

std::optional<std::vector<Value>> ObjectStore::rowInFile(Table& t, int64_t id) {
  if (!db_ || !t.made) return std::nullopt;
  CachedUse s(prepared(t.rowSql));
  if (!s.ok()) return std::nullopt;
  s.bind(1, id);
  if (s.step() != SQLITE_ROW) return std::nullopt;
  const auto& fields = t.entity->fields();
  std::vector<Value> values(fields.size());
  for (size_t i = 0; i < values.size(); ++i) readColumn(s.get(), static_cast<int>(i + 1), fields[i].type, values[i]);
  return values;
}

std::vector<std::pair<int64_t, std::string>> ObjectStore::keptRemovals(Table& t) {
  std::vector<std::pair<int64_t, std::string>> removals;
  const auto& entity = *t.entity;
  if (!db_ || !t.made) {
    // Nothing of the file is read this run: only removals taken back, as they came.
    for (int64_t id : t.removed)
      if (auto was = t.removedWas.find(id); was != t.removedWas.end()) removals.emplace_back(id, was->second);
    return removals;
  }
  for (int64_t id : t.removed)
    if (auto row = rowInFile(t, id)) removals.emplace_back(id, UnsavedChanges::rowDigest(entity, *row));
  if (t.removedBelow > 0) {
    // A removal of every row is kept as the removal of each row there was.
    CachedUse s(prepared(t.selectSql + " WHERE " + detail::kRowId + " < ?"));
    if (s.ok()) {
      s.bind(1, t.removedBelow);
      std::vector<Value> values(entity.fields().size());
      while (s.step() == SQLITE_ROW) {
        const int64_t id = sqlite3_column_int64(s.get(), 0);
        for (size_t i = 0; i < values.size(); ++i)
          readColumn(s.get(), static_cast<int>(i + 1), entity.fields()[i].type, values[i]);
        if (!t.removed.count(id)) removals.emplace_back(id, UnsavedChanges::rowDigest(entity, values));
      }
    }
  }
  return removals;
}

Result<size_t> ObjectStore::keepUnsavedChanges() {
  if (path_.empty()) return failure("there is no store file to keep the changes beside");
  return kept().keep();
}

void ObjectStore::readKeptChanges() {
  if (!kept().read()) damagedAtStart_.keptChangesDamaged = true;
}

void ObjectStore::dropKeptChangesSaved() {
  if (!db_ || !tablesInFile_ || !tablesInFile_->count(kKeptSavedTable)) return;
  // Notes of a file that has gone since: nothing is left for them to hold back.
  const bool movesNoted = tablesInFile_->count(kKeptMovedTable) > 0;
  if (!kept().waiting()) {
    (void)exec("DELETE FROM " + quoted(kKeptSavedTable));
    if (movesNoted) (void)exec("DELETE FROM " + quoted(kKeptMovedTable));
    return;
  }
  Statement s(db_, std::string("SELECT entity, digest FROM ") + quoted(kKeptSavedTable));
  std::vector<std::pair<std::string, std::string>> notes;
  while (s.ok() && s.step() == SQLITE_ROW) {
    const auto* entity = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    const auto* digest = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1));
    if (entity && digest) notes.emplace_back(entity, digest);
  }
  KeptChanges::Moves moved;
  if (movesNoted) {
    Statement m(db_, std::string("SELECT entity, kept, id FROM ") + quoted(kKeptMovedTable));
    while (m.ok() && m.step() == SQLITE_ROW)
      if (const auto* entity = reinterpret_cast<const char*>(sqlite3_column_text(m.get(), 0)))
        moved[entity][sqlite3_column_int64(m.get(), 1)] = sqlite3_column_int64(m.get(), 2);
  }
  if (kept().dropSaved(notes, moved)) settleKeptChanges();
}

Result<void> ObjectStore::noteKeptChangesSaved() {
  const auto& taken = kept().toNoteSaved();
  if (taken.empty()) return {};
  const std::string table = quoted(kKeptSavedTable);
  // Notes of an earlier save are of a file that has gone or been written anew since.
  if (auto r = exec("CREATE TABLE IF NOT EXISTS " + table +
                    " (entity TEXT NOT NULL, digest TEXT NOT NULL); DELETE FROM " + table);
      !r)
    return r;
  if (tablesInFile_) tablesInFile_->insert(kKeptSavedTable);
  Statement insert(db_, "INSERT INTO " + table + " (entity, digest) VALUES (?, ?)");
  if (!insert.ok()) return Error{lastError()};
  for (const auto& [entity, digest] : taken) {
    insert.bind(1, Value(entity));
    insert.bind(2, Value(digest));
    if (insert.step() != SQLITE_DONE) return Error{lastError()};
    insert.reset();
  }
  const std::string moves = quoted(kKeptMovedTable);
  if (auto r = exec("CREATE TABLE IF NOT EXISTS " + moves +
                    " (entity TEXT NOT NULL, kept INTEGER NOT NULL, id INTEGER NOT NULL); DELETE FROM " + moves);
      !r)
    return r;
  if (tablesInFile_) tablesInFile_->insert(kKeptMovedTable);
  Statement move(db_, "INSERT INTO " + moves + " (entity, kept, id) VALUES (?, ?, ?)");
  if (!move.ok()) return Error{lastError()};
  for (const auto& [entity, ids] : kept().toNoteMoved())
    for (const auto& [from, to] : ids) {
      move.bind(1, Value(entity));
      move.bind(2, Value(from));
      move.bind(3, Value(to));
      if (move.step() != SQLITE_DONE) return Error{lastError()};
      move.reset();
    }
  return {};
}

void ObjectStore::takeBackKeptChanges(const std::shared_ptr<Table>& table) {
  Table& t = *table;
  const auto& entity = *t.entity;
  auto back = kept().takeBack(entity.name(), relationsOf(entity), t.nextId);
  t.nextId = back.nextId;
  t.removed.insert(back.removed.begin(), back.removed.end());
  for (const auto& [id, digest] : back.removedUnread) t.removedWas[id] = digest;
  for (auto& row : back.rows) {
    if (row.origin) t.takenBackUnread[row.id] = std::move(*row.origin);
    ObjectRef object = t.makeObject(row.id);
    auto values = UnsavedChanges::rowValues(entity, row.values);
    std::move(values.begin(), values.begin() + std::min(values.size(), object->values_.size()),
              object->values_.begin());
    object->inserted_ = row.inserted;
    object->changed_ = !row.inserted;
    t.removed.erase(row.id);
    t.pending[row.id] = object;
    t.pendingSince[row.id] = row.since;
    t.takenBack.insert(row.id);
  }
}

bool ObjectStore::storeIsDurable() {
  // The journal is synced only at checkpoints (synchronous=NORMAL): a power cut right after a
  // commit may take it back. Synced here, what it holds outlives one.
  for (const std::string& name : {path_ + "-wal", path_}) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT && name != path_) continue;
      return false;
    }
    const bool synced = ::fdatasync(fd) == 0;
    ::close(fd);
    if (!synced) return false;
  }
  return true;
}

void ObjectStore::settleKeptChanges() { kept().settle(roomWanted_); }

}  // namespace store

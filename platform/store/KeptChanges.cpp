#include "platform/store/ObjectStore.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/store/StatementCache.h"
#include "platform/store/StoreTable.h"
#include "platform/store/UnsavedChanges.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

// Changes a save could not write, kept beside the store file as JSON (see UnsavedChanges) and
// taken back by a later run.

namespace store {

namespace {

using detail::CachedUse;
using detail::failure;
using detail::quoted;
using detail::readColumn;
using detail::Statement;
using detail::Table;

}  // namespace

struct ObjectStore::KeptText {
  std::string text;
  size_t leftOut = 0;
  size_t promisedLeftOut = 0;
  struct Row {
    std::string entity;
    int64_t id;
    Json row;
  };
  std::vector<Row> rows;
};

ObjectStore::Keeping ObjectStore::keepingOf(const KeptText& kept) {
  if (kept.leftOut == 0) return Keeping::All;
  return kept.text.empty() ? Keeping::Nothing : Keeping::Part;
}

ObjectStore::Keeping ObjectStore::fitsRoom() {
  if (path_.empty()) return Keeping::Nothing;
  const size_t room = UnsavedChanges(path_).room();
  // Without room set aside nothing typed from now on can be kept: nothing is promised, even while
  // nothing is unsaved yet.
  if (room == 0) return Keeping::Nothing;
  return keepingOf(keptChangesText(room));
}

void ObjectStore::noteKeepable() {
  if (path_.empty()) {
    keepable_ = Keeping::Nothing;
    return;
  }
  const size_t room = UnsavedChanges(path_).room();
  KeptText kept = keptChangesText(room);
  const Keeping keeping = room == 0 ? Keeping::Nothing : keepingOf(kept);
  if (kept.promisedLeftOut > 0) promiseShrank_ = true;
  // The first failure of a run of them is said with what it can promise (its listener asks); a
  // store in memory only said so as it was opened. Less to keep than promised is said at once:
  // a worse kind, or rows promised before that no longer fit (the room shrank, or removals since
  // took their place).
  const bool said = savesFailing_ || !db_;
  const bool less = static_cast<int>(keeping) > static_cast<int>(keepable_) || kept.promisedLeftOut > 0;
  // Set before it is told: the listener reads it as it hears.
  keepable_ = keeping;
  // What is kept now is what the person hears promised (or has heard, while all of it fits): kept
  // so, whatever is typed after.
  if (keeping == Keeping::All || !said || less) promise(kept);
  if (less && said)
    foundation::NotificationCenter::defaultCenter().post(kCannotKeepNotification, nullptr, nullptr, this);
}

void ObjectStore::promise(const KeptText& kept) {
  for (auto& [name, t] : tables_) t->promised.clear();
  for (const auto& [entity, id, row] : kept.rows)
    if (auto t = tables_.find(entity); t != tables_.end()) t->second->promised[id] = row;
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

ObjectStore::KeptText ObjectStore::keptChangesText(size_t room) {
  // Changes kept by an earlier run and removals come first; the rows follow, the earliest made first.
  Json entities = Json::object();
  for (const auto& [name, text] : kept_)
    if (auto entry = foundation::parseJson(text); entry) entities[name] = std::move(*entry);
  std::map<std::string, Json> emptyEntries;
  struct Row {
    uint64_t since;
    const std::string* entity;
    int64_t id;
    Json row;
    // The row as it was when what it keeps was promised; null when it was not.
    const Json* promised;
  };
  std::vector<Row> rows;
  for (const auto& [name, t] : tables_) {
    if (!t->hasChanges()) continue;
    const auto& entity = *t->entity;
    Json removed = Json::array();
    for (const auto& [id, digest] : keptRemovals(*t)) removed.push_back(Json::array({id, digest}));
    Json entry = {{"removed", std::move(removed)}, {"rows", Json::array()}};
    // Written with the rows, so that rows moved to new ids at a later start are followed by those
    // pointing at them even while this entity waits unused.
    for (const auto& field : entity.fields())
      if (!field.relatesTo.empty()) entry["relations"][field.name] = field.relatesTo;
    for (const auto& [id, object] : t->pending) {
      Json row = {{"id", id}, {"new", object->inserted_}, {"values", UnsavedChanges::rowJson(entity, object->values_)}};
      if (auto unread = t->takenBackUnread.find(id); unread != t->takenBackUnread.end()) {
        for (const char* key : {"new", "was", "from"})
          if (unread->second.contains(key)) row[key] = unread->second[key];
      } else if (!object->inserted_) {
        // A change to a saved row keeps the row as it was, so that taking it back can tell whether
        // the file still holds that row or one written since.
        if (auto was = rowInFile(*t, id)) row["was"] = UnsavedChanges::rowJson(entity, *was);
      }
      const auto since = t->pendingSince.find(id);
      const auto promised = t->promised.find(id);
      rows.push_back({since == t->pendingSince.end() ? 0 : since->second, &name, id, std::move(row),
                      promised == t->promised.end() ? nullptr : &promised->second});
    }
    if (entry["removed"].empty())
      emptyEntries[name] = std::move(entry);
    else
      entities[name] = std::move(entry);
  }
  auto bySince = [](const Row& a, const Row& b) { return a.since < b.since; };
  std::stable_sort(rows.begin(), rows.end(), bySince);
  // Each row as it is kept: as it is now, or (`promisedFirst`) the rows promised as they were then.
  bool promisedFirst = false;
  auto keptForm = [&](const Row& row) -> const Json& {
    return promisedFirst && row.promised ? *row.promised : row.row;
  };
  auto textOf = [&](size_t count) {
    Json all = entities;
    for (size_t i = 0; i < count; ++i) {
      Json& entry = all[*rows[i].entity];
      if (entry.is_null()) entry = emptyEntries[*rows[i].entity];
      entry["rows"].push_back(keptForm(rows[i]));
    }
    return all.empty() ? std::string() : all.dump();
  };
  auto keptRows = [&](size_t count) {
    std::vector<KeptText::Row> out;
    for (size_t i = 0; i < count; ++i) out.push_back({*rows[i].entity, rows[i].id, keptForm(rows[i])});
    return out;
  };
  std::string text = textOf(rows.size());
  if (text.size() <= room) return {std::move(text), 0, 0, keptRows(rows.size())};
  // Not all of it fits: what was promised is kept first, as it was promised (text typed after the
  // promise into a row promised before is what goes, never a row promised before it); then the
  // rows not promised, as they are, while they fit.
  promisedFirst = true;
  std::stable_partition(rows.begin(), rows.end(), [](const Row& row) { return row.promised != nullptr; });
  const size_t promisedRows =
      static_cast<size_t>(std::count_if(rows.begin(), rows.end(), [](const Row& row) { return row.promised; }));
  // The most rows, in order, whose text fits.
  size_t fit = 0, over = rows.size() + 1;
  while (over - fit > 1) {
    const size_t middle = fit + (over - fit) / 2;
    (textOf(middle).size() <= room ? fit : over) = middle;
  }
  text = textOf(fit);
  const size_t promisedLeftOut = promisedRows > fit ? promisedRows - fit : 0;
  // What came before the rows (kept by an earlier run, removals) takes the room first: all or none.
  if (text.size() > room) return {std::string(), rows.size() + 1, promisedRows, {}};
  size_t older = 0;
  for (size_t i = 0; i < fit; ++i) older += rows[i].promised && *rows[i].promised != rows[i].row;
  return {std::move(text), rows.size() - fit + older, promisedLeftOut, keptRows(fit)};
}

Result<size_t> ObjectStore::keepUnsavedChanges() {
  if (path_.empty()) return failure("there is no store file to keep the changes beside");
  const std::string text = keptChangesText().text;
  if (text.empty()) return size_t{0};
  UnsavedChanges file(path_);
  auto kept = file.write(text);
  if (kept) {
    noteKeptWritten(text);
    foundation::log::info("object store: the unsaved changes of " + path_ + " are kept in " + keptChangesPath() +
                          " for the next start");
    return size_t{0};
  }
  // Not all of it can be written: what fits the room is, rather than nothing.
  const auto part = keptChangesText(file.room());
  if (part.text.empty() || !file.write(part.text))
    return failure("the unsaved changes could not be kept in " + keptChangesPath() + " either: " + kept.error());
  noteKeptWritten(part.text);
  foundation::log::error("object store: only part of the unsaved changes of " + path_ + " is kept in " +
                         keptChangesPath() + " for the next start; " + std::to_string(part.leftOut) +
                         " of the rows made last are not: " + kept.error());
  return part.leftOut;
}

void ObjectStore::noteKeptWritten(const std::string& text) {
  // The run goes on (the application went to the background): the save that writes these changes
  // at last settles the file, and notes which entries it wrote, so that a start finding the file
  // still there (an end between the two) does not take them a second time. Entries of entities not
  // used this run are not written by any save: they wait in the file as they did.
  keptTaken_ = true;
  auto entities = foundation::parseJson(text);
  if (!entities || !entities->is_object()) return;
  for (const auto& [name, entry] : entities->items())
    if (!kept_.count(name)) keptTakenUnsaved_[name] = UnsavedChanges::textDigest(entry.dump());
}

void ObjectStore::readKeptChanges() {
  kept_.clear();
  keptSavedDigests_.clear();
  keptMoves_.clear();
  keptOrder_ = 0;
  keptTaken_ = false;
  keptReadDigests_.clear();
  keptTakenUnsaved_.clear();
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
    if (entry.is_object()) {
      kept_[name] = entry.dump();
      keptReadDigests_[name] = UnsavedChanges::textDigest(kept_[name]);
    }
  if (!kept_.empty())
    foundation::log::info("object store: changes an earlier run could not save are taken back from " +
                          keptChangesPath());
}

namespace {

// Where a save notes, with the rows it writes, which kept changes it took them from (each entity's
// entry by its digest): a start that finds the file still there (the run ended before it went)
// does not take them back a second time.
constexpr const char* kKeptSavedTable = "_keptSaved";

}  // namespace

bool ObjectStore::keptRowWasSaved(const std::string& entity, const Json& row) const {
  const auto saved = keptSavedDigests_.find(entity);
  const auto from = row.find("from");
  if (saved == keptSavedDigests_.end() || from == row.end() || !from->is_array()) return false;
  return std::any_of(from->begin(), from->end(),
                     [&](const Json& digest) { return digest.is_string() && saved->second.count(digest); });
}

void ObjectStore::dropKeptChangesSaved() {
  if (!db_ || !tablesInFile_ || !tablesInFile_->count(kKeptSavedTable)) return;
  // Notes of a file that has gone since: nothing is left for them to hold back.
  if (kept_.empty()) {
    (void)exec("DELETE FROM " + quoted(kKeptSavedTable));
    return;
  }
  Statement s(db_, std::string("SELECT entity, digest FROM ") + quoted(kKeptSavedTable));
  std::vector<std::string> saved;
  while (s.ok() && s.step() == SQLITE_ROW) {
    const auto* entity = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    const auto* digest = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1));
    if (!entity || !digest) continue;
    keptSavedDigests_[entity].insert(digest);
    auto read = keptReadDigests_.find(entity);
    if (read == keptReadDigests_.end() || read->second != digest) continue;
    kept_.erase(entity);
    saved.push_back(entity);
  }
  if (saved.empty()) return;
  foundation::log::info("object store: the kept changes of " + foundation::join(saved, ", ") + " in " +
                        keptChangesPath() + " were saved by a run that ended before the file went; not taken again");
  keptTaken_ = true;
  settleKeptChanges();
}

Result<void> ObjectStore::noteKeptChangesSaved() {
  if (keptTakenUnsaved_.empty()) return {};
  const std::string table = quoted(kKeptSavedTable);
  // Notes of an earlier save are of a file that has gone or been written anew since.
  if (auto r = exec("CREATE TABLE IF NOT EXISTS " + table +
                    " (entity TEXT NOT NULL, digest TEXT NOT NULL); DELETE FROM " + table);
      !r)
    return r;
  if (tablesInFile_) tablesInFile_->insert(kKeptSavedTable);
  Statement insert(db_, "INSERT INTO " + table + " (entity, digest) VALUES (?, ?)");
  if (!insert.ok()) return Error{lastError()};
  for (const auto& [entity, digest] : keptTakenUnsaved_) {
    insert.bind(1, Value(entity));
    insert.bind(2, Value(digest));
    if (insert.step() != SQLITE_DONE) return Error{lastError()};
    insert.reset();
  }
  return {};
}

namespace {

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

void ObjectStore::followMovedRows(const std::string& entity, const std::map<int64_t, int64_t>& moved) {
  // Rows taken back earlier this run (the moved entity's own have followed already).
  for (const auto& [name, t] : tables_) {
    if (name == entity) continue;
    const auto& fields = t->entity->fields();
    for (size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].relatesTo != entity) continue;
      for (int64_t id : t->takenBack)
        if (auto object = t->pending.find(id); object != t->pending.end()) follow(moved, object->second->values_[i]);
    }
  }
  // Rows still waiting for their entity's first use: their entry names their references.
  for (auto& [name, text] : kept_) {
    auto entry = foundation::parseJson(text);
    if (!entry || !entry->is_object() || !entry->contains("relations") || !entry->contains("rows")) continue;
    const Json& relations = (*entry)["relations"];
    if (!relations.is_object()) continue;
    bool changed = false;
    for (auto& row : (*entry)["rows"]) {
      if (!row.is_object() || !row.contains("values") || !row["values"].is_object()) continue;
      for (const auto& [field, target] : relations.items()) {
        if (target != entity || !row["values"].contains(field)) continue;
        Json& kept = row["values"][field];
        if (!kept.is_array() || kept.size() != 2 || kept[0] != "i" || !kept[1].is_number_integer()) continue;
        if (auto to = moved.find(kept[1].get<int64_t>()); to != moved.end()) {
          kept[1] = to->second;
          changed = true;
        }
      }
    }
    if (changed) text = entry->dump();
  }
}

void ObjectStore::takeBackKeptChanges(const std::shared_ptr<Table>& table) {
  Table& t = *table;
  auto found = kept_.find(t.entity->name());
  if (found == kept_.end()) return;
  auto entry = foundation::parseJson(found->second);
  kept_.erase(found);
  keptTaken_ = true;
  if (auto read = keptReadDigests_.find(t.entity->name()); read != keptReadDigests_.end())
    keptTakenUnsaved_[read->first] = read->second;
  if (!entry || !entry->is_object()) return;
  takeBackKeptRemovals(t, *entry);
  auto rows = entry->find("rows");
  if (rows == entry->end() || !rows->is_array()) return;
  std::map<int64_t, int64_t> moved;
  auto taken = keptRowsToTake(t, *rows, moved);
  if (!moved.empty()) keptMoves_[t.entity->name()].insert(moved.begin(), moved.end());
  // The references of these rows follow the rows moved so far (their own entity's included).
  const auto& fields = t.entity->fields();
  for (auto& row : taken)
    for (size_t i = 0; i < fields.size(); ++i)
      if (auto to = keptMoves_.find(fields[i].relatesTo); !fields[i].relatesTo.empty() && to != keptMoves_.end())
        follow(to->second, row.values[i]);
  for (auto& row : taken) makeTakenRowPending(t, row);
  if (!moved.empty()) followMovedRows(t.entity->name(), moved);
}

void ObjectStore::takeBackKeptRemovals(Table& t, const Json& kept) {
  const auto& entity = *t.entity;
  // A kept removal removes the row it was made for, as it was: not a row written since under its id.
  size_t unchecked = kept.contains("removedBelow") && kept["removedBelow"] != 0 ? 1 : 0;
  if (auto removed = kept.find("removed"); removed != kept.end() && removed->is_array())
    for (const auto& removal : *removed) {
      if (!removal.is_array() || removal.size() != 2 || !removal[0].is_number_integer() || !removal[1].is_string()) {
        ++unchecked;
        continue;
      }
      const int64_t id = removal[0].get<int64_t>();
      const std::string& digest = removal[1].get_ref<const std::string&>();
      if (!db_ || !t.made) {
        t.removed.insert(id);
        t.removedWas[id] = digest;
      } else if (auto row = rowInFile(t, id); row && UnsavedChanges::rowDigest(entity, *row) == digest) {
        t.removed.insert(id);
      } else if (row) {
        foundation::log::info("object store: a kept removal of " + entity.name() + " " + std::to_string(id) +
                              " is not made: the file holds another row under that id now");
      }
    }
  if (unchecked)
    foundation::log::info("object store: kept removals of " + entity.name() +
                          " that do not say which rows they were made for are not made");
}

std::vector<ObjectStore::TakenRow> ObjectStore::keptRowsToTake(Table& t, const Json& rows,
                                                               std::map<int64_t, int64_t>& moved) {
  const auto& entity = *t.entity;
  auto idOf = [](const Json& row) -> std::optional<int64_t> {
    if (!row.is_object() || !row.contains("id") || !row["id"].is_number_integer()) return std::nullopt;
    return row["id"].get<int64_t>();
  };
  // A kept row moved to a new id takes one no kept row holds either.
  for (const auto& row : rows)
    if (auto id = idOf(row)) t.nextId = std::max(t.nextId, *id + 1);
  std::vector<TakenRow> taken;
  for (const auto& row : rows) {
    auto keptId = idOf(row);
    if (!keptId) continue;
    int64_t id = *keptId;
    std::vector<Value> values = UnsavedChanges::rowValues(entity, row.value("values", Json()));
    // What the file holds under the id now (a save that worked, then an end before the file went;
    // or a row written since, by a run that did not see these changes).
    const auto inFile = rowInFile(t, id);
    bool inserted = true;
    if (!db_ || !t.made) {
      Json origin = Json::object();
      for (const char* key : {"new", "was", "from"})
        if (row.contains(key)) origin[key] = row[key];
      // Nothing of the file is read this run, so a save that wrote these rows before the run
      // cannot be told from it: the row keeps the entry it came from, whose digest such a save
      // noted in the file, for the start that can read it.
      if (auto read = keptReadDigests_.find(entity.name()); read != keptReadDigests_.end()) {
        if (!origin.contains("from") || !origin["from"].is_array()) origin["from"] = Json::array();
        origin["from"].push_back(read->second);
      }
      t.takenBackUnread[id] = std::move(origin);
    } else if (inFile) {
      if (*inFile == values) continue;  // written already
      // Rows kept before the flag was written were made in their run, as most kept rows are.
      const auto flag = row.find("new");
      const bool wasNew = flag == row.end() || !flag->is_boolean() || flag->get<bool>();
      const auto was = row.find("was");
      if (keptRowWasSaved(entity.name(), row)) {
        // A save wrote it under this id, and a later run, which could not read the file, changed
        // it: the change is to that row.
        inserted = false;
      } else if (!wasNew && was != row.end() && UnsavedChanges::rowValues(entity, *was) == *inFile) {
        inserted = false;
      } else {
        id = t.nextId++;
        moved[*keptId] = id;
        foundation::log::info("object store: a kept " + entity.name() + " whose id " + std::to_string(*keptId) +
                              " the file holds with other values now is added as " + std::to_string(id));
      }
    }
    taken.push_back({id, std::move(values), inserted});
  }
  return taken;
}

void ObjectStore::makeTakenRowPending(Table& t, TakenRow& row) {
  ObjectRef object = t.makeObject(row.id);
  std::move(row.values.begin(), row.values.begin() + std::min(row.values.size(), object->values_.size()),
            object->values_.begin());
  object->inserted_ = row.inserted;
  object->changed_ = !row.inserted;
  t.removed.erase(row.id);
  t.pending[row.id] = object;
  t.pendingSince[row.id] = ++keptOrder_;
  t.takenBack.insert(row.id);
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

void ObjectStore::settleKeptChanges() {
  if (!keptTaken_) return;
  // The kept copy goes only once what it held is on the disk in the store.
  if (!storeIsDurable()) {
    foundation::log::error("object store: " + path_ + " could not be synced; " + keptChangesPath() +
                           " stays until it can");
    return;
  }
  keptTaken_ = false;
  UnsavedChanges file(path_);
  bool settled = false;
  if (kept_.empty()) {
    settled = file.remove();
  } else {
    // Entities not used this run still wait in the file: it keeps only theirs.
    const std::string text = keptChangesText().text;
    settled = file.write(text).ok();
    if (settled) {
      keptReadDigests_.clear();
      for (const auto& [name, entry] : kept_) keptReadDigests_[name] = UnsavedChanges::textDigest(entry);
    }
  }
  // The notes of what was saved stay until a start finds their file gone (an end here leaves it);
  // where it could not be settled, the next save notes them again.
  if (settled) keptTakenUnsaved_.clear();
  if (roomWanted_) file.setAsideRoom();
}

}  // namespace store

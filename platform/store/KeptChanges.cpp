#include "platform/store/ObjectStore.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/store/StatementCache.h"
#include "platform/store/StoreTable.h"
#include "platform/store/UnsavedChanges.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>

// Changes a save could not write, kept beside the store file as JSON (see UnsavedChanges) and
// taken back by a later run.

namespace store {

namespace {

using detail::CachedUse;
using detail::failure;
using detail::readColumn;
using detail::Table;

}  // namespace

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
    auto object = std::make_shared<Object>(t.entity, id, &t);
    object->values_ = values;
    object->inserted_ = inserted;
    object->changed_ = !inserted;
    t.removed.erase(id);
    t.pending[id] = object;
    t.keepLive(id, object.get());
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

}  // namespace store

#include "platform/store/KeptChanges.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/Text.h"
#include "platform/store/StoreTable.h"

#include <algorithm>

namespace store {

namespace {

// The id a kept reference names now, where the row it named moved (["i", id] as the file keeps it).
bool follow(const std::map<int64_t, int64_t>& moved, Json& kept) {
  if (!kept.is_array() || kept.size() != 2 || kept[0] != "i" || !kept[1].is_number_integer()) return false;
  auto to = moved.find(kept[1].get<int64_t>());
  if (to == moved.end()) return false;
  kept[1] = to->second;
  return true;
}

std::string digestOf(const Json& row) { return UnsavedChanges::textDigest(row.dump()); }

}  // namespace

void KeptChanges::clear() {
  waiting_.clear();
  taken_ = false;
  promised_.clear();
}

bool KeptChanges::read() {
  waiting_.clear();
  savedDigests_.clear();
  moves_.clear();
  savedMoves_.clear();
  order_ = 0;
  taken_ = false;
  readDigests_.clear();
  takenUnsaved_.clear();
  std::string text;
  const auto found = file_.read(text);
  if (found == UnsavedChanges::Found::Nothing) return true;
  auto entities = found == UnsavedChanges::Found::Kept ? foundation::parseJson(text) : Error{"damaged"};
  if (!entities || !entities->is_object()) {
    // Half written or damaged: nothing of it is sound. Left where it was, it would be met again at
    // every start; aside, a person can still look into it.
    const std::string aside = file_.moveAside();
    foundation::log::error("object store: the kept changes in " + file_.path() + " cannot be read; " +
                           (aside.empty() ? std::string("they could not be moved aside") : "moved aside to " + aside));
    return false;
  }
  for (const auto& [name, entry] : entities->items())
    if (entry.is_object()) {
      waiting_[name] = entry.dump();
      readDigests_[name] = UnsavedChanges::textDigest(waiting_[name]);
    }
  if (!waiting_.empty())
    foundation::log::info("object store: changes an earlier run could not save are taken back from " + file_.path());
  return true;
}

bool KeptChanges::dropSaved(const std::vector<std::pair<std::string, std::string>>& notes, const Moves& moved) {
  savedMoves_ = moved;
  std::vector<std::string> saved;
  for (const auto& [entity, digest] : notes) {
    savedDigests_[entity].insert(digest);
    auto read = readDigests_.find(entity);
    if (read == readDigests_.end() || read->second != digest) continue;
    waiting_.erase(entity);
    saved.push_back(entity);
  }
  if (saved.empty()) return false;
  // The rows that point at rows the save wrote under new ids follow them, as they would have had
  // the run gone on.
  for (const auto& entity : saved)
    if (auto to = savedMoves_.find(entity); to != savedMoves_.end()) {
      moves_[entity].insert(to->second.begin(), to->second.end());
      followWaiting(entity, to->second);
    }
  foundation::log::info("object store: the kept changes of " + foundation::join(saved, ", ") + " in " + file_.path() +
                        " were saved by a run that ended before the file went; not taken again");
  taken_ = true;
  return true;
}

bool KeptChanges::rowWasSaved(const std::string& entity, const Json& row) const {
  const auto saved = savedDigests_.find(entity);
  const auto from = row.find("from");
  if (saved == savedDigests_.end() || from == row.end() || !from->is_array()) return false;
  return std::any_of(from->begin(), from->end(),
                     [&](const Json& digest) { return digest.is_string() && saved->second.count(digest); });
}

KeptChanges::TakenBack KeptChanges::takeBack(const std::string& entity, const Json& relations, int64_t nextId) {
  TakenBack back;
  back.nextId = nextId;
  auto found = waiting_.find(entity);
  if (found == waiting_.end()) return back;
  auto entry = foundation::parseJson(found->second);
  waiting_.erase(found);
  taken_ = true;
  if (auto read = readDigests_.find(entity); read != readDigests_.end()) takenUnsaved_[entity] = read->second;
  if (!entry || !entry->is_object()) return back;
  const bool readsFile = store_.readsFile(entity);

  // A kept removal removes the row it was made for, as it was: not a row written since under its id.
  size_t unchecked = entry->contains("removedBelow") && (*entry)["removedBelow"] != 0 ? 1 : 0;
  if (auto removed = entry->find("removed"); removed != entry->end() && removed->is_array())
    for (const auto& removal : *removed) {
      if (!removal.is_array() || removal.size() != 2 || !removal[0].is_number_integer() || !removal[1].is_string()) {
        ++unchecked;
        continue;
      }
      const int64_t id = removal[0].get<int64_t>();
      const std::string& digest = removal[1].get_ref<const std::string&>();
      if (!readsFile) {
        back.removed.insert(id);
        back.removedUnread[id] = digest;
      } else if (auto row = store_.rowInFile(entity, id); row && digestOf(*row) == digest) {
        back.removed.insert(id);
      } else if (row) {
        foundation::log::info("object store: a kept removal of " + entity + " " + std::to_string(id) +
                              " is not made: the file holds another row under that id now");
      }
    }
  if (unchecked)
    foundation::log::info("object store: kept removals of " + entity +
                          " that do not say which rows they were made for are not made");

  auto rows = entry->find("rows");
  if (rows == entry->end() || !rows->is_array()) return back;
  auto idOf = [](const Json& row) -> std::optional<int64_t> {
    if (!row.is_object() || !row.contains("id") || !row["id"].is_number_integer()) return std::nullopt;
    return row["id"].get<int64_t>();
  };
  // A kept row moved to a new id takes one no kept row holds either.
  for (const auto& row : *rows)
    if (auto id = idOf(row)) back.nextId = std::max(back.nextId, *id + 1);
  for (const auto& row : *rows) {
    auto keptId = idOf(row);
    if (!keptId) continue;
    int64_t id = *keptId;
    Json values = store_.asStored(entity, row.value("values", Json()));
    bool inserted = true;
    std::optional<Json> origin;
    if (!readsFile) {
      origin = Json::object();
      for (const char* key : {"new", "was", "from"})
        if (row.contains(key)) (*origin)[key] = row[key];
      // Nothing of the file is read this run, so a save that wrote these rows before the run
      // cannot be told from it: the row keeps the entry it came from, whose digest such a save
      // noted in the file, for the start that can read it.
      if (auto read = readDigests_.find(entity); read != readDigests_.end()) {
        if (!origin->contains("from") || !(*origin)["from"].is_array()) (*origin)["from"] = Json::array();
        (*origin)["from"].push_back(read->second);
      }
    } else {
      // A save wrote the entry it came from (read by a run that could not read the file, and kept
      // again): under the id it moved to, where it moved.
      const bool saved = rowWasSaved(entity, row);
      if (auto to = savedMoves_.find(entity); saved && to != savedMoves_.end())
        if (auto movedTo = to->second.find(id); movedTo != to->second.end()) {
          id = movedTo->second;
          back.moved[*keptId] = id;
        }
      // What the file holds under the id now (a save that worked, then an end before the file went;
      // or a row written since, by a run that did not see these changes).
      if (const auto inFile = store_.rowInFile(entity, id)) {
        if (*inFile == values) continue;  // written already
        // Rows kept before the flag was written were made in their run, as most kept rows are.
        const auto flag = row.find("new");
        const bool wasNew = flag == row.end() || !flag->is_boolean() || flag->get<bool>();
        const auto was = row.find("was");
        if (saved) {
          // A save wrote it there, and a later run, which could not read the file, changed it: the
          // change is to that row.
          inserted = false;
        } else if (!wasNew && was != row.end() && store_.asStored(entity, *was) == *inFile) {
          inserted = false;
        } else {
          id = back.nextId++;
          back.moved[*keptId] = id;
          foundation::log::info("object store: a kept " + entity + " whose id " + std::to_string(*keptId) +
                                " the file holds with other values now is added as " + std::to_string(id));
        }
      }
    }
    back.rows.push_back({id, std::move(values), inserted, 0, std::move(origin)});
  }
  if (!back.moved.empty()) moves_[entity].insert(back.moved.begin(), back.moved.end());
  // The references of these rows follow the rows moved so far (their own entity's included).
  if (relations.is_object())
    for (auto& row : back.rows)
      for (const auto& [field, target] : relations.items())
        if (auto to = target.is_string() ? moves_.find(target.get<std::string>()) : moves_.end();
            to != moves_.end() && row.values.contains(field))
          follow(to->second, row.values[field]);
  for (auto& row : back.rows) row.since = ++order_;
  if (!back.moved.empty()) {
    store_.followMoved(entity, back.moved);
    followWaiting(entity, back.moved);
  }
  return back;
}

void KeptChanges::followWaiting(const std::string& entity, const std::map<int64_t, int64_t>& moved) {
  // Rows still waiting for their entity's first use: their entry names their references.
  for (auto& [name, text] : waiting_) {
    auto entry = foundation::parseJson(text);
    if (!entry || !entry->is_object() || !entry->contains("relations") || !entry->contains("rows")) continue;
    const Json& relations = (*entry)["relations"];
    if (!relations.is_object()) continue;
    bool changed = false;
    for (auto& row : (*entry)["rows"]) {
      if (!row.is_object() || !row.contains("values") || !row["values"].is_object()) continue;
      for (const auto& [field, target] : relations.items()) {
        if (target != entity || !row["values"].contains(field)) continue;
        changed = follow(moved, row["values"][field]) || changed;
      }
    }
    if (changed) text = entry->dump();
  }
}

KeptChanges::Moves KeptChanges::toNoteMoved() const {
  Moves moved;
  for (const auto& [entity, digest] : takenUnsaved_)
    if (auto m = moves_.find(entity); m != moves_.end()) moved[entity] = m->second;
  return moved;
}

KeptChanges::Text KeptChanges::text(size_t room) {
  // Changes kept by an earlier run and removals come first; the rows follow, the earliest made first.
  Json entities = Json::object();
  for (const auto& [name, text] : waiting_)
    if (auto entry = foundation::parseJson(text); entry) entities[name] = std::move(*entry);
  std::map<std::string, Json> emptyEntries;
  struct Row {
    uint64_t since;
    std::string entity;
    int64_t id;
    Json row;
    // The row as it was when what it keeps was promised; null when it was not.
    const Json* promised;
  };
  std::vector<Row> rows;
  for (auto& unsaved : store_.unsaved()) {
    Json removed = Json::array();
    for (const auto& [id, digest] : unsaved.removed) removed.push_back(Json::array({id, digest}));
    Json entry = {{"removed", std::move(removed)}, {"rows", Json::array()}};
    // Written with the rows, so that rows moved to new ids at a later start are followed by those
    // pointing at them even while this entity waits unused.
    if (unsaved.relations.is_object() && !unsaved.relations.empty()) entry["relations"] = unsaved.relations;
    const auto promisedOf = promised_.find(unsaved.entity);
    for (auto& [id, since, row] : unsaved.rows) {
      const Json* promised = nullptr;
      if (promisedOf != promised_.end())
        if (auto p = promisedOf->second.find(id); p != promisedOf->second.end()) promised = &p->second;
      rows.push_back({since, unsaved.entity, id, std::move(row), promised});
    }
    if (entry["removed"].empty())
      emptyEntries[unsaved.entity] = std::move(entry);
    else
      entities[unsaved.entity] = std::move(entry);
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
      Json& entry = all[rows[i].entity];
      if (entry.is_null()) entry = emptyEntries[rows[i].entity];
      entry["rows"].push_back(keptForm(rows[i]));
    }
    return all.empty() ? std::string() : all.dump();
  };
  auto keptRows = [&](size_t count) {
    std::vector<Text::Row> out;
    for (size_t i = 0; i < count; ++i) out.push_back({rows[i].entity, rows[i].id, keptForm(rows[i])});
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

KeptChanges::Keeping KeptChanges::keepingOf(const Text& kept) {
  if (kept.leftOut == 0) return Keeping::All;
  return kept.text.empty() ? Keeping::Nothing : Keeping::Part;
}

KeptChanges::Keeping KeptChanges::fitsRoom() {
  const size_t room = file_.room();
  // Without room set aside nothing typed from now on can be kept: nothing is promised, even while
  // nothing is unsaved yet.
  if (room == 0) return Keeping::Nothing;
  return keepingOf(text(room));
}

bool KeptChanges::noteKeepable(bool toldAlready) {
  const size_t room = file_.room();
  Text kept = text(room);
  const Keeping keeping = room == 0 ? Keeping::Nothing : keepingOf(kept);
  if (kept.promisedLeftOut > 0) promiseShrank_ = true;
  // The first failure of a run of them is said with what it can promise (its listener asks). Less
  // to keep than promised is said at once: a worse kind, or rows promised before that no longer fit
  // (the room shrank, or removals since took their place).
  const bool less = static_cast<int>(keeping) > static_cast<int>(keepable_) || kept.promisedLeftOut > 0;
  // Set before it is told: the listener reads it as it hears.
  keepable_ = keeping;
  // What is kept now is what the person hears promised (or has heard, while all of it fits): kept
  // so, whatever is typed after.
  if (keeping == Keeping::All || !toldAlready || less) promise(kept);
  return less && toldAlready;
}

void KeptChanges::promise(const Text& kept) {
  promised_.clear();
  for (const auto& [entity, id, row] : kept.rows) promised_[entity][id] = row;
}

Result<size_t> KeptChanges::keep() {
  const std::string text = this->text().text;
  if (text.empty()) return size_t{0};
  auto kept = file_.write(text);
  if (kept) {
    noteWritten(text);
    foundation::log::info("object store: the unsaved changes are kept in " + file_.path() + " for the next start");
    return size_t{0};
  }
  // Not all of it can be written: what fits the room is, rather than nothing.
  const auto part = this->text(file_.room());
  if (part.text.empty() || !file_.write(part.text))
    return detail::failure("the unsaved changes could not be kept in " + file_.path() + " either: " + kept.error());
  noteWritten(part.text);
  foundation::log::error("object store: only part of the unsaved changes is kept in " + file_.path() +
                         " for the next start; " + std::to_string(part.leftOut) +
                         " of the rows made last are not: " + kept.error());
  return part.leftOut;
}

void KeptChanges::noteWritten(const std::string& text) {
  // The run goes on (the application went to the background): the save that writes these changes
  // at last settles the file, and notes which entries it wrote, so that a start finding the file
  // still there (an end between the two) does not take them a second time. Entries of entities not
  // used this run are not written by any save: they wait in the file as they did.
  taken_ = true;
  auto entities = foundation::parseJson(text);
  if (!entities || !entities->is_object()) return;
  for (const auto& [name, entry] : entities->items())
    if (!waiting_.count(name)) takenUnsaved_[name] = UnsavedChanges::textDigest(entry.dump());
}

void KeptChanges::settle(bool roomWanted) {
  if (!taken_) return;
  // The kept copy goes only once what it held is on the disk in the store.
  if (!store_.durable()) {
    foundation::log::error("object store: the store could not be synced; " + file_.path() + " stays until it can");
    return;
  }
  taken_ = false;
  bool settled = false;
  if (waiting_.empty()) {
    settled = file_.remove();
  } else {
    // Entities not used this run still wait in the file: it keeps only theirs.
    const std::string text = this->text().text;
    settled = file_.write(text).ok();
    if (settled) {
      readDigests_.clear();
      for (const auto& [name, entry] : waiting_) readDigests_[name] = UnsavedChanges::textDigest(entry);
    }
  }
  // The notes of what was saved stay until a start finds their file gone (an end here leaves it);
  // where it could not be settled, the next save notes them again.
  if (settled) takenUnsaved_.clear();
  if (roomWanted) file_.setAsideRoom();
}

}  // namespace store

#pragma once

#include "platform/foundation/Json.h"
#include "platform/store/EntityDescription.h"
#include "platform/store/IdentityMap.h"
#include "platform/store/Object.h"
#include "platform/store/Result.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

// What the store's files share of an entity's table: what the store holds of it in memory, and how
// its SQL names it. Internal to the store (ObjectStore.h is its public face).

namespace store::detail {

struct Table {
  Table() = default;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  // The objects still alive outlive their table: they no longer reach it.
  ~Table() {
    live.forEach([](int64_t, Object* object) { object->table_ = nullptr; });
  }

  // The one place objects are made: a new object of this table, the live one of its id (one it
  // replaces no longer reaches the table).
  ObjectRef makeObject(int64_t id) {
    ObjectRef object(Object::make(entity, id, this));
    if (Object* replaced = live.insert(id, object.get())) replaced->table_ = nullptr;
    return object;
  }
  // Takes a live object out of the table, which it then no longer reaches.
  void letGo(Object* object) {
    live.erase(object->id_, object);
    object->table_ = nullptr;
  }

  std::shared_ptr<const EntityDescription> entity;
  int64_t nextId = 1;
  // False while the file has no table for the entity because making it failed (a full disk): its
  // objects live in memory only, and the next save makes the table before it writes them.
  bool made = true;
  // A pending removeAll: rows of the file with smaller ids are gone at the next save.
  int64_t removedBelow = 0;
  // Every object handed out and still alive, by row id; the store keeps only the changed ones alive
  // itself.
  IdentityMap live;
  // Created or changed and not yet saved.
  std::map<int64_t, ObjectRef> pending;
  // Saved rows deleted since the last save.
  std::set<int64_t> removed;
  // The table's statements, written once: a fetch's start ("SELECT ... FROM ..."), the row writes.
  std::string selectSql, insertSql, updateSql, rowSql, deleteRowSql, deleteBelowSql;

  bool hasChanges() const { return !pending.empty() || !removed.empty() || removedBelow > 0; }

  // Makes `object` pending, noting when it first became so: kept changes that do not all fit the
  // room keep the earliest, in the order a person made them, whatever their entity.
  void notePending(int64_t id, ObjectRef object) {
    if (pending.empty()) pendingSince.clear();
    if (pending.insert_or_assign(id, std::move(object)).second) pendingSince[id] = ++changesMade();
  }
  // The store's changes counted across tables; kept rows taken back count below all of them.
  static uint64_t& changesMade() {
    static uint64_t count = uint64_t{1} << 40;
    return count;
  }
  std::map<int64_t, uint64_t> pendingSince;

  // Kept rows taken back where the file could not be read (a store in memory only): what they were
  // ("new", "was"), for keeping them again as they came.
  std::map<int64_t, Json> takenBackUnread;
  // Kept removals taken back there: the digest of the row each was made for, to keep them again as
  // they came.
  std::map<int64_t, std::string> removedWas;
  // The ids of the kept rows taken back, whose references move with the rows they point at.
  std::set<int64_t> takenBack;

  // The next place of each ordered relation kept in this entity, by position field: read from the
  // file on first use, then counted up. Places are unique across owners, so one counter serves all.
  std::map<std::string, int64_t> nextPosition;
};

// The row id column. Field names start with a letter, so it can never clash with one.
inline constexpr const char* kRowId = "\"_pk\"";

// Entity and field names are checked identifiers; quotes are still doubled so that no name, not
// even one read back from a file, can end the identifier early.
inline void appendQuoted(std::string& out, const std::string& identifier) {
  out += '"';
  for (char c : identifier) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}
inline std::string quoted(const std::string& identifier) {
  std::string out;
  appendQuoted(out, identifier);
  return out;
}

// The store's failures are logged where they arise, then answered to the caller.
Error failure(const std::string& message);

}  // namespace store::detail

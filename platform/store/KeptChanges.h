#pragma once

#include "platform/foundation/Json.h"
#include "platform/store/Result.h"
#include "platform/store/UnsavedChanges.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace store {

// The rules of the changes a save could not write and that are kept beside the store file (see
// UnsavedChanges for the file, ObjectStore::keepUnsavedChanges() for what a caller sees): what is
// promised to be kept while the disk is full, what of it fits the room, in which order rows are
// kept, and how kept changes are taken back at the next start, once, whatever ended the run between
// the steps of taking them.
//
// The store and the file are behind two narrow seams, so that every rule can be tried in memory.
// Rows are in their kept form throughout (UnsavedChanges::rowJson): a row of the store file as the
// store answers it, a kept row as the file holds it.
class KeptChanges {
 public:
  // The file beside the store (UnsavedChanges, on the disk).
  class File {
   public:
    virtual ~File() = default;
    virtual std::string path() const = 0;
    virtual size_t room() const = 0;
    virtual UnsavedChanges::Found read(std::string& text) = 0;
    virtual Result<void> write(const std::string& text) = 0;
    virtual bool remove() = 0;
    virtual std::string moveAside() = 0;
    virtual void setAsideRoom() = 0;
  };

  // What the store holds, as far as kept changes need it.
  class Store {
   public:
    virtual ~Store() = default;
    struct Row {
      int64_t id;
      // When it became unsaved, across entities: rows are kept in that order.
      uint64_t since;
      // As it is kept: "id", "new", "values", and "was" or "from" where it has them.
      Json row;
    };
    struct Unsaved {
      std::string entity;
      // The fields that point at rows of other entities (field name to entity), null when none.
      Json relations;
      // Rows removed: each id with the digest of the row as it was.
      std::vector<std::pair<int64_t, std::string>> removed;
      std::vector<Row> rows;
    };
    // Every entity with unsaved changes.
    virtual std::vector<Unsaved> unsaved() = 0;
    // Whether the entity's rows in the store file can be read this run (false for a store in
    // memory only, or a table the file could not make).
    virtual bool readsFile(const std::string& entity) = 0;
    // The row the store file holds under `id`, if any.
    virtual std::optional<Json> rowInFile(const std::string& entity, int64_t id) = 0;
    // The values as the store would hold them (fields it lacks or of another kind unset).
    virtual Json asStored(const std::string& entity, const Json& values) = 0;
    // Kept rows taken back earlier under the entity's old ids moved to new ones: the unsaved rows
    // that point at them follow.
    virtual void followMoved(const std::string& entity, const std::map<int64_t, int64_t>& moved) = 0;
    // Whether what the store file holds is on the disk (a power cut cannot take it back).
    virtual bool durable() = 0;
  };

  KeptChanges(Store& store, File& file) : store_(store), file_(file) {}
  KeptChanges(const KeptChanges&) = delete;
  KeptChanges& operator=(const KeptChanges&) = delete;

  // How much of what is unsaved fits the room.
  enum class Keeping { All, Part, Nothing };

  // Forgets everything of the run (the store closed).
  void clear();
  // Reads what an earlier run kept, for the entities to take back. False when the file was damaged
  // (moved aside).
  bool read();
  // Whether an earlier run's kept changes still wait for their entity's first use.
  bool waiting() const { return !waiting_.empty(); }
  // Some kept changes were taken back: the file goes (or shrinks) at the next save that works.
  bool taken() const { return taken_; }

  // Kept rows moved to new ids, by entity: old id to new.
  using Moves = std::map<std::string, std::map<int64_t, int64_t>>;
  // The start found the notes a save wrote with kept changes (entity, digest of the entry it
  // wrote), and the ids it wrote the rows it moved under: those entries are in the store already,
  // left by a run that ended before the file went, and are not taken again; the kept rows still
  // waiting that point at rows they moved follow them. Answers whether any were.
  bool dropSaved(const std::vector<std::pair<std::string, std::string>>& notes, const Moves& moved = {});
  // What a save that writes the changes taken back notes with them (entity to its entry's digest),
  // and the moves of their rows.
  const std::map<std::string, std::string>& toNoteSaved() const { return takenUnsaved_; }
  Moves toNoteMoved() const;

  // A kept row as it is taken back: its id (a new one where the file holds another row under its
  // own), its values, whether it is new to the file or a change to the row there, and where the file
  // could not be read, what it was ("new", "was", "from") to keep it again as it came.
  struct TakenRow {
    int64_t id;
    Json values;
    bool inserted;
    uint64_t since;
    std::optional<Json> origin;
  };
  struct TakenBack {
    // Kept removals that remove the rows they were made for.
    std::set<int64_t> removed;
    // Where the file could not be read: kept removals as they came (id to digest).
    std::map<int64_t, std::string> removedUnread;
    std::vector<TakenRow> rows;
    // Kept rows moved to new ids (old to new).
    std::map<int64_t, int64_t> moved;
    // The next id of the entity, past every kept row's.
    int64_t nextId = 1;
  };
  // The entity's first use: its kept changes, which become its unsaved ones. `relations` as Unsaved's.
  TakenBack takeBack(const std::string& entity, const Json& relations, int64_t nextId);

  // The kept changes as the file holds them: those of entities not used yet, and every unsaved one;
  // within `room` bytes, the earliest rows that fit, and how many did not. leftOut counts the rows
  // not kept as they are now (left out, or kept as they were promised); promisedLeftOut the rows
  // promised before that it leaves out; rows, the rows it keeps, as kept.
  struct Text {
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
  Text text(size_t room = SIZE_MAX);

  // How much of what is unsaved fits the room now (nothing without a room).
  Keeping fitsRoom();
  // A save failed: what can be kept now, promised (each row as it is kept) while all of it fits,
  // when nothing was said yet (`toldAlready` false) or when less is kept than was. Answers whether
  // the person must be told that less is kept than they heard.
  bool noteKeepable(bool toldAlready);
  Keeping keepable() const { return keepable_; }
  void setKeepable(Keeping keeping) { keepable_ = keeping; }
  // Rows promised before no longer fit: until saves work again.
  bool keepsLessThanPromised() const { return promiseShrank_; }
  // Saves work again, or the entity's changes were dropped: nothing of it is promised any more.
  void savedAgain() { promiseShrank_ = false; }
  void forgetPromised(const std::string& entity) { promised_.erase(entity); }
  void forgetPromised() { promised_.clear(); }

  // Writes what is unsaved into the file: all of it, else what fits the room. Answers how many rows
  // are not kept as they are now.
  Result<size_t> keep();

  // A save that works wrote what was taken back: the file goes (or keeps only what still waits)
  // once the store is on the disk, and the room is set aside again where `roomWanted`.
  void settle(bool roomWanted);

 private:
  static Keeping keepingOf(const Text& kept);
  void promise(const Text& kept);
  void noteWritten(const std::string& text);
  bool rowWasSaved(const std::string& entity, const Json& row) const;
  void followWaiting(const std::string& entity, const std::map<int64_t, int64_t>& moved);

  Store& store_;
  File& file_;
  // Kept changes of entities not used yet this run, by entity name: each the file's entry, as JSON
  // text.
  std::map<std::string, std::string> waiting_;
  bool taken_ = false;
  // The kept rows taken back under new ids this run.
  Moves moves_;
  // The moves a save noted with the entries it wrote.
  Moves savedMoves_;
  // Kept rows taken back are counted in the order they come, before every change of this run.
  uint64_t order_ = 0;
  // The digest of each entity's kept changes as the file holds them.
  std::map<std::string, std::string> readDigests_;
  // The digests of the kept entries a save noted as written (by entity), as the file holds them.
  std::map<std::string, std::set<std::string>> savedDigests_;
  // The entries taken back (or written this run) since the last save that settled them.
  std::map<std::string, std::string> takenUnsaved_;
  Keeping keepable_ = Keeping::Nothing;
  bool promiseShrank_ = false;
  // The unsaved rows as they were last promised to be kept, by entity and id, in their kept form:
  // where not all can be kept, each is kept so, never as it grew after.
  std::map<std::string, std::map<int64_t, Json>> promised_;
};

}  // namespace store

#pragma once

#include "platform/store/EntityDescription.h"
#include "platform/store/Object.h"
#include "platform/store/Predicate.h"
#include "platform/store/Result.h"
#include "platform/store/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
using Json = nlohmann::json;

namespace store {

namespace detail {
struct Table;
}
class KeptChanges;

// Posted (sender: the store) when a save of an open store fails after saves had worked: the first
// failure of a run of them, so a listener tells the person once. The changes stay in memory.
inline constexpr const char* kSaveFailedNotification = "store.ObjectStore.saveFailed";
// Posted when a save succeeds after such a failure: what was kept in memory is in the file now.
inline constexpr const char* kSavedAgainNotification = "store.ObjectStore.savedAgain";
// Posted when, saves failing, what is unsaved no longer fits the room set aside for keeping it
// (unsavedKeeping() keeps less than before): said once, while it is still on the screen to be copied.
inline constexpr const char* kCannotKeepNotification = "store.ObjectStore.cannotKeep";

// The application's local object store: one SQLite file, one table per entity, one live object
// per row (see Object). Rows come back in insertion order unless a fetch sorts. Created, changed
// and deleted objects are seen by every later fetch at once, and reach the file only with
// saveAndWait() or saveAsync(); closing the store without a save drops them.
//
// Entities are declared by the code that uses them (EntityDescription). An entity's table is made
// when the entity is first declared or used; a field the table lacks is added then (the
// migration: existing rows read it as unset). Columns no entity declares any more are left alone.
// A table that cannot be made then (a full disk) is not a failure of the entity's use: its objects
// are kept in memory as unsaved ones, every save fails until one can make the table, and that
// save writes them; a table the file has but cannot be changed to the declared shape is refused.
// The fields a description marks `indexed` get an index then, and lose it when no longer marked.
// Fetches are SQL with bound values only; sorting is done by SQLite, with unsaved objects merged in.
//
// A relation is a field holding the other object's objectId() (ids are given at creation, never
// reused and kept in the file); the related objects are then a findByField() away, in insertion
// order, or in the order of a position field the user keeps.
//
// A store whose file cannot be opened (missing folder, a damaged or truncated file, a full disk)
// logs why and keeps working in memory only: fetches see what was created since, saves fail with
// an error. fileProblem() tells the two kinds apart: only a file SQLite itself calls damaged or not
// a database is beyond use; any other failure (no space, an I/O error, a read-only or unopenable
// file) says nothing about the file, which must be used again once the cause is gone.
//
// The store and its objects belong to the main thread.
class ObjectStore {
 public:
  // What the last open() found wrong with the file.
  enum class FileProblem {
    None,
    // SQLite calls it damaged or not a database (or its check finds damage): it cannot be used.
    Damaged,
    // It could not be opened or read for another reason (disk full, I/O error, read-only,
    // missing permission or folder): the file may be whole and is left as it is.
    Unavailable,
  };

  using SaveCompletion = std::function<void(bool success, const std::string& error)>;

  // The store file's name for an edition: the part of `webUserAgent` before its first "_" (the
  // whole value when it has none), then ".sqlite".
  static std::string storeFileName(const std::string& webUserAgent);

  // The application object's store. Until setupDefaultStore() it is closed (memory only).
  static ObjectStore& defaultStore();
  // Opens the application's store <Application Support>/<fileName>, declaring `entities`. A file
  // that is damaged is moved aside (kept for a person to recover from) and a fresh store made in
  // its place, holding whatever rows of it could still be read (damagedAtStart() tells); a file that is only
  // unavailable is left where it is and the store stays in memory for this run (defaultStore().fileProblem() says so).
  // Room is set aside beside it, while the disk has some, for the changes a full disk will not take
  // (keepUnsavedChanges()).
  static Result<void> setupDefaultStore(const std::string& fileName,
                                        const std::vector<EntityDescription>& entities = {});
  // What setupDefaultStore() found of a damaged file: that it was one, and how many of its rows
  // could still be read and were carried over into the fresh store.
  struct Damage {
    bool found = false;
    size_t rowsCarriedOver = 0;
    // The changes an earlier run kept (keepUnsavedChanges()) were in a damaged file, moved aside.
    bool keptChangesDamaged = false;
  };
  Damage damagedAtStart() const { return damagedAtStart_; }
  // Closes the application's store; unsaved changes are dropped (keepUnsavedChanges() first keeps
  // them for the next start).
  static void cleanUpDefaultStore();

  ObjectStore();
  ~ObjectStore();
  ObjectStore(const ObjectStore&) = delete;
  ObjectStore& operator=(const ObjectStore&) = delete;

  // Opens (creating it when missing) the store file and declares `entities`. Anything held in
  // memory from before is dropped. On failure the store stays closed.
  Result<void> open(const std::string& path, const std::vector<EntityDescription>& entities = {});
  void close();
  bool isOpen() const { return db_ != nullptr; }
  FileProblem fileProblem() const { return fileProblem_; }
  // Whether the last failure to open or to save was for want of space (a full disk, a quota, a
  // limit on a file's size), rather than a file that cannot be written or opened.
  bool failedForWantOfSpace() const { return wantsSpace_; }
  const std::string& path() const { return path_; }

  // Makes the entity's table, or adds the fields it lacks. Operations declare their entity on
  // first use by themselves; declaring at open makes the migration happen then.
  Result<void> declare(const EntityDescription& entity);

  // A new object of the entity, all fields unset; last in insertion order. Null only when the
  // entity's description is unusable, or the file's table of it cannot be brought to its shape.
  ObjectRef create(const EntityDescription& entity);
  Result<std::vector<ObjectRef>> findAll(const EntityDescription& entity, const std::vector<SortDescriptor>& sort = {});
  Result<std::vector<ObjectRef>> findAll(const EntityDescription& entity, const Predicate& predicate,
                                         const std::vector<SortDescriptor>& sort = {});
  // The first match (in `sort` order, else insertion order); a null object when none matches.
  Result<ObjectRef> findFirst(const EntityDescription& entity, const Predicate& predicate,
                              const std::vector<SortDescriptor>& sort = {});
  Result<std::vector<ObjectRef>> findByField(const EntityDescription& entity, const std::string& field, Value value);
  Result<ObjectRef> findFirstByField(const EntityDescription& entity, const std::string& field, Value value);
  // Deletes one object (from the file at the next save). Deleting twice does nothing.
  void remove(const ObjectRef& object);
  // Deletes every object of the entity, saved or not.
  Result<void> removeAll(const EntityDescription& entity);
  // Drops the entity's unsaved changes: its objects read as the file has them again (created ones
  // are gone, deleted ones are back, changed ones take their saved values). For a caller whose
  // save failed and which must not leave a half-made change to be picked up by a later save.
  Result<void> discardChanges(const EntityDescription& entity);

  bool hasChanges() const;
  // Writes every unsaved change to the file in one transaction. On failure nothing is written and
  // the changes stay pending (a later save tries again). The first failure of an open store after
  // saves had worked posts kSaveFailedNotification; the success that ends them, kSavedAgainNotification.
  // A store that could not be opened posts neither: whoever opened it has said so already.
  Result<void> saveAndWait();
  // Writes every unsaved change into a file beside the store file (its path, then "-unsaved"), for
  // a caller about to close a store whose save failed: into the room set aside for it where they
  // fit (a full disk cannot refuse that; see UnsavedChanges), else as a new file. The next open() of
  // that path reads it, and each entity takes its kept changes back as unsaved ones when it is
  // first used: fetches see them at once, and the next save that works writes them and removes the
  // file. Taking them back adds what was kept and never replaces what the file got since: a kept
  // row whose id the file now holds with other values (a row written after the changes were kept)
  // is added under a new id, unless it was a change to that very row as it still is. Changes kept
  // by an earlier run and not yet written are kept again with them. The kept rows that point at a
  // moved row (a field whose relatesTo names its entity) move with it. A kept removal removes only
  // the row it was made for, as it was then. Where not all of it can be written, whole rows: those
  // promised first, as promised (unsavedKeeping()), then the others, the earliest first (kept removals
  // and earlier runs' changes before all). Answers how many rows are not kept as they are now; fails
  // (the file left as it was) when nothing could be written. A file that cannot be read is moved aside
  // beside it (".damaged-" and the time) and damagedAtStart() tells.
  Result<size_t> keepUnsavedChanges();
  // How much of what is unsaved keepUnsavedChanges() would keep without the disk giving any, checked
  // at each failed save; what it keeps while all fits or when told less is promised, each row as then.
  enum class Keeping { All, Part, Nothing };
  Keeping unsavedKeeping() const;
  bool canKeepUnsavedChanges() const { return unsavedKeeping() == Keeping::All; }
  // Whether the last check found rows promised before that no longer fit (the room shrank):
  // what was promised will not all be kept. Until saves work again.
  bool keepsLessThanPromised() const;
  // The file keepUnsavedChanges() writes.
  std::string keptChangesPath() const { return path_ + "-unsaved"; }
  // Whether the last save of the open store failed (its changes are held in memory).
  bool isFailingToSaveForTesting() const { return savesFailing_; }
  // For tests: every save, and the making of a table the file lacks, fails with `why` (as a full
  // disk makes them fail) until called with none.
  void setSaveFaultForTesting(std::optional<std::string> why) { saveFault_ = std::move(why); }
  // Writes like saveAndWait() and calls `completion` with the outcome at a later turn of the main
  // run loop, so the caller's own work finishes first.
  void saveAsync(SaveCompletion completion = {});

  // The lower of the store's two save levels, as a child context saves into its parent: the changes
  // are accepted but the file is not written; they stay pending and reach it with the next
  // saveAndWait() or saveAsync(). Nothing can refuse them, so it always succeeds, open or not.
  Result<void> saveContext();
  // saveContext(), with `completion` called at a later turn of the main run loop.
  void saveContextAsync(SaveCompletion completion = {});

  // The object of an entity by its objectId(); a null object when there is none (or it is deleted).
  Result<ObjectRef> findByObjectId(const EntityDescription& entity, int64_t objectId);

  // An ordered to-many relation, kept in two 64-bit integer fields of the member entity: the
  // owner's objectId() (index it: members are fetched by it) and the member's place. Members read
  // back in the order they first joined their owner, whatever order they were created in.
  struct OrderedRelation {
    std::string ownerField;
    std::string positionField;
  };
  // Makes `member` the last member of `owner`. A member already in `owner` keeps its place; one of
  // another owner leaves it and becomes the last of `owner`. Changes the member only (pending until
  // a save).
  Result<void> appendToRelation(const ObjectRef& owner, const ObjectRef& member, const OrderedRelation& relation);
  // The members of `owner`, in order of joining.
  Result<std::vector<ObjectRef>> orderedMembers(const ObjectRef& owner, const EntityDescription& memberEntity,
                                                const OrderedRelation& relation);
  // A page of them: the last `count` members of `owner` that joined before `before` (a member of
  // `owner`; null for the newest page), in order of joining. SQLite sorts and cuts the page; with the
  // owner field indexed then by the position field it reads the page straight off the index, so a
  // page costs the same however many members the owner has.
  Result<std::vector<ObjectRef>> orderedMembersBefore(const ObjectRef& owner, const EntityDescription& memberEntity,
                                                      const OrderedRelation& relation, const ObjectRef& before,
                                                      size_t count);

 private:
  Result<std::shared_ptr<detail::Table>> table(const EntityDescription& entity);
  Result<void> createOrMigrate(detail::Table& table);
  // createOrMigrate(), refused as a full disk refuses it while the tests' save fault is on.
  Result<void> makeTable(detail::Table& table);
  Result<bool> hasTableInFile(const std::string& name);
  // The file's tables, read as it opened and added to as this store makes them.
  std::optional<std::set<std::string>> tablesInFile_;
  // Reads the changes an earlier run kept (keepUnsavedChanges()) for the entities to take back.
  void readKeptChanges();
  // The entity's kept changes become its unsaved changes (first use of its table).
  void takeBackKeptChanges(const std::shared_ptr<detail::Table>& table);
  // Kept changes a save wrote into the file before the run ended, leaving their file: not taken
  // back again, and their file settled (after the open, before any entity is used).
  void dropKeptChangesSaved();
  // In a save's transaction: which kept changes taken back it writes.
  Result<void> noteKeptChangesSaved();
  // After a save that worked: the kept changes taken back are in the file now.
  void settleKeptChanges();
  // Whether what the store's file holds is on the disk (the journal synced).
  bool storeIsDurable();
  // The kept form of the entity's removals: each row's id with the digest of the row as it was.
  std::vector<std::pair<int64_t, std::string>> keptRemovals(detail::Table& table);
  // The row the file holds under `id` now, if any.
  std::optional<std::vector<Value>> rowInFile(detail::Table& table, int64_t id);
  KeptChanges& kept() { return *kept_; }
  // How much of what is unsaved now fits the room set aside for it.
  Keeping fitsRoom();
  // After a save failed: whether what is unsaved can still be kept, told when that ends.
  void noteKeepable();
  Result<std::vector<ObjectRef>> fetch(const EntityDescription& entity, const Predicate& predicate,
                                       const std::vector<SortDescriptor>& sort, size_t limit);
  ObjectRef liveObject(const std::shared_ptr<detail::Table>& table, int64_t id, sqlite3_stmt* row);
  Result<void> writeChanges();
  Result<void> writePending();
  void noteSaveOutcome(bool saved);
  Result<void> exec(const std::string& sql);
  // A prepared statement for `sql`, made once and kept for the store's life (null on failure).
  // Statements are reset after each use, so they hold no lock between operations.
  sqlite3_stmt* prepared(const std::string& sql);
  void finalizeStatements();
  // What the check of the file being opened finds wrong with it (empty when nothing), and of what
  // kind. Only a file this store may not have left whole is read through.
  std::string damageFound(FileProblem& kind);
  std::string lastError() const;
  // The kind of problem behind the connection's last error.
  FileProblem problemOfLastError() const;
  static bool lastErrorWantsSpace(sqlite3* db);

  sqlite3* db_ = nullptr;
  FileProblem fileProblem_ = FileProblem::None;
  bool savesFailing_ = false;
  bool wantsSpace_ = false;
  // Room is set aside for kept changes (the application's store): made again once it was used.
  bool roomWanted_ = false;
  std::optional<std::string> saveFault_;
  std::string path_;
  // The open file was found whole (checked, or as this store left it at a clean close) and SQLite
  // has called nothing in it damaged since: closing it then notes that it was closed cleanly.
  mutable bool whole_ = false;
  // The clean close's note the open found beside the file (StoreRecovery.cpp), empty without one.
  mutable std::string closedNote_;
  std::map<std::string, std::shared_ptr<detail::Table>> tables_;
  Damage damagedAtStart_;
  // The rules of kept changes, and the store's side of them (ObjectStoreKept.cpp).
  class KeptSeams;
  std::unique_ptr<KeptSeams> keptSeams_;
  std::unique_ptr<KeptChanges> kept_;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace store

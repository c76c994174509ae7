// The rules of kept changes without a disk: each case is what a person and the disk do across runs
// (texts typed, saves that fail or work, the room cut from outside, a quit or a signal, an end at any
// step), and what they then find: what the screen was told at each failed save and at the end, and
// what the store holds after a later start with room, which takes everything back.
#include "platform/store/KeptChanges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kept_changes_test {
namespace {

using store::KeptChanges;
using Keeping = KeptChanges::Keeping;

// The room a fresh start sets aside, in bytes of kept text.
constexpr size_t kFullRoom = 100000;
// A typed text: its name, padded to a screen's line, so that each row takes about the same room.
constexpr size_t kTextLength = 100;

// Rooms that hold the kept text of that many rows of typed texts (and not one more); see RoomFits.
size_t roomFor(size_t rows) { return 120 + 150 * rows; }

std::string typed(const std::string& name) { return name + std::string(kTextLength - name.size(), '-'); }
// The text as a person reads it back: its name, a "+" for each time it grew.
std::string shown(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '-' && c != '~') out += c;
  return out + std::string(static_cast<size_t>(std::count(text.begin(), text.end(), '~')) / kTextLength, '+');
}

// What outlives a run: the store file's rows, the notes its saves wrote of kept changes taken back,
// the kept-changes file and its room.
struct Disk {
  std::map<std::string, std::map<int64_t, Json>> rows;
  std::vector<std::pair<std::string, std::string>> notes;
  KeptChanges::Moves movedNotes;
  std::optional<std::string> kept;
  bool keptDamaged = false;
  // Bytes of kept text the room (or the kept file made from it) holds without a new block.
  size_t room = 0;
  // No new block: saves fail, and a kept text larger than the room cannot be written.
  bool full = false;
  // The store file cannot be opened (a directory in its place): the run goes on in memory.
  bool storeUnopenable = false;
  // A sync of the store file fails.
  bool syncFails = false;
  // What the store file holds as of its last sync: a power cut takes it back to that.
  std::map<std::string, std::map<int64_t, Json>> durableRows;
  std::vector<std::pair<std::string, std::string>> durableNotes;
  KeptChanges::Moves durableMoves;
};

class FakeFile : public KeptChanges::File {
 public:
  explicit FakeFile(Disk& disk) : disk_(disk) {}
  std::string path() const override { return "kept"; }
  size_t room() const override { return disk_.room; }
  store::UnsavedChanges::Found read(std::string& text) override {
    if (disk_.keptDamaged) return store::UnsavedChanges::Found::Damaged;
    if (!disk_.kept) return store::UnsavedChanges::Found::Nothing;
    text = *disk_.kept;
    return store::UnsavedChanges::Found::Kept;
  }
  store::Result<void> write(const std::string& text) override {
    if (text.size() > disk_.room && disk_.full) return store::Error{"no space"};
    disk_.kept = text;
    return {};
  }
  bool remove() override {
    disk_.kept.reset();
    return true;
  }
  std::string moveAside() override {
    disk_.kept.reset();
    disk_.keptDamaged = false;
    return "kept.damaged";
  }
  void setAsideRoom() override {
    if (!disk_.full) disk_.room = std::max(disk_.room, kFullRoom);
  }

 private:
  Disk& disk_;
};

// Two entities: conversations ("C", a title) and their messages ("M", a text and the conversation's
// id, which follows a conversation taken back under a new id).
const Json kRelations = {{"M", {{"c", "C"}, {"r", "M"}}}};

Json relationsOf(const std::string& entity) { return kRelations.value(entity, Json()); }

// The store's side for one run, as ObjectStore does it.
class FakeStore : public KeptChanges::Store {
 public:
  struct Pending {
    Json values;
    bool inserted;
    uint64_t since;
    std::optional<Json> origin;
    bool takenBack = false;
  };
  struct Table {
    std::map<int64_t, Pending> pending;
    std::set<int64_t> removed;
    std::map<int64_t, std::string> removedWas;
    int64_t nextId = 1;
  };

  explicit FakeStore(Disk& disk) : disk_(disk), open_(!disk.storeUnopenable) {}

  std::vector<Unsaved> unsaved() override {
    std::vector<Unsaved> all;
    for (const auto& [name, t] : tables) {
      if (t.pending.empty() && t.removed.empty()) continue;
      Unsaved u{name, relationsOf(name), {}, {}};
      for (int64_t id : t.removed) {
        if (!open_) {
          if (auto was = t.removedWas.find(id); was != t.removedWas.end()) u.removed.emplace_back(id, was->second);
        } else if (auto row = rowInFile(name, id)) {
          u.removed.emplace_back(id, store::UnsavedChanges::textDigest(row->dump()));
        }
      }
      for (const auto& [id, p] : t.pending) {
        Json row = {{"id", id}, {"new", p.inserted}, {"values", p.values}};
        if (p.origin) {
          for (const char* key : {"new", "was", "from"})
            if (p.origin->contains(key)) row[key] = (*p.origin)[key];
        } else if (!p.inserted) {
          if (auto was = rowInFile(name, id)) row["was"] = *was;
        }
        u.rows.push_back({id, p.since, std::move(row)});
      }
      all.push_back(std::move(u));
    }
    return all;
  }
  bool readsFile(const std::string&) override { return open_; }
  std::optional<Json> rowInFile(const std::string& entity, int64_t id) override {
    if (!open_) return std::nullopt;
    auto& rows = disk_.rows[entity];
    if (auto row = rows.find(id); row != rows.end()) return row->second;
    return std::nullopt;
  }
  Json asStored(const std::string&, const Json& values) override {
    return values.is_object() ? values : Json::object();
  }
  void followMoved(const std::string& entity, const std::map<int64_t, int64_t>& moved) override {
    for (auto& [name, t] : tables) {
      const Json relations = relationsOf(name);
      for (const auto& [field, target] : relations.items()) {
        if (name == entity || target != entity) continue;
        for (auto& [id, p] : t.pending) {
          if (!p.takenBack || !p.values.contains(field)) continue;
          Json& ref = p.values[field];
          if (auto to = moved.find(ref[1].get<int64_t>()); to != moved.end()) ref[1] = to->second;
        }
      }
    }
  }
  bool durable() override {
    if (disk_.syncFails) return false;
    disk_.durableRows = disk_.rows;
    disk_.durableNotes = disk_.notes;
    disk_.durableMoves = disk_.movedNotes;
    return true;
  }

  bool open() const { return open_; }
  std::map<std::string, Table> tables;

 private:
  Disk& disk_;
  bool open_;
};

// One run of the program over the disk: the store's steps around the rules, as ObjectStore takes them.
class ProgramRun {
 public:
  ProgramRun(Disk& disk, std::ostringstream& said)
      : disk_(disk), said_(said), store_(disk), file_(disk), kept_(store_, file_) {
    if (!kept_.read()) said_ << "damaged ";
    if (store_.open() && !disk_.notes.empty()) {
      if (!kept_.waiting()) {
        disk_.notes.clear();
        disk_.movedNotes.clear();
      } else if (kept_.dropSaved(disk_.notes, disk_.movedNotes)) {
        kept_.settle(true);
      }
    }
    file_.setAsideRoom();
    kept_.setKeepable(kept_.fitsRoom());
  }

  FakeStore::Table& use(const std::string& entity) {
    if (auto t = store_.tables.find(entity); t != store_.tables.end()) return t->second;
    auto& t = store_.tables[entity];
    if (store_.open())
      for (const auto& [id, row] : disk_.rows[entity]) t.nextId = std::max(t.nextId, id + 1);
    auto back = kept_.takeBack(entity, relationsOf(entity), t.nextId);
    t.nextId = back.nextId;
    t.removed.insert(back.removed.begin(), back.removed.end());
    for (const auto& [id, digest] : back.removedUnread) t.removedWas[id] = digest;
    for (auto& row : back.rows) {
      t.removed.erase(row.id);
      t.pending[row.id] = {row.values, row.inserted, row.since, row.origin, true};
    }
    return t;
  }

  // A new conversation (the one new messages go to) or message.
  void conversation(const std::string& title) {
    auto& t = use("C");
    conversation_ = t.nextId++;
    t.pending[conversation_] = {{{"title", Json::array({"s", typed(title)})}}, true, ++changes_, std::nullopt};
  }
  void message(const std::string& name) {
    auto& t = use("M");
    const int64_t id = t.nextId++;
    Json values = {{"t", Json::array({"s", typed(name)})}};
    if (conversation_) values["c"] = Json::array({"i", conversation_});
    t.pending[id] = {std::move(values), true, ++changes_, std::nullopt};
  }
  // A message in answer to an earlier one (which it points at).
  void reply(const std::string& name, const std::string& to) {
    const int64_t earlier = find(to);
    message(name);
    auto& t = use("M");
    t.pending.rbegin()->second.values["r"] = Json::array({"i", earlier});
  }
  // A message (saved or not) grows by a screen's line.
  void grow(const std::string& name) {
    auto& t = use("M");
    const int64_t id = find(name);
    auto found = t.pending.find(id);
    if (found == t.pending.end()) {
      found = t.pending.emplace(id, FakeStore::Pending{disk_.rows["M"][id], false, ++changes_, std::nullopt}).first;
    }
    auto& text = found->second.values["t"][1];
    text = text.get<std::string>() + std::string(kTextLength, '~');
  }
  void remove(const std::string& name) {
    auto& t = use("M");
    const int64_t id = find(name);
    const bool saved = disk_.rows["M"].count(id) > 0;
    t.pending.erase(id);
    if (saved) t.removed.insert(id);
  }

  void overwrite(const std::string& name, const std::string& with) {
    disk_.rows["M"][find(name)]["t"][1] = typed(with);
  }

  // A save: it fails on a full disk (and says what can be kept), or writes everything and settles.
  // `endAfterCommit`: the run ends once the store holds the rows, before anything after the commit.
  void save(bool endAfterCommit = false) {
    const bool changes = std::any_of(store_.tables.begin(), store_.tables.end(), [](const auto& t) {
      return !t.second.pending.empty() || !t.second.removed.empty();
    });
    if (!changes && !(kept_.taken() && store_.open())) return;
    if (!store_.open() || disk_.full) {
      const bool told = kept_.noteKeepable(failing_ || !store_.open());
      said_ << "fail:" << name(kept_.keepable()) << (told ? "!" : "") << (kept_.keepsLessThanPromised() ? "<" : "")
            << " ";
      failing_ = true;
      return;
    }
    for (auto& [entity, t] : store_.tables) {
      for (int64_t id : t.removed) disk_.rows[entity].erase(id);
      for (auto& [id, p] : t.pending) disk_.rows[entity][id] = p.values;
    }
    if (const auto& taken = kept_.toNoteSaved(); !taken.empty()) {
      disk_.notes.assign(taken.begin(), taken.end());
      disk_.movedNotes = kept_.toNoteMoved();
    }
    if (endAfterCommit) return;
    for (auto& [entity, t] : store_.tables) {
      t.pending.clear();
      t.removed.clear();
      t.removedWas.clear();
    }
    kept_.forgetPromised();
    kept_.settle(true);
    if (failing_) {
      file_.setAsideRoom();
      kept_.setKeepable(kept_.fitsRoom());
      kept_.savedAgain();
      failing_ = false;
    }
  }
  // The quit (or a signal, which ends the program as the quit does), or the move to the background.
  void keep() {
    auto kept = kept_.keep();
    if (!kept)
      said_ << "lost ";
    else
      said_ << "kept" << (*kept ? "-" + std::to_string(*kept) : "") << " ";
  }

  Keeping keepable() const { return kept_.keepable(); }
  static const char* name(Keeping k) { return k == Keeping::All ? "all" : k == Keeping::Part ? "part" : "nothing"; }

 private:
  int64_t find(const std::string& name) {
    auto named = [&](const Json& values) {
      return values.contains("t") && values["t"][1].get<std::string>().starts_with(name + "-");
    };
    for (const auto& [id, p] : store_.tables["M"].pending)
      if (named(p.values)) return id;
    for (const auto& [id, row] : disk_.rows["M"])
      if (named(row)) return id;
    ADD_FAILURE() << "no message " << name;
    return 0;
  }

  Disk& disk_;
  std::ostringstream& said_;
  FakeStore store_;
  FakeFile file_;
  KeptChanges kept_;
  bool failing_ = false;
  int64_t conversation_ = 0;
  uint64_t changes_ = uint64_t{1} << 40;
};

// What the store holds: conversations by id and title, messages by id, text and conversation.
std::string holds(Disk& disk) {
  std::string out;
  for (const auto& [id, row] : disk.rows["C"])
    out += "C" + std::to_string(id) + "=" + shown(row["title"][1].get<std::string>()) + " ";
  for (const auto& [id, row] : disk.rows["M"]) {
    out += "M" + std::to_string(id) + "=" + shown(row["t"][1].get<std::string>());
    if (row.contains("c")) out += "@" + std::to_string(row["c"][1].get<int64_t>());
    if (row.contains("r")) out += "^" + std::to_string(row["r"][1].get<int64_t>());
    out += " ";
  }
  if (disk.kept) out += "(kept file left) ";
  if (!out.empty()) out.pop_back();
  return out;
}

// A case's events, one a word ("say:R01" and the like):
//   start           a new run (the one before ended, by a kill where it did not quit)
//   full, free      the disk is full (no new block), or has room again
//   unopenable      the next runs cannot open the store file (until `openable`)
//   conv:T, say:R   a new conversation titled T (new messages go there), a new message R
//   reply:R>S       a new message R in answer to message S (it points at S)
//   grow:R, del:R   message R grows by a line, or is removed
//   save            a save (fails on a full disk)
//   commit-end      a save that commits, and the run ends before anything after the commit (a start
//                   is wanted before the next event of a run)
//   room:N          the room is cut from outside to hold N rows
//   quit            the quit, or a signal (which ends the program as the quit does): changes kept
//   nosync          syncs of the store file fail from now on
//   other:R         a run that does not see the kept changes writes message R to the store file
//   otherconv:T     such a run writes a conversation titled T
//   over:R=W        such a run rewrites the row of message R to hold W
//   use:E           the run uses entity E ("C" or "M"), taking back its kept changes
//   noroom          the room set aside is gone
//   damage          the kept file is damaged (a write cut short)
//   forgetnotes     the store holds no note of what its saves took from kept changes (as an
//                   earlier version wrote it)
//   ask             what the screen would say can be kept now ("can:all"), and whether a kept file
//                   is there ("+file")
//   powercut        the program and the machine end: the store holds what it held at its last sync
struct Case {
  const char* name;
  std::vector<std::string> events;
  // What was said: at each failed save, how much can be kept ("!" when told that less is kept
  // than promised, "<" while less than promised is kept); at the quit, "kept" (with how many rows
  // not as they are now), or "lost".
  std::string said;
  // What the store holds after a start with room that uses every entity and saves.
  std::string holds;
};

std::string play(const Case& c, Disk& disk) {
  std::ostringstream said;
  auto run = std::make_unique<ProgramRun>(disk, said);
  for (const auto& event : c.events) {
    const auto colon = event.find(':');
    const std::string verb = event.substr(0, colon);
    const std::string arg = colon == std::string::npos ? "" : event.substr(colon + 1);
    if (verb == "start") {
      run.reset();
      run = std::make_unique<ProgramRun>(disk, said);
    } else if (!run && verb != "free" && verb != "unopenable" && verb != "openable" && verb != "otherconv" &&
               verb != "other" && verb != "damage" && verb != "forgetnotes") {
      ADD_FAILURE() << "no run for " << event << " (a start is wanted after an end)";
    } else if (verb == "full") {
      disk.full = true;
    } else if (verb == "free") {
      disk.full = false;
    } else if (verb == "unopenable") {
      disk.storeUnopenable = true;
    } else if (verb == "openable") {
      disk.storeUnopenable = false;
    } else if (verb == "conv") {
      run->conversation(arg);
    } else if (verb == "say") {
      run->message(arg);
    } else if (verb == "reply") {
      const auto to = arg.find('>');
      run->reply(arg.substr(0, to), arg.substr(to + 1));
    } else if (verb == "grow") {
      run->grow(arg);
    } else if (verb == "del") {
      run->remove(arg);
    } else if (verb == "save") {
      run->save();
    } else if (verb == "commit-end") {
      run->save(true);
      run.reset();
    } else if (verb == "room") {
      disk.room = roomFor(std::stoul(arg));
    } else if (verb == "quit") {
      run->keep();
    } else if (verb == "nosync") {
      disk.syncFails = true;
    } else if (verb == "sync") {
      disk.syncFails = false;
    } else if (verb == "forgetnotes") {
      disk.notes.clear();
      disk.movedNotes.clear();
    } else if (verb == "ask") {
      said << "can:" << ProgramRun::name(run->keepable()) << (disk.kept ? "+file" : "") << " ";
    } else if (verb == "noroom") {
      disk.room = 0;
    } else if (verb == "damage") {
      disk.keptDamaged = true;
    } else if (verb == "powercut") {
      run.reset();
      disk.rows = disk.durableRows;
      disk.notes = disk.durableNotes;
      disk.movedNotes = disk.durableMoves;
      run = std::make_unique<ProgramRun>(disk, said);
    } else if (verb == "use") {
      run->use(arg);
    } else if (verb == "over") {
      // The row holding the message is rewritten by a run that did not see the kept changes.
      const auto is = arg.find('=');
      run->overwrite(arg.substr(0, is), arg.substr(is + 1));
    } else if (verb == "otherconv") {
      auto& rows = disk.rows["C"];
      const int64_t id = rows.empty() ? 1 : rows.rbegin()->first + 1;
      rows[id] = {{"title", Json::array({"s", typed(arg)})}};
    } else if (verb == "other") {
      auto& rows = disk.rows["M"];
      const int64_t id = rows.empty() ? 1 : rows.rbegin()->first + 1;
      rows[id] = {{"t", Json::array({"s", typed(arg)})}};
    } else {
      ADD_FAILURE() << "unknown event " << event;
    }
  }
  run.reset();
  // A start with room: every entity used, then a save.
  disk.full = disk.storeUnopenable = disk.syncFails = false;
  ProgramRun last(disk, said);
  last.use("C");
  last.use("M");
  last.save();
  std::string out = said.str();
  if (!out.empty()) out.pop_back();
  return out;
}

void check(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Disk disk;
    const std::string said = play(c, disk);
    EXPECT_EQ(said, c.said) << c.name;
    EXPECT_EQ(holds(disk), c.holds) << c.name;
  }
}

// The fixture's rooms hold as many rows as they say: the cases below count in rows.
TEST(KeptChanges, RoomFits) {
  for (size_t rows : {1u, 2u, 3u, 5u}) {
    Disk disk;
    std::ostringstream said;
    ProgramRun run(disk, said);
    disk.full = true;
    disk.room = roomFor(rows);
    for (size_t i = 0; i < rows; ++i) run.message("R" + std::to_string(i));
    run.save();
    run.message("X");
    run.save();
    EXPECT_EQ(said.str(), "fail:all fail:part! ") << rows;
  }
}

TEST(KeptChanges, WhatIsPromisedIsKept) {
  check({
      {"all fits: kept at the quit, taken back at the next start",
       {"full", "conv:Q1", "say:R01", "save", "say:R02", "save", "quit", "start", "free", "save"},
       "fail:all fail:all kept",
       "C1=Q1 M1=R01@1 M2=R02@1"},
      {"a signal after the promise keeps the same as the quit",
       {"full", "say:R01", "save", "quit"},
       "fail:all kept",
       "M1=R01"},
      {"a kill without a quit keeps nothing that was not kept before",
       {"full", "say:R01", "save", "start"},
       "fail:all",
       ""},
      {"a row grown after the promise is kept as promised once it no longer fits, and that is said",
       {"full", "room:2", "say:R01", "say:R02", "save", "grow:R02", "save", "quit"},
       "fail:all fail:part! kept-1",
       "M1=R01 M2=R02"},
      {"a row grown while all still fits is kept as it is now",
       {"full", "room:3", "say:R01", "save", "grow:R01", "save", "quit"},
       "fail:all fail:all kept",
       "M1=R01+"},
      {"the earliest typed is kept first, whatever its kind",
       {"full", "room:2", "say:R01", "say:R02", "conv:Q1", "save", "quit"},
       "fail:part kept-1",
       "M1=R01 M2=R02"},
      {"rows typed after the promise go before any promised row",
       {"full", "room:2", "say:R01", "say:R02", "save", "say:R03", "say:R04", "save", "quit"},
       "fail:all fail:part! kept-2",
       "M1=R01 M2=R02"},
      {"the room cut after the promise: told once, and what fits is kept, the earliest first",
       {"full", "room:3", "say:R01", "say:R02", "save", "room:1", "say:R03", "save", "say:R04", "save", "quit"},
       "fail:all fail:part!< fail:part< kept-3",
       "M1=R01"},
      {"the room cut to nothing after the promise: told that nothing is kept",
       {"full", "room:3", "say:R01", "save", "noroom", "save", "quit"},
       "fail:all fail:nothing!< lost",
       ""},
      {"no room at all: nothing is promised, from the first failure on",
       {"full", "noroom", "say:R01", "save", "save", "quit"},
       "fail:nothing fail:nothing lost",
       ""},
      {"saves work again: the room is set aside anew, and what is typed next is promised",
       {"full", "room:1", "say:R01", "save", "free", "save", "full", "say:R02", "say:R03", "save", "quit"},
       "fail:all fail:all kept",
       "M1=R01 M2=R02 M3=R03"},
      {"no room: nothing is promised even before anything is typed",
       {"full", "noroom", "start", "ask", "say:R01", "save", "quit"},
       "can:nothing fail:nothing lost",
       ""},
      {"removals of saved rows are kept and made at the next start",
       {"say:R01", "say:R02", "save", "full", "del:R01", "save", "quit"},
       "fail:all kept",
       "M2=R02"},
      {"a kept removal is not made where the row under its id was written anew since",
       {"say:R01", "save", "full", "del:R01", "save", "quit", "over:R01=W1", "start"},
       "fail:all kept",
       "M1=W1"},
      {"a damaged kept file is moved aside and said",
       {"full", "say:R01", "save", "quit", "damage", "start"},
       "fail:all kept damaged",
       ""},
  });
}

TEST(KeptChanges, TakingBackIsOnce) {
  check({
      {"kept rows whose ids the store gave since are added under new ids, with what points at them",
       {"full", "conv:Q1", "say:R01", "save", "quit", "otherconv:T2", "start"},
       "fail:all kept",
       "C1=T2 C2=Q1 M1=R01@2"},
      {"rows taken back before the row they point at moved follow it",
       {"full", "conv:Q1", "say:R01", "save", "quit", "otherconv:T2", "start", "use:M", "use:C"},
       "fail:all kept",
       "C1=T2 C2=Q1 M1=R01@2"},
      {"a kept change to a saved row changes that row, as it still is",
       {"say:R01", "save", "full", "grow:R01", "save", "quit", "start"},
       "fail:all kept",
       "M1=R01+"},
      {"a kept change to a saved row that another run rewrote is added beside it",
       {"say:R01", "save", "full", "grow:R01", "save", "quit", "over:R01=W1", "start"},
       "fail:all kept",
       "M1=W1 M2=R01+"},
      {"rows written since by a run that did not see the kept ones stay, and the kept ones move",
       {"full", "conv:Q1", "say:R01", "save", "quit", "other:W1", "other:W2", "start"},
       "fail:all kept",
       "C1=Q1 M1=W1 M2=W2 M3=R01@1"},
      {"kept changes taken back by a start that cannot open the store are kept again as they came",
       {"full", "say:R01", "save", "quit", "unopenable", "start", "say:R02", "save", "quit"},
       "fail:all kept fail:all kept",
       "M1=R01 M2=R02"},
      {"a save then an end before the kept file goes: not taken a second time",
       {"full", "say:R01", "save", "quit", "free", "start", "use:M", "commit-end"},
       "fail:all kept",
       "M1=R01"},
      {"kept in the background, then saved, and ended before the file went: not taken a second time",
       {"full", "say:R01", "save", "quit", "free", "commit-end"},
       "fail:all kept",
       "M1=R01"},
      {"a kept answer follows the kept message it answers to its new id",
       {"full", "say:R01", "reply:R02>R01", "save", "quit", "other:W1", "other:W2", "start"},
       "fail:all kept",
       "M1=W1 M2=W2 M3=R01 M4=R02^3"},
      {"kept in the background, then saved: the kept file goes with that save",
       {"full", "say:R01", "save", "quit", "free", "save", "ask"},
       "fail:all kept can:all",
       "M1=R01"},
      {"rows the store holds already, with no note of the save that wrote them: not taken again",
       {"full", "say:R01", "save", "quit", "free", "start", "use:M", "commit-end", "forgetnotes", "start"},
       "fail:all kept",
       "M1=R01"},
      {"a conversation taken back under a new id and saved while its messages wait: they follow it",
       {"full", "conv:Q1", "say:R01", "save", "quit", "otherconv:T2", "free", "start", "use:C", "save", "start"},
       "fail:all kept",
       "C1=T2 C2=Q1 M1=R01@2"},
      {"kept in the background, saved, then more saved: each row once",
       {"full", "say:R01", "save", "quit", "free", "save", "say:R02", "commit-end"},
       "fail:all kept",
       "M1=R01 M2=R02"},
      {"the store not synced: the kept file stays, and a power cut loses nothing",
       {"full", "say:R01", "save", "quit", "free", "start", "use:M", "nosync", "save", "powercut"},
       "fail:all kept",
       "M1=R01"},
      {"an end after the save, then a start that cannot open the store and keeps again: each row once",
       {"full", "conv:Q1", "say:R01", "save", "quit", "free", "start", "use:C", "use:M", "commit-end", "unopenable",
        "start", "quit", "openable"},
       "fail:all kept kept",
       "C1=Q1 M1=R01@1"},
      {"an end after the save, then a start that cannot open the store takes the rows and changes one",
       {"full", "conv:Q1", "say:R01", "save", "quit", "free", "start", "use:C", "use:M", "commit-end", "unopenable",
        "start", "use:C", "use:M", "grow:R01", "quit", "openable"},
       "fail:all kept kept",
       "C1=Q1 M1=R01+@1"},
  });
}

// The program ended by a kill after each step of a run that keeps, then after each step of the runs
// that take back (rows the store gave their ids to in between), with a start that cannot open the
// store between two that can: every row once, pointing at its own conversation; none where the kill
// came before the keep. (The program takes every entity back as the store opens, before any save: a
// message saved while its conversation still waits is not among these.)
TEST(KeptChanges, AKillAtEachStepLosesOrDoublesNothingKept) {
  const std::vector<std::string> keeping = {"full", "conv:Q1", "say:R01", "save", "say:R02", "save", "quit"};
  const std::vector<std::string> between = {"otherconv:T2", "free"};
  const std::vector<std::vector<std::string>> takingBack = {
      {"start", "use:C", "commit-end"},
      {"start", "use:M", "use:C", "commit-end"},
      {"start", "use:C", "use:M", "save"},
      {"unopenable", "start", "use:M", "quit", "openable"},
      {"unopenable", "start", "use:C", "use:M", "quit", "openable"},
      {"unopenable", "start", "quit", "openable"},
  };
  const std::string all = "C1=T2 C2=Q1 M1=R01@2 M2=R02@2";
  auto expect = [&](const std::vector<std::string>& events, const std::string& holding, const std::string& what) {
    Disk disk;
    const std::string said = play({"", events, "", ""}, disk);
    EXPECT_EQ(holds(disk), holding) << what << "; said: " << said;
  };
  for (size_t at = 0; at < keeping.size(); ++at) {
    std::vector<std::string> events(keeping.begin(), keeping.begin() + static_cast<long>(at));
    events.insert(events.end(), between.begin(), between.end());
    expect(events, "C1=T2", "killed before the keep, after " + (at ? keeping[at - 1] : std::string("nothing")));
  }
  // Two runs of taking back, each ended at each of its steps, the first by a kill there.
  for (const auto& first : takingBack)
    for (size_t at = 1; at <= first.size(); ++at)
      for (const auto& second : takingBack) {
        std::vector<std::string> events = keeping;
        events.insert(events.end(), between.begin(), between.end());
        events.insert(events.end(), first.begin(), first.begin() + static_cast<long>(at));
        if (events.back() == "unopenable") events.push_back("openable");
        events.insert(events.end(), second.begin(), second.end());
        std::string what;
        for (const auto& e : events) what += e + " ";
        expect(events, all, what);
      }
}

}  // namespace
}  // namespace kept_changes_test

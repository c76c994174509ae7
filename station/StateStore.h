#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

struct sqlite3;

namespace station {

// What a station keeps across restarts: its routes' state objects, each as one JSON text under a
// name ("accounts", "comments", …), and the pictures the users uploaded, in one SQLite file
// (<folder>/station.sqlite); the submissions' FTP root is <folder>/uploads. A route loads its
// object once at first use and writes it through after every change, so a restart (or a killed
// station) loses nothing that was answered. One station at a time uses a folder: a lock file
// (<folder>/station.lock) refuses a second one.
//
// A closed store keeps nothing: loads find nothing and saves are dropped (the in-process stations
// of tests, which start clean every time).
class StateStore {
 public:
  StateStore() = default;
  ~StateStore();
  StateStore(const StateStore&) = delete;
  StateStore& operator=(const StateStore&) = delete;

  // Makes the folder when missing (readable by its owner only) and opens its file, first removing
  // what it kept when `clean`; false with error() when the folder cannot be made or cleaned,
  // another station uses it or SQLite cannot open it.
  bool open(const std::string& folder, bool clean = false);
  bool isOpen() const { return db_ != nullptr; }
  const std::string& error() const { return error_; }
  const std::string& folder() const { return folder_; }
  // <folder>/uploads; empty when closed.
  std::string uploadsFolder() const;

  // The text kept under a name, with the station address it was kept with; none when nothing was.
  struct Kept {
    std::string text;
    std::string base;
  };
  std::optional<Kept> load(const std::string& name);
  // Keeps the text under the name (replacing the earlier one); a text equal to the last one kept
  // is not written again. A failed write is reported once on standard error and tried again at
  // the next change.
  void save(const std::string& name, const std::string& text, const std::string& base);

  // Uploaded pictures by file name.
  std::map<std::string, std::string> pictures();
  void savePicture(const std::string& name, const std::string& bytes);

 private:
  bool exec(const char* sql);
  void reportFailure(const std::string& what);

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  int lockFd_ = -1;
  std::string folder_;
  std::string error_;
  std::map<std::string, std::string> lastSaved_;
  bool failureReported_ = false;
};

}  // namespace station

#pragma once

#include "platform/foundation/Json.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace foundation {

// Small persistent settings under fixed keys, kept in one JSON file. Registered defaults are
// answered but never stored. Readable and writable from any thread. synchronize() writes the file
// atomically; the standard instance also writes at exit.
class UserDefaults {
 public:
  // The installation's defaults, in <home>/Library/Preferences/defaults.json.
  static UserDefaults& standard();
  // Re-reads the standard instance from the current home folder (after the home changed, or to
  // play a restart in tests).
  static void reloadStandard();

  explicit UserDefaults(std::string path);
  ~UserDefaults();

  // A stored number or numeric text both read as numbers; a missing entry reads as 0 / NO / none.
  bool boolForKey(const std::string& key) const;
  int64_t integerForKey(const std::string& key) const;
  std::optional<std::string> stringForKey(const std::string& key) const;
  std::optional<Json> arrayForKey(const std::string& key) const;
  std::optional<std::string> dataForKeyForTesting(const std::string& key) const;
  // Any stored value; null when missing.
  Json objectForKey(const std::string& key) const;
  bool hasKey(const std::string& key) const;  // stored or registered

  void setBool(const std::string& key, bool value);
  void setInteger(const std::string& key, int64_t value);
  void setString(const std::string& key, const std::string& value);
  void setData(const std::string& key, const std::string& bytes);
  // Stores any JSON value; null removes the key.
  void setObject(const std::string& key, const Json& value);
  void removeObjectForKey(const std::string& key);

  void registerDefaults(const Json& dictionary);
  // Writes the stored values to the file; false (logged) when it cannot be written.
  bool synchronize();
  const std::string& path() const { return path_; }
  // True when the file was there but could not be read as settings (kept beside it as
  // "<path>.corrupt") and these defaults started empty: every key reads as missing although this
  // is no first start, and a reader of a key that marks a first start must not take it as one.
  bool startedFromDamagedFile() const { return startedFromDamagedFile_; }
  // Whether the stored value of a yes-or-no key is one (a boolean or a whole number) or missing. A
  // value of another type means a damaged file: a copy is kept beside it (as for a file that is no
  // JSON), it is said in the log, and startedFromDamagedFile() answers true; every other key stays
  // as it was read.
  bool checkFlag(const std::string& key);

 private:
  void keepDamagedCopy(const std::string& text, const std::string& what);
  Json lookup(const std::string& key) const;

  mutable std::mutex mutex_;
  std::string path_;
  Json values_ = Json::object();
  Json registered_ = Json::object();
  bool dirty_ = false;
  bool startedFromDamagedFile_ = false;
};

}  // namespace foundation

#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"

#include <cstdlib>

namespace foundation {

namespace {
// Bytes are stored as a one-key dictionary so that they survive the JSON file.
constexpr const char* kBytesKey = "$bytes";

// The installation's defaults, made on first use and made again when the home changes; written at
// exit.
struct StandardDefaults {
  std::mutex mutex;
  std::unique_ptr<UserDefaults> defaults;  // under mutex
  bool savesAtExit = false;                // under mutex
};

StandardDefaults& standardDefaults() {
  static StandardDefaults* s = new StandardDefaults();  // lives for the process: written at exit
  return *s;
}
}  // namespace

UserDefaults& UserDefaults::standard() {
  StandardDefaults& s = standardDefaults();
  std::lock_guard lock(s.mutex);
  if (!s.defaults) {
    s.defaults = std::make_unique<UserDefaults>(paths::preferences() + "/defaults.json");
    if (!s.savesAtExit) {
      s.savesAtExit = true;
      std::atexit([] {
        if (auto& defaults = standardDefaults().defaults) defaults->synchronize();
      });
    }
  }
  return *s.defaults;
}

void UserDefaults::reloadStandard() {
  StandardDefaults& s = standardDefaults();
  std::lock_guard lock(s.mutex);
  if (s.defaults) s.defaults->synchronize();
  s.defaults = std::make_unique<UserDefaults>(paths::preferences() + "/defaults.json");
}

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)) {
  std::string text;
  // A missing or unreadable file is written at the first synchronize(), changed or not.
  dirty_ = true;
  if (!paths::readFile(path_, text)) return;
  auto parsed = parseJson(text);
  if (parsed && parsed->is_object()) {
    values_ = std::move(*parsed);
    dirty_ = false;
  } else {
    // Keep the unreadable file for a person to look at rather than overwrite it silently.
    keepDamagedCopy(text, "is not readable JSON, starting empty");
  }
}

void UserDefaults::keepDamagedCopy(const std::string& text, const std::string& what) {
  // One damage of one file is one copy, however many of its values are found wrong.
  if (startedFromDamagedFile_) {
    log::error("user defaults file " + what + "; the copy kept at start holds it");
    return;
  }
  startedFromDamagedFile_ = true;
  const std::string aside = paths::asideName(path_);
  if (paths::writeFileAtomically(aside, text, 0600))
    log::error("user defaults file " + what + "; it is kept as " + aside);
  else
    log::error("user defaults file " + what + "; a copy could not be kept: " + path_);
}

bool UserDefaults::checkFlag(const std::string& key) {
  Json value;
  {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return true;
    value = *it;
  }
  if (value.is_boolean() || value.is_number_integer() || value.is_number_unsigned()) return true;
  // What setBool wrote is a boolean: anything else was not written by this program.
  std::string text;
  if (!paths::readFile(path_, text)) text = toPrettyJson(values_);
  keepDamagedCopy(text, "holds a \"" + key + "\" that is no yes or no");
  return false;
}

UserDefaults::~UserDefaults() = default;

Json UserDefaults::lookup(const std::string& key) const {
  std::lock_guard lock(mutex_);
  if (auto it = values_.find(key); it != values_.end()) return *it;
  if (auto it = registered_.find(key); it != registered_.end()) return *it;
  return Json();
}

bool UserDefaults::boolForKey(const std::string& key) const {
  Json v = lookup(key);
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0;
  if (v.is_string()) return boolValue(v.get<std::string>());
  return false;
}

int64_t UserDefaults::integerForKey(const std::string& key) const {
  Json v = lookup(key);
  if (v.is_number_float()) return static_cast<int64_t>(v.get<double>());
  if (v.is_number()) return v.get<int64_t>();
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_string()) return integerValue(v.get<std::string>());
  return 0;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
  Json v = lookup(key);
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number() || v.is_boolean()) return jsonText(v);
  return std::nullopt;
}

std::optional<Json> UserDefaults::arrayForKey(const std::string& key) const {
  Json v = lookup(key);
  if (v.is_array()) return v;
  return std::nullopt;
}

std::optional<std::string> UserDefaults::dataForKeyForTesting(const std::string& key) const {
  Json v = lookup(key);
  if (v.is_object() && v.contains(kBytesKey) && v[kBytesKey].is_string())
    return base64Decode(v[kBytesKey].get<std::string>());
  if (v.is_string()) return v.get<std::string>();
  return std::nullopt;
}

Json UserDefaults::objectForKey(const std::string& key) const { return lookup(key); }

bool UserDefaults::hasKey(const std::string& key) const { return !lookup(key).is_null(); }

void UserDefaults::setBool(const std::string& key, bool value) { setObject(key, value); }
void UserDefaults::setInteger(const std::string& key, int64_t value) { setObject(key, value); }
void UserDefaults::setString(const std::string& key, const std::string& value) { setObject(key, value); }
void UserDefaults::setData(const std::string& key, const std::string& bytes) {
  setObject(key, Json{{kBytesKey, base64Encode(bytes)}});
}

void UserDefaults::setObject(const std::string& key, const Json& value) {
  std::lock_guard lock(mutex_);
  const auto it = values_.find(key);
  if (value.is_null()) {
    if (it == values_.end()) return;
    values_.erase(it);
  } else {
    if (it != values_.end() && *it == value) return;
    values_[key] = value;
  }
  dirty_ = true;
}

void UserDefaults::removeObjectForKey(const std::string& key) { setObject(key, nullptr); }

void UserDefaults::registerDefaults(const Json& dictionary) {
  if (!dictionary.is_object()) return;
  std::lock_guard lock(mutex_);
  for (auto it = dictionary.begin(); it != dictionary.end(); ++it) registered_[it.key()] = it.value();
}

// Only a change is written (a value stored or removed since the file was read or last written, or a
// file missing or unreadable): the launch alone synchronizes half a dozen times, and each write is a
// new file, a flush to the disk and a rename.
bool UserDefaults::synchronize() {
  std::string text;
  {
    std::lock_guard lock(mutex_);
    if (!dirty_) return true;
    text = toPrettyJson(values_);
    dirty_ = false;
  }
  if (!paths::writeFileAtomically(path_, text, 0600)) {
    log::error("user defaults could not be written: " + path_);
    std::lock_guard lock(mutex_);
    dirty_ = true;  // tried again at the next synchronize()
    return false;
  }
  return true;
}

}  // namespace foundation

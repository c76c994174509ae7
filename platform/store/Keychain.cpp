#include "platform/store/Keychain.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>

namespace store {

namespace {
// The installation's keychain, made on first use and made again when the home changes.
struct SharedKeychain {
  std::mutex mutex;
  std::unique_ptr<Keychain> keychain;  // under mutex
};

SharedKeychain& sharedKeychain() {
  static SharedKeychain* s = new SharedKeychain();  // lives for the process, as its callers may
  return *s;
}

// Only the owner reads the keychain's folder: the file names say which services keep secrets.
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The JSON text whose opening quote is at `at`, read whole; none when it is cut.
std::optional<std::string> readString(std::string_view text, size_t at) {
  if (at >= text.size() || text[at] != '"') return std::nullopt;
  std::string out;
  for (size_t i = at + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') return out;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= text.size()) return std::nullopt;
    switch (text[i]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'u': return std::nullopt;  // no identifier or token holds one; the value is not read
      default: out += text[i];
    }
  }
  return std::nullopt;
}

// Past the blanks from `at`.
size_t skipBlanks(std::string_view text, size_t at) {
  while (at < text.size() && isBlank(text[at])) ++at;
  return at;
}

using Items = std::map<std::string, std::map<std::string, std::string>>;

// The items as the keychain writes them, a table of services, each a table of texts: what is of
// another type is left out.
Items soundItems(const Json& items) {
  Items out;
  for (auto s = items.begin(); s != items.end(); ++s) {
    if (!s.value().is_object()) continue;
    auto& accounts = out[s.key()];
    for (auto a = s.value().begin(); a != s.value().end(); ++a)
      if (a.value().is_string()) accounts[a.key()] = a.value().get<std::string>();
  }
  return out;
}
}  // namespace

Keychain& Keychain::shared() {
  SharedKeychain& s = sharedKeychain();
  std::lock_guard lock(s.mutex);
  if (!s.keychain)
    s.keychain = std::make_unique<Keychain>(foundation::paths::home() + "/Library/Keychains/keychain.json");
  return *s.keychain;
}

void Keychain::reloadSharedForTesting() {
  SharedKeychain& s = sharedKeychain();
  std::lock_guard lock(s.mutex);
  s.keychain = std::make_unique<Keychain>(foundation::paths::home() + "/Library/Keychains/keychain.json");
}

Keychain::Keychain(std::string path) : path_(std::move(path)) {
  // A write the process did not live to finish may have left its temporary file, a second copy of
  // the session that a sign-out would not remove.
  if (const size_t left = foundation::paths::removeLeftTemporaries(path_))
    foundation::log::info("keychain: removed " + std::to_string(left) + " temporary file(s) an ended write left");
  std::string text;
  if (!foundation::paths::readFile(path_, text)) return;
  auto items = foundation::parseJson(text);
  if (items && items->is_object()) {
    Items sound = soundItems(*items);
    if (Json(sound) == *items) {
      items_ = std::move(sound);
      return;
    }
  }
  damaged_ = true;
  damagedText_ = text;
  // Kept for a person to recover from, as the settings file and the store keep theirs; no earlier
  // copy is overwritten.
  const std::string aside = foundation::paths::asideName(path_);
  std::error_code ec;
  std::filesystem::rename(path_, aside, ec);
  if (ec) {
    (void)foundation::paths::writeFileAtomically(aside, text, kFileMode);
    (void)foundation::paths::removePath(path_);
  }
  ::chmod(aside.c_str(), kFileMode);
  // Items of the wrong type (a value that is no text, a service that is no table) are what is
  // damaged in a file that is JSON still: the sound items stay.
  if (items && items->is_object()) {
    (void)keep(soundItems(*items));
    foundation::log::error("keychain file holds items of the wrong type, keeping the others; it is kept as " + aside);
    return;
  }
  foundation::log::error("keychain file is damaged, starting empty; it is kept as " + aside);
}

std::optional<std::string> Keychain::salvagedPassword(const std::string& service, const std::string& account) const {
  std::lock_guard lock(mutex_);
  if (!damaged_) return std::nullopt;
  const std::string_view text(damagedText_);
  // "service": { … "account": "value" … }, as the keychain writes it.
  for (size_t s = text.find("\"" + service + "\""); s != std::string_view::npos;
       s = text.find("\"" + service + "\"", s + 1)) {
    size_t at = skipBlanks(text, s + service.size() + 2);
    if (at >= text.size() || text[at] != ':') continue;
    at = skipBlanks(text, at + 1);
    if (at >= text.size() || text[at] != '{') continue;
    const size_t end = text.find('}', at);
    const std::string_view block = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    const size_t a = block.find("\"" + account + "\"");
    if (a == std::string_view::npos) continue;
    size_t v = skipBlanks(block, a + account.size() + 2);
    if (v >= block.size() || block[v] != ':') continue;
    v = skipBlanks(block, v + 1);
    if (auto value = readString(block, v)) return value;
  }
  return std::nullopt;
}

std::optional<std::string> Keychain::password(const std::string& service, const std::string& account) const {
  std::lock_guard lock(mutex_);
  auto s = items_.find(service);
  if (s == items_.end()) return std::nullopt;
  auto a = s->second.find(account);
  if (a == s->second.end()) return std::nullopt;
  return a->second;
}

bool Keychain::setPassword(const std::string& service, const std::string& account, const std::string& value) {
  std::lock_guard lock(mutex_);
  Items items = items_;
  items[service][account] = value;
  return keep(std::move(items));
}

bool Keychain::remove(const std::string& service, const std::string& account) {
  std::lock_guard lock(mutex_);
  auto s = items_.find(service);
  if (s == items_.end() || !s->second.contains(account)) return true;
  Items items = items_;
  items[service].erase(account);
  return keep(std::move(items));
}

bool Keychain::keepItemAside(const std::string& service, const std::string& account) {
  std::lock_guard lock(mutex_);
  auto s = items_.find(service);
  if (s == items_.end() || !s->second.contains(account)) return true;
  const std::string aside = foundation::paths::asideName(path_);
  if (!foundation::paths::writeFileAtomically(aside, s->second.at(account), kFileMode)) {
    foundation::log::error("keychain item could not be kept aside: " + aside);
    return false;
  }
  Items items = items_;
  items[service].erase(account);
  return keep(std::move(items));
}

bool Keychain::keep(Items items) {
  if (!write(items)) return false;
  items_ = std::move(items);
  return true;
}

bool Keychain::write(const Items& items) {
  const std::string folder = std::filesystem::path(path_).parent_path().string();
  if (!folder.empty() && foundation::paths::createDirectories(folder)) ::chmod(folder.c_str(), kFolderMode);
  if (!foundation::paths::writeFileAtomically(path_, foundation::toPrettyJson(Json(items)), kFileMode)) {
    foundation::log::error("keychain could not be written: " + path_);
    return false;
  }
  return true;
}

}  // namespace store

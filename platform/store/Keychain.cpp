#include "platform/store/Keychain.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"

#include <memory>

namespace store {

namespace {
std::mutex g_sharedMutex;
std::unique_ptr<Keychain> g_shared;

Json readItems(const std::string& path) {
  std::string text;
  if (!foundation::paths::readFile(path, text)) return Json::object();
  auto items = foundation::parseJson(text);
  if (!items || !items->is_object()) {
    foundation::log::error("keychain file is not readable, treating it as empty: " + path);
    return Json::object();
  }
  return *items;
}
}  // namespace

Keychain& Keychain::shared() {
  std::lock_guard lock(g_sharedMutex);
  if (!g_shared) g_shared = std::make_unique<Keychain>(foundation::paths::home() + "/Library/Keychains/keychain.json");
  return *g_shared;
}

void Keychain::reloadShared() {
  std::lock_guard lock(g_sharedMutex);
  g_shared = std::make_unique<Keychain>(foundation::paths::home() + "/Library/Keychains/keychain.json");
}

Keychain::Keychain(std::string path) : path_(std::move(path)) {}

std::optional<std::string> Keychain::password(const std::string& service, const std::string& account) const {
  std::lock_guard lock(mutex_);
  Json items = readItems(path_);
  auto s = items.find(service);
  if (s == items.end() || !s->is_object()) return std::nullopt;
  auto a = s->find(account);
  if (a == s->end() || !a->is_string()) return std::nullopt;
  return a->get<std::string>();
}

bool Keychain::setPassword(const std::string& service, const std::string& account, const std::string& value) {
  std::lock_guard lock(mutex_);
  Json items = readItems(path_);
  if (!items[service].is_object()) items[service] = Json::object();
  items[service][account] = value;
  return write(foundation::toPrettyJson(items));
}

bool Keychain::remove(const std::string& service, const std::string& account) {
  std::lock_guard lock(mutex_);
  Json items = readItems(path_);
  auto s = items.find(service);
  if (s == items.end() || !s->is_object() || !s->contains(account)) return true;
  s->erase(account);
  return write(foundation::toPrettyJson(items));
}

bool Keychain::write(const std::string& text) {
  if (!foundation::paths::writeFileAtomically(path_, text, 0600)) {
    foundation::log::error("keychain could not be written: " + path_);
    return false;
  }
  return true;
}

}  // namespace store

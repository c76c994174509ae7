#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace store {

// Generic-password items by (service, account), kept apart from the user defaults in a file of mode
// 0600 that is written atomically. Like the phone's keychain, the items outlive a reinstall (the
// user defaults being gone), so a first start can still find a leftover record.
class Keychain {
 public:
  // The installation's keychain: <home>/Library/Keychains/keychain.json.
  static Keychain& shared();
  explicit Keychain(std::string path);

  std::optional<std::string> password(const std::string& service, const std::string& account) const;
  // Adds or replaces an item; false (logged, without the value) when the file cannot be written.
  bool setPassword(const std::string& service, const std::string& account, const std::string& value);
  bool remove(const std::string& service, const std::string& account);

  const std::string& path() const { return path_; }
  // Re-reads the shared keychain from the current home folder (a restart, in tests).
  static void reloadShared();

 private:
  bool write(const std::string& text);
  mutable std::mutex mutex_;
  std::string path_;
};

}  // namespace store

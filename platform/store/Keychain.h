#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace store {

// Generic-password items by (service, account), kept apart from the user defaults in a file of mode
// 0600, in a folder of mode 0700, that is written atomically. Like the phone's keychain, the items
// outlive a reinstall (the user defaults being gone), so a first start can still find a leftover
// record.
//
// A file found damaged when the keychain is opened (no JSON object: garbage, empty, cut, a list)
// is moved aside to "<path>.corrupt" and the keychain starts empty; what can still be read in it
// stays at hand (salvagedPassword), and the owner of the keychain says what was lost.
//
// The file is read once, as the keychain opens; lookups answer from the items kept in memory, and a
// change is written to the file before it is kept, so what a lookup answers is what the file holds
// and what the next start reads (a change the disk refuses is not kept either). Nothing else writes
// the file meanwhile: the program holds its home for the whole run (a lock on <home>/.tvapp.lock,
// taken before anything opens the keychain and let go only as the process ends), so a second
// program started on the same home ends before it reads it. A test that writes the file itself
// opens the keychain again after (reloadSharedForTesting).
class Keychain {
 public:
  // The installation's keychain: <home>/Library/Keychains/keychain.json.
  static Keychain& shared();
  explicit Keychain(std::string path);

  std::optional<std::string> password(const std::string& service, const std::string& account) const;
  // Adds or replaces an item; false (logged, without the value) when the file cannot be written.
  bool setPassword(const std::string& service, const std::string& account, const std::string& value);
  bool remove(const std::string& service, const std::string& account);
  // Moves an item its owner found damaged out of the keychain: its value into a file of its own
  // beside the keychain, named as a damaged keychain file is kept (no earlier copy overwritten),
  // then the item removed. False when either could not be written.
  bool keepItemAside(const std::string& service, const std::string& account);

  const std::string& path() const { return path_; }
  // Whether the file was found damaged, and moved aside, when this keychain was opened.
  bool startedFromDamagedFile() const { return damaged_; }
  // The value an item had in the damaged file, where the file still shows it whole (a cut file
  // keeps what came before the cut); none without a damaged file.
  std::optional<std::string> salvagedPassword(const std::string& service, const std::string& account) const;
  // Re-reads the shared keychain's file from the current home folder (a restart, in tests).
  static void reloadSharedForTesting();

 private:
  // Each service's accounts with their values: the file's items.
  using Items = std::map<std::string, std::map<std::string, std::string>>;
  // Writes `items` to the file and, once they are there, keeps them.
  bool keep(Items items);
  bool write(const Items& items);
  mutable std::mutex mutex_;
  std::string path_;
  Items items_;  // as the file holds them
  bool damaged_ = false;
  std::string damagedText_;
};

}  // namespace store

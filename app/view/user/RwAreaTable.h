#pragma once

#include "platform/foundation/Json.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The region tree of the region picker: a flat JSON array of {id, parent_id, area_name}, ids as
// numbers or digit texts. The file is read once and its entries are kept by parent id, so a wheel
// change costs a look-up rather than a read of the whole file.
class RwAreaTable {
 public:
  // Reads a region file; a missing or unreadable file gives an empty table (logged).
  static std::shared_ptr<const RwAreaTable> load(const std::string& path);
  // The plain way: reads and parses the whole file for one query. Same answer as children().
  static std::vector<Json> readChildren(const std::string& path, int64_t parent);

  // The entries whose parent_id has the integer value `parent`, in file order, as the file holds them.
  const std::vector<Json>& children(int64_t parent) const;
  // The entry with that id; none when the file has none.
  const Json* find(int64_t id) const;
  size_t size() const { return count_; }

  // The integer value of an id or parent id: a JSON integer, or a text of digits. Anything else
  // (a word, a fraction, a negative number, a missing key) has none, and such an entry is left out.
  static std::optional<int64_t> idValue(const Json& value);

 private:
  void index(const Json& list);

  std::unordered_map<int64_t, std::vector<Json>> byParent_;
  std::unordered_map<int64_t, Json> byId_;
  size_t count_ = 0;
};

// The region table of the address screens for one run of the application object: the one installed
// for it, else the application's "areas.json", read when the first panel needs it.
class RegionTables {
 public:
  void install(std::shared_ptr<const RwAreaTable> table) { installed_ = std::move(table); }
  std::shared_ptr<const RwAreaTable> table();

 private:
  std::shared_ptr<const RwAreaTable> installed_;
  std::shared_ptr<const RwAreaTable> bundled_;
};

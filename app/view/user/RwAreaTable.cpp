/*
 * Reads the region file and answers which regions lie under a parent. load() parses the file and
 * index() sorts its entries by parent and by id, with idValue() bringing numbers and digit texts
 * to one key type. RegionTables chooses between an installed table and the bundled one.
 */
#include "view/user/RwAreaTable.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"

namespace {

std::optional<Json> readRegionFile(const std::string& path) {
  std::string bytes;
  if (path.empty() || !foundation::paths::readFile(path, bytes)) {
    foundation::log::error("region file cannot be read: " + path);
    return std::nullopt;
  }
  auto parsed = foundation::parseJson(bytes);
  if (!parsed || !parsed->is_array()) {
    const std::string& problem = parsed.error();
    foundation::log::error("region file is not a JSON array: " + path + (problem.empty() ? "" : " (" + problem + ")"));
    return std::nullopt;
  }
  return std::move(*parsed);
}

}  // namespace

std::optional<int64_t> RwAreaTable::idValue(const Json& value) {
  // Tested first because is_number_integer() is also true for unsigned values, and one above
  // INT64_MAX must be refused before it is converted.
  if (value.is_number_unsigned()) {
    const uint64_t u = value.get<uint64_t>();
    if (u > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  if (value.is_number_integer()) {
    const int64_t v = value.get<int64_t>();
    return v < 0 ? std::nullopt : std::optional<int64_t>(v);
  }
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  // Any 18 digits fit in int64_t, so the loop cannot overflow. "042" gives 42; a sign or a space
  // is refused.
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t out = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    out = out * 10 + (c - '0');
  }
  return out;
}

// Never returns null: an unreadable file gives an empty table.
std::shared_ptr<const RwAreaTable> RwAreaTable::load(const std::string& path) {
  auto table = std::make_shared<RwAreaTable>();
  if (auto list = readRegionFile(path)) table->index(*list);
  return table;
}

void RwAreaTable::index(const Json& list) {
  for (const Json& entry : list) {
    if (!entry.is_object()) continue;
    auto id = entry.contains("id") ? idValue(entry["id"]) : std::nullopt;
    auto parent = entry.contains("parent_id") ? idValue(entry["parent_id"]) : std::nullopt;
    if (!id || !parent) {
      foundation::log::info("region entry without a usable id or parent_id left out: " + entry.dump());
      continue;
    }
    byParent_[*parent].push_back(entry);
    // emplace() keeps the first entry for a repeated id, while byParent_ and count_ take in both.
    byId_.emplace(*id, entry);
    ++count_;
  }
}

// Parses the file again on every call and builds no index; children() answers from a loaded table.
std::vector<Json> RwAreaTable::readChildren(const std::string& path, int64_t parent) {
  std::vector<Json> out;
  auto list = readRegionFile(path);
  if (!list) return out;
  for (const Json& entry : *list) {
    if (!entry.is_object() || !entry.contains("id") || !idValue(entry["id"])) continue;
    auto p = entry.contains("parent_id") ? idValue(entry["parent_id"]) : std::nullopt;
    if (p && *p == parent) out.push_back(entry);
  }
  return out;
}

const std::vector<Json>& RwAreaTable::children(int64_t parent) const {
  // A static empty list lets the method return a reference for an unknown parent too.
  static const std::vector<Json> kNone;
  auto it = byParent_.find(parent);
  return it == byParent_.end() ? kNone : it->second;
}

const Json* RwAreaTable::find(int64_t id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : &it->second;
}

std::shared_ptr<const RwAreaTable> RegionTables::table() {
  if (installed_) return installed_;
  // Loaded at first use and then kept, even when the table came out empty.
  if (!bundled_) bundled_ = RwAreaTable::load(foundation::Bundle::main().pathForResource("areas", "json").value_or(""));
  return bundled_;
}

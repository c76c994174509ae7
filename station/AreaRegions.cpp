/*
 * Turns a district id into the names and ids of its province, city and area by following parent
 * links upward through a table built from a JSON file. The table is filled on the first lookup for
 * a path and kept for the life of the process, under a mutex. Later steps read it without the
 * lock, which works because a filled table is not changed again.
 */
#include "station/AreaRegions.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace station {

namespace {

struct Region {
  std::string name;
  int64_t parent = 0;
};
using RegionTable = std::map<int64_t, Region>;

// An id as the file writes it: a JSON integer or a text of digits.
std::optional<int64_t> regionId(const Json& value) {
  if (value.is_number_integer()) return value.get<int64_t>() < 0 ? std::nullopt : std::optional(value.get<int64_t>());
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  // Eighteen digits stay below the int64_t limit of about 9.2e18, so the sum below cannot
  // overflow.
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t out = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    out = out * 10 + (c - '0');
  }
  return out;
}

const RegionTable& tableOf(const std::string& path) {
  static std::mutex mutex;
  static std::map<std::string, RegionTable> tables;
  std::lock_guard lock(mutex);
  auto [it, fresh] = tables.try_emplace(path);
  // A path whose read failed also returns here, with its empty table, so it is neither read nor
  // reported again.
  if (!fresh) return it->second;
  std::string text;
  const bool read = foundation::paths::readFile(path, text);
  auto parsed = foundation::parseJson(read ? text : std::string());
  if (!read || !parsed || !parsed->is_array()) {
    foundation::log::error("station: the region file cannot be read: " + path);
    return it->second;
  }
  for (const Json& entry : *parsed) {
    if (!entry.is_object()) continue;
    auto id = regionId(entry.value("id", Json()));
    auto parent = regionId(entry.value("parent_id", Json()));
    if (!id || !parent || !entry.value("area_name", Json()).is_string()) continue;
    it->second[*id] = {entry["area_name"].get<std::string>(), *parent};
  }
  return it->second;
}

}  // namespace

std::optional<Json> regionOfDistrict(const std::string& areasPath, const std::string& districtid) {
  auto id = regionId(Json(districtid));
  if (!id) return std::nullopt;
  const RegionTable& table = tableOf(areasPath);
  // The chain from the region up to its province (at most three levels).
  std::vector<std::pair<int64_t, const Region*>> chain;
  // Parent 0 ends the climb. Parents that form a loop stop at four entries, which the size check
  // below rejects.
  for (int64_t at = *id; at != 0 && chain.size() < 4;) {
    auto it = table.find(at);
    if (it == table.end()) return std::nullopt;
    chain.insert(chain.begin(), {at, &it->second});
    at = it->second.parent;
  }
  if (chain.empty() || chain.size() > 3) return std::nullopt;
  Json out = {{"province", ""}, {"city", ""}, {"area", ""}, {"province_id", ""}, {"city_id", ""}, {"area_id", ""}};
  const char* names[] = {"province", "city", "area"};
  // The topmost region comes first, so a chain of two fills province and city and leaves area and
  // area_id "".
  for (size_t level = 0; level < chain.size(); ++level) {
    out[names[level]] = chain[level].second->name;
    out[std::string(names[level]) + "_id"] = std::to_string(chain[level].first);
  }
  return out;
}

}  // namespace station

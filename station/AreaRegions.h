#pragma once

#include "platform/foundation/Json.h"

#include <optional>
#include <string>

namespace station {

// The region names and ids of a district id, from the application's region file ("areas.json"
// next to the editions folder): {province, city, area, province_id, city_id, area_id}, the names ""
// below the level the id names (a city without districts has area ""). None for an id the file
// does not hold. The file is read once per path.
std::optional<Json> regionOfDistrict(const std::string& areasPath, const std::string& districtid);

}  // namespace station

/*
 * Turns a stored value into readable text by trying each kind it can hold.
 */
#include "platform/store/Value.h"

#include <cstdio>

namespace store {

std::string describe(const Value& value) {
  if (isUnset(value)) return "unset";
  if (auto* i = std::get_if<int64_t>(&value)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&value)) {
    char buf[32];
    // Seventeen digits tell any two doubles apart: 0.1 gives 0.10000000000000001.
    std::snprintf(buf, sizeof buf, "%.17g", *d);
    return buf;
  }
  return "\"" + std::get<std::string>(value) + "\"";
}

}  // namespace store

#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace store {

// One stored value. Every field is optional: std::monostate means "unset", which is not the same
// as 0 or an empty text. Integers (32-bit, 64-bit, flags) are held as int64_t, floating point
// numbers as double, texts as UTF-8.
using Value = std::variant<std::monostate, int64_t, double, std::string>;

inline bool isUnset(const Value& value) { return std::holds_alternative<std::monostate>(value); }

// A readable form for log lines and test messages ("unset", "42", "3.5", "\"abc\"").
std::string describe(const Value& value);

}  // namespace store

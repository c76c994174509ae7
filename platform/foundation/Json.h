#pragma once

#include "platform/foundation/Result.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

// Dictionaries, arrays and any JSON value. Object keys are kept sorted by byte order, which is the
// order the request signature needs.
using Json = nlohmann::json;

namespace foundation {

// The deepest nesting of arrays and objects taken from outside text. Replies, records and pushes
// nest a handful of levels, while everything that walks a value (copies, printing, masking, model
// mapping) recurses once per level: a value nested thousands deep would overflow the stack there.
constexpr size_t kMaxJsonDepth = 256;

// Parses UTF-8 JSON text; a bare value at top level is accepted. Fails Malformed, with a readable
// reason, when the text is not JSON or nests deeper than kMaxJsonDepth (that refusal is logged).
// Every reader of outside JSON parses through here.
Result<Json> parseJson(std::string_view text);

// Compact text form, as the signature and the wire use it. Never throws: invalid UTF-8 is replaced.
std::string toCompactJson(const Json& value);
// Pretty-printed form (four-space indent), as request bodies and stored records use it.
std::string toPrettyJson(const Json& value);

// Typed reads of a dictionary member that never throw: a missing key, null or a wrong type gives
// the fallback. Numeric texts read as numbers and numbers as texts, as the server mixes both.
std::string jsonString(const Json& object, std::string_view key, std::string_view fallback = "");
// Numbers beyond the 64-bit range are held at its ends; fractions are dropped.
int64_t jsonInt(const Json& object, std::string_view key, int64_t fallback = 0);
double jsonDouble(const Json& object, std::string_view key, double fallback = 0);
bool jsonBool(const Json& object, std::string_view key, bool fallback = false);

// The text form of any value: a text as it is, an integral number in decimal digits (never in
// exponent form, however large), a boolean as 1 or 0, null as "", anything else as its compact JSON.
std::string jsonText(const Json& value);

}  // namespace foundation

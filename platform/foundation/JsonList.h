#pragma once

#include "platform/foundation/Json.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace foundation {

// One step of a path into a JSON value: an object's key or an array's index.
using JsonPathStep = std::variant<std::string, size_t>;

// Parses as parseJson does, except that every element of the array at `path` (from the root) is
// handed to `element`, in order, as soon as it has been read, and is not kept: that array is left
// empty in the value returned. A reply whose bulk is one long list then never holds the whole
// list's tree, only one element's at a time. When the text turns out not to be JSON, the elements
// handed so far belong to no value: it fails as parseJson does.
Result<Json> parseJsonHandingOut(std::string_view text, const std::vector<JsonPathStep>& path,
                                 const std::function<void(Json&& element)>& element);

}  // namespace foundation

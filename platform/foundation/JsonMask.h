#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace foundation {

// Whether the value of a member is a secret: its key as written between the quotes (escapes not
// read), and how deeply the member is nested (1 for a member of the top-level object).
using SecretKeyTest = std::function<bool(std::string_view key, size_t depth)>;

// The text with the value of every secret member replaced by `"mask"`. It works on the text itself,
// not on a parse, so it holds whatever a logged body looks like: a cut reply, a secret whose value
// is an object or a list (masked whole), a body that is not JSON at all (left as it is).
std::string maskJsonSecrets(std::string_view text, const SecretKeyTest& isSecret, std::string_view mask);

}  // namespace foundation

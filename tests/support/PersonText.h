#pragma once

#include <string_view>

namespace testing_support {

// Whether a text a person reads carries a Latin letter: a library's or the system's English
// ("Could not connect to the server.", "No space left on device") slipped into a Chinese sentence.
inline bool hasLatinLetters(std::string_view text) {
  for (char c : text)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return false;
}

}  // namespace testing_support

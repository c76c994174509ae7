#pragma once

#include <string>

namespace store::detail {

// After a clean close of the file at `path`: notes the file as it was left, so that its next open
// need not read it through (see StoreRecovery.cpp); nothing is written when `noted`, the note its
// open found, says the same. Internal to the store.
void noteClosedCleanly(const std::string& path, const std::string& noted);
// Takes the note away: the file is read through at its next open.
void forgetClosedNote(const std::string& path);

}  // namespace store::detail

#pragma once

#include <string>

namespace store::detail {

// After a clean close of the file at `path`: notes the file as it was left, so that its next open
// need not read it through (see StoreRecovery.cpp). Internal to the store.
void noteClosedCleanly(const std::string& path);

}  // namespace store::detail

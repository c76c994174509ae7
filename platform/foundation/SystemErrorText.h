#pragma once

#include <string>

namespace foundation {

// Why a file could not be read or written, from the system's error number, in words a person
// reads ("磁盘空间不足"); the system's own words (strerror) are English and go to the log only.
// Causes a person cannot act on read as one general sentence.
std::string systemErrorText(int errorNumber);

}  // namespace foundation

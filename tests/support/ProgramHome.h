#pragma once

#include "platform/foundation/Json.h"

#include <string>

namespace station {
class Station;
}

// The installation a program test starts tvapp in: a home folder that has run before, and the
// station's sample reader signed in there from an earlier run.
namespace testing_support {

// The session the station hands its sample reader ("jiangxiaoyu") at login, signed in by the
// application's own request layer for `edition` (which becomes the selected one): the record an
// installation keeps in its keychain. Whatever the login answered otherwise (null when it failed).
Json sampleReaderSession(const station::Station& station, const std::string& edition = "VelMora");

// Makes `home` the home folder of an installation of the selected edition that has run this
// version before: the welcome pages and the first start, which drops a leftover session, are behind
// it. With a session (as `sampleReaderSession` answers it) the installation keeps it signed in.
// False when a file could not be written.
bool prepareHomeRunBefore(const std::string& home, const Json& session = nullptr);

}  // namespace testing_support

#pragma once

// Who holds a port a station was told to listen on, so that its refusal names a running station
// for what it is instead of a bare "in use".
#include <sys/types.h>

#include <optional>
#include <string>

namespace station {

// A station that runs.
struct RunningStation {
  pid_t pid = 0;
  std::string program;  // its process name ("tvstation"); "" when it cannot be read
  // What it holds the port as, read from its command line ("HTTP", "log server's"); "" when that
  // does not tell (a port it chose itself).
  std::string role;
};

// The tvstation process that listens on the TCP port of this machine; none when another program
// holds it, or none can be told.
std::optional<RunningStation> runningStationListeningOn(int port);

// The one sentence a station refuses a port with that a running station holds: `role` is what that
// station holds it as ("HTTP", "log server's", "FTP"; the holder's own when it is known) and
// `option` the option that chooses another.
std::string heldByRunningStation(int port, const std::string& role, const RunningStation& holder,
                                 const std::string& option);

}  // namespace station

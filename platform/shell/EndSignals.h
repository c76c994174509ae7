#pragma once

// The signals that end the program from outside: Ctrl+C at the terminal (SIGINT), a logout
// (SIGTERM) and a closed terminal (SIGHUP). Each ends the program as `quit` does: the shell's run
// ends, and the program's end keeps what it keeps and says what it says. A handler may do almost
// nothing, so it only writes the signal into a pipe; a thread of its own reads it and ends the run
// (which any thread may ask).
//
// A signal that comes while the program already ends (a second Ctrl+C while it keeps what the disk
// would not take) does not cut that short: the end is given kPatienceSeconds to finish, and only
// then does the signal end the process as it would without a handler (the terminal put back).
#include <functional>

namespace shell {

class EndSignals {
 public:
  // How long a signal waits for an end under way before it ends the process itself.
  static constexpr double kPatienceSeconds = 20;

  // Catches the signals, once for the process. A signal while no run goes is held: it ends the next
  // run as soon as it starts, and the process once the patience is spent.
  static void install();
  // `end` ends the run now going (called on the signals' thread); none when no run goes: the
  // program is then ending, and a signal waits for it (bounded).
  static void watchRun(std::function<void()> end);
  // The signal that ended the program, 0 when none did.
  static int received();
  // For tests: what ends the process once `patienceSeconds` are spent (by default the signal's own
  // action, the terminal put back first, after kPatienceSeconds).
  // Whether a signal waits for a run to end.
  static bool heldForTesting();
  static void setEndForTesting(std::function<void(int signal)> end, double patienceSeconds);
};

}  // namespace shell

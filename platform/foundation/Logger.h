#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The leveled logger: console (the system log stand-in) from the start, and a rolling file (a new
// file every 24 hours, three kept) once addRollingFile() is called. Error lines are written
// synchronously, info lines asynchronously. console() is the plain console print a few low-level
// services use besides the logger. A file that cannot be written (a full or read-only disk) is said
// once on standard error; the log then keeps quiet.
namespace foundation::log {

void info(const std::string& line);
void error(const std::string& line);
void console(const std::string& line);

// Adds the rolling file sink in `folder` (created when missing). Calling it again does nothing, and
// so does a call after keepToStandardError().
void addRollingFile(const std::string& folder);
// The log goes to standard error alone, as the person starting the program asked: no rolling file
// is added later.
void keepToStandardError();
bool hasRollingFile();
// Why the rolling file could not be opened (a read-only or full disk); empty when it was, or was
// never asked for.
std::string rollingFileProblem();
// Says once on standard error that the log cannot be written and why; later calls, and the file's
// own later failures, say nothing more.
void sayCannotWrite(const std::string& why);
// The file the rolling sink writes now; empty without one.
std::string rollingFilePath();
// Whether lines (logger and console) also go to standard error; on from the start. The program
// turns it off when its log goes to a file, so a terminal shows the shell alone.
void setConsoleShown(bool shown);
// From now on the console shows the error lines alone, the others going only to the rolling file: a
// benchmark keeps the program's log where the program keeps it, and its output shows its own lines
// and any error.
void showOnlyErrorsOnConsole();
// The program's own standard error (stdio's stderr, so the console and the program's messages, and
// the address sanitizer's reports) moves off descriptor 2 to a descriptor of its own, on the same terminal
// or file. Call while the program is one thread, before anything else writes to stderr. False
// when it could not be done (descriptor 2 closed); standard error then stays as it was.
bool keepTerminalApart();
// From now on descriptor 2, which every process the program starts inherits as its standard error,
// is a pipe whose lines go to the log, each after `prefix`: a library's child process writes its
// own English there, not on the program's terminal. Only after keepTerminalApart(), else nothing
// changes; once for the process.
void logChildrenStandardError(const std::string& prefix);
// Waits until every line logged so far has been written.
void flush();

// Every line (logger and console) also goes to the capture while one is installed; tests read what
// reached the log. Lines are delivered on the thread that writes them.
using CaptureFn = std::function<void(const std::string& level, const std::string& line)>;
void setCapture(CaptureFn capture);

// A capture that keeps the lines; installs itself and removes itself when destroyed.
class ScopedCapture {
 public:
  ScopedCapture();
  ~ScopedCapture();
  std::vector<std::string> lines() const;  // flushes first
  bool contains(const std::string& text) const;
  std::string joined() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace foundation::log

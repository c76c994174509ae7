#pragma once

// The terminal a person types the shell's commands at. A line typed while a command runs would be
// drawn by the terminal wherever the cursor is, inside what the command prints ("tap menu_tog", the
// view tree, then "gle"); so while a command runs the terminal draws nothing typed, and when the
// line's turn comes the shell draws it after the prompt, whole.
#include <termios.h>

#include <string>

namespace shell {

class TypeAhead {
 public:
  // Does nothing unless `fd` is a terminal.
  explicit TypeAhead(int fd);
  ~TypeAhead();
  TypeAhead(const TypeAhead&) = delete;
  TypeAhead& operator=(const TypeAhead&) = delete;

  bool isActive() const { return active_; }
  // A command starts: what is typed from now on is kept, not drawn.
  void commandStarts();
  // At the prompt: everything typed since the command started (whole lines with their ends, then
  // the start of a line not yet ended), taken from the terminal, which draws what is typed again.
  std::string takeTyped();
  // The terminal as it was found (also when this ends).
  void restore();
  // The same for the terminal of the shell now running, from any thread (a signal's end).
  static void restoreFoundTerminal();

 private:
  int fd_;
  bool active_ = false;
  termios saved_{};
};

}  // namespace shell

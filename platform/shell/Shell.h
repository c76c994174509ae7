#pragma once

#include "platform/foundation/Json.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace foundation {
class RunLoop;
}

namespace ui {
class ImagePickerController;
}

namespace shell {

class LineInput;
class TypeAhead;

// What the shell cannot do by itself: the application decides how a push reaches it and how a
// screen becomes a picture.
struct Hooks {
  // Delivers a remote notification; by default the application object receives it.
  std::function<void(const Json& payload)> push;
  // Draws the screen on top to a PNG file; false when it could not.
  std::function<bool(const std::string& path)> screenshot;
  // The address a page of `pageAddress` loads to send the application's web bridge a command
  // ({"t":"share","v":"…","callback":"cb"}); none when the command cannot be sent.
  std::function<std::optional<std::string>(const Json& command, const std::string& pageAddress)> bridgeAddress = {};
  // Opens the screen known under `name` (one that no menu entry, jump or push reaches) with the
  // inputs of a JSON object; answers what went wrong, or the empty text when it is on show.
  std::function<std::string(const std::string& name, const Json& inputs)> open = {};
};

// The shell's `back`, the one way back of ui::goBack: false when there is nothing to go back from.
bool goBack();

// The simulator shell: a person (or a script) drives the application with commands, and the shell
// prints the screen on top as an indented view tree. Commands:
//   dump | tap TEXT|#TAG | type TEXT | return | pan DX DY [SECONDS] | swipe left|right|up|down |
//   shake | back | wait SECONDS | idle [SECONDS] | waitfor TEXT|#TAG [SECONDS] | skip TEXT [SECONDS] |
//   push JSON | network -1|0|1|2 | remote play|pause | background | foreground | screenshot FILE |
//   quit |
//   js [EXPR] | bridge JSON | open NAME [JSON] | camera FILE | pick FILE… | pick cancel | check
// `js` and `bridge` play the page of the web view on show: `js` lists the scripts the application
// has sent into the page, `js EXPR` evaluates a script in the page and shows the page's answer,
// `bridge JSON` sends the web bridge a command from the page; both show what the application sent
// into the page in reply. `open NAME [JSON]` opens a screen that nothing else in the application
// reaches, with its inputs as a JSON object. `camera FILE` holds a picture in front of the camera:
// every running capture session sees it once; addresses the application then asks the system to
// open are printed. `pick FILE…` answers the camera or photo-library picker on top with picture
// files (the camera takes the first); `pick cancel` closes it without a picture.
// `pan DX DY` drags slowly from the middle of the screen, so what it moves stays where it was
// put; `pan DX DY SECONDS` flings, lifting while it still moves at the speed of that distance in
// that time. `push JSON` says whether the application took it in the foreground or the background.
// `idle [SECONDS]` waits (five seconds at most unless told) until no request has been in flight for
// a moment (nor an upload, nor a movie being written, joined or saved), no animation runs and no
// screen is about to close on a timer of its own: the screen shows what its replies brought,
// settled. `waitfor TEXT|#TAG [SECONDS]` waits (ten seconds at most unless told) until something
// on screen shows TEXT, found as `tap` finds it: for a screen whose requests never all end.
// `skip TEXT [SECONDS]` goes past a view that leaves by its button or by itself, whichever comes
// first (the start-up advert's 跳过): it waits (sixty seconds at most unless told) until something
// on screen shows TEXT, and taps it, or until the screen has settled as `idle` waits without it.
// `check` looks over the screen as it stands (ScreenCheck.h): the touch targets in sight that a
// finger cannot reach, and where pictures and videos are drawn.
// `tap` finds its target by the text shown, then by tag (#TAG), then by a text it contains, then
// as a button without text by the name of its picture (`tap menu_toggle` opens the side menu; the
// view tree shows such buttons with image=NAME). On an engine's page `tap` and `waitfor` look in the
// program's own script world: what the page's scripts replaced (a built-in such as
// Array.prototype.join) neither changes what they find nor runs for them, while `js EXPR` hands the
// page the expression alone, run once where the page's own scripts run.
// Unknown commands and missing targets get a message, never a crash.
class Shell {
 public:
  explicit Shell(std::ostream& out, Hooks hooks = {});

  // Runs one command line on the main thread. False once the line asked to quit.
  bool execute(const std::string& line);
  // Reads commands (one per line) and runs them one after another on the main run loop, which
  // keeps turning between them (timers, network completions). Returns when the input ends or a
  // command quits. With `echo`, each command is printed before it runs (scripts). What run() has not
  // read stays in `in` for the next reader; a reader waiting on standard input or on a stream over
  // a descriptor (__gnu_cxx::stdio_filebuf) ends with the run (see LineInput.h).
  int run(std::istream& in, bool echo);
  // Ends run() from the main loop (the window's close button), as `quit` does.
  void requestQuit();
  // Whether the end of the input ends run() (yes by default; a window keeps the program open).
  void setQuitAtEndOfInput(bool quits) { quitAtEndOfInput_ = quits; }
  // Shown before each line is read (a person typing on a terminal); none by default.
  void setPrompt(std::string prompt) { prompt_ = std::move(prompt); }
  // The terminal the input is typed at (its descriptor): while a command runs, a line typed ahead
  // is not drawn into what the command prints, and is drawn whole after the prompt at its turn.
  void setTerminal(int fd) { terminal_ = fd; }

  // After every command, a picture of the screen in this folder (001.png, 002.png …).
  void setScreenshotDirectory(std::string folder) { screenshotDir_ = std::move(folder); }
  // Whether the view tree is printed after each command (on by default).
  void setPrintAfterEachCommandForTesting(bool on) { printAfter_ = on; }

  void printScreen();

 private:
  struct Command;
  static const std::vector<Command>& commands();
  bool dispatch(const std::string& command, const std::string& argument);
  void dump(const std::string& argument);
  void tap(const std::string& argument);
  bool tapLinkOnShow(const std::string& text);
  void type(const std::string& argument);
  void pressReturn(const std::string& argument);
  void pan(const std::string& argument);
  void swipe(const std::string& argument);
  void shake(const std::string& argument);
  void back(const std::string& argument);
  void hold(const std::string& argument);
  void wait(const std::string& argument);
  void idle(const std::string& argument);
  // Whether the screen settled within `most` seconds.
  bool settleByClock(double most);
  bool settleByLook(double most);
  void waitFor(const std::string& argument);
  void skip(const std::string& argument);
  bool windowClosed() const;
  void push(const std::string& argument);
  void network(const std::string& argument);
  void remote(const std::string& argument);
  void background(const std::string& argument);
  void foreground(const std::string& argument);
  void screenshot(const std::string& argument);
  void check(const std::string& argument);
  void openScreen(const std::string& argument);
  void showToCamera(const std::string& path);
  void pick(const std::string& argument);
  void takeWithCamera(ui::ImagePickerController& picker);
  void javaScript(const std::string& argument);
  void bridge(const std::string& argument);
  void afterCommand();

  std::ostream& out_;
  Hooks hooks_;
  std::string screenshotDir_;
  int screenshotCount_ = 0;
  bool printAfter_ = true;
  bool quitAtEndOfInput_ = true;
  std::string prompt_;
  int terminal_ = -1;
  struct RunState;
  std::weak_ptr<RunState> running_;

  // run()'s parts: the reader thread, the lines it reads, and each line's run on the main loop.
  class TypedAhead;
  void readCommands(foundation::RunLoop& loop, const std::shared_ptr<RunState>& state, LineInput& in, bool echo,
                    std::shared_ptr<TypeAhead> terminal);
  std::optional<std::string> nextLine(RunState& state, LineInput& in, TypedAhead& typed);
  bool printOnLine(RunState& state, const std::string& text, bool endsLine);
  bool runOnLoop(foundation::RunLoop& loop, const std::shared_ptr<RunState>& state, const std::string& line, bool echo,
                 TypedAhead& typed);
};

}  // namespace shell

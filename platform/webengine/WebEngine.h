#pragma once

#include "platform/foundation/Result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The web engine (WebKitGTK) is a library of its own, libtvapp_web.so, loaded when the first web
// view loads a page, so that a start and --help load none of it. It runs on a thread of its own
// with its own GLib main loop: every call below returns at once and is carried out there, and
// everything the engine tells arrives on the program's main loop (through the poster it was given)
// as plain values. The program's main thread never waits for the engine.
namespace webengine {

struct Request {
  std::string url;
  std::string method = "GET";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // A page of ours (the station's): it shares the one web process of our pages. Any other page is
  // kept in a process apart, so that it can neither take our pages down nor read their memory.
  bool ownPage = false;
};

// LinkClicked and FormSubmitted are a person's tap or key in the page; the same step made by the
// page's script alone is Other.
enum class Navigation { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// What the engine knows of a step besides its address and kind.
struct StepDetails {
  // The server's answer to the main frame's load in progress sent it on: the same load, not a new
  // page of the history.
  bool redirect = false;
  // The step's method: a form sent with POST carries a body no load of the program's can carry.
  std::string method = "GET";
  // The page goes to another site than the one on show: the engine itself moves the main frame's
  // step to a web process of its own before its request is made, with its method, body and headers.
  bool newProcess = false;
  // The redirect is of a load the program asked for (Page::load, loadHtml, reload), whose page of
  // the history the program has already made.
  bool programLoad = false;
  // The main frame's own document sent the step: that document's address. Empty for a redirect, and
  // where a frame inside the page may have sent it (the engine's policy question does not say which
  // document sent a step; this is judged by the frames the program's own world saw in the page, by
  // the link the person tapped, and beside a frame by the document the step names as its sender).
  std::string mainDocument;
  // Where mainDocument is empty for a step of the page: why it could not be the main document's.
  std::string senderDoubt;
  // A person's tap or key in the main frame's own document stands behind the step (a tap in a frame
  // does not reach that document).
  bool tappedInMain = false;
  // Not a question: the engine refused a window a frame of another origin opened on the person's tap
  // in it, and the program says so.
  bool refusedWindow = false;
};

// Which load of the main frame the engine tells of. The engine asks about every frame's step
// alike, and a frame's step is no page of the history: only the main frame's loads are told as
// these, from its start to its commit or failure.
struct MainLoad {
  // A load the program asked for, not a step the page took.
  bool program = false;
  // The server sent the load on to another address.
  bool redirected = false;
  // How many loads the program had asked of the page when this one started: one told after the
  // program asked for another is of a page the program has already left.
  uint64_t loadsAsked = 0;
  // A person's gesture stands behind the step (the engine's word, or a tapped new window's).
  bool gesture = false;
};

// What a page looks like at one moment: the part in sight, at `scale` pixels a point.
struct Frame {
  int width = 0, height = 0;
  double scale = 1;
  // Which of the page's documents the picture shows: the engine counts the main frame's documents
  // as each comes (a view kept aside shown again is one too), from 1.
  uint64_t document = 0;
  // Row after row, four bytes a pixel (red, green, blue, alpha), opaque.
  std::vector<uint8_t> rgba;
  // Where the focused field's caret is drawn, the pixels of that place without it (the caret's
  // hidden half as the program blinks it), in the picture's pixels. Empty where no caret shows.
  struct CaretHidden {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<uint8_t> rgba;
  };
  std::optional<CaretHidden> caretHidden;
};

enum class Pointer { Down, Move, Up };
// The keys a page's field takes from the desktop's keyboard besides typed text (SelectAll is
// Ctrl+A; the word keys are Ctrl with Left, Right, Backspace and Delete; Undo Ctrl+Z, Redo
// Ctrl+Shift+Z); with Shift, a caret move extends the selection and Tab goes to the field before.
enum class Key {
  Backspace,
  Return,
  Tab,
  Delete,
  Left,
  Right,
  Up,
  Down,
  Home,
  End,
  SelectAll,
  WordLeft,
  WordRight,
  DeleteWordBackward,
  DeleteWordForward,
  Undo,
  Redo
};

// What a page tells the program, always on the program's main loop.
class PageListener {
 public:
  virtual ~PageListener() = default;
  // A navigation waits until the program answers it with Page::decide.
  virtual void pageNavigation(uint64_t decision, const std::string& url, Navigation type,
                              const StepDetails& details = {}) = 0;
  // The main frame's page at a web address has answered, before anything of it reaches the page's
  // process; it waits until the program answers with Page::decide: shown in this process, or
  // refused (the program then loads it anew, where a page of its kind belongs). `newProcess`: the
  // engine has taken it to a web process of its own (another site than the page before), so it
  // shares no process with a page of the other kind.
  virtual void pageResponse(uint64_t decision, const std::string& url, bool newProcess, const MainLoad& load) = 0;
  virtual void pageStarted() = 0;
  // The main frame's load has its page (at `url`, after any redirect): a page of the history, the
  // engine's step `item` (the number Page::goTo steps back to). A page that sends itself on while
  // it loads keeps its step: the same item comes again.
  virtual void pageCommitted(const std::string& url, const MainLoad& load, uint64_t item) = 0;
  // The main frame moved within its document (a fragment, the page's pushState or replaceState)
  // without a load, or Page::goTo showed a page with no load: `added` where the engine made a new
  // step of its own history, not a change of the one on show or a step to one it had.
  virtual void pageMovedInDocument(const std::string& url, bool added, uint64_t loadsAsked, uint64_t item) = 0;
  // A frame inside the page stepped: the engine's step of the page on show is now `item`.
  virtual void pageFrameStepped(uint64_t item, uint64_t loadsAsked) = 0;
  // The page's script asked to step `delta` pages in the history (history.back(), forward(), go()).
  virtual void pageHistoryStep(int delta) = 0;
  virtual void pageProgress(double progress) = 0;
  virtual void pageFinished(const std::string& title, const std::string& address) = 0;
  // The main frame's document has another title (its script set document.title, or a load brought
  // one); a load's own title comes with pageFinished too.
  virtual void pageTitleChanged(const std::string& title) = 0;
  // The main frame's load failed. `url` is the address it started from, before any redirect.
  virtual void pageFailed(const std::string& error, const std::string& url, const MainLoad& load) = 0;
  // A new picture of the part in sight, and the size of the whole page in points.
  virtual void pageFrame(Frame frame, double contentWidth, double contentHeight) = 0;
  // The main frame's document changed its size and the picture that says the new size is still to
  // come (true); false once a picture taken after the change was sent, or showed the size already
  // sent, or the page rests with none to take.
  virtual void pageSizePending(bool) {}
  // An alert (confirm false), a confirm or a prompt of the page's script; answered with
  // Page::answerDialog. A prompt (a confirm with `prompt`) holds the page's default answer.
  virtual void pageDialog(uint64_t dialog, const std::string& message, bool confirm,
                          const std::optional<std::string>& prompt) = 0;
  // The page's web process ended (crashed, killed, out of memory, or ended by Page::endProcess),
  // or the one the main frame's step under way went to did, before the step's page came: then
  // `stepUrl` is the address the step started from, and `step` its load.
  virtual void pageGone(const std::string& reason, const std::string& stepUrl, const MainLoad& step) = 0;
  // The page's web process stopped answering (false) or answers again (true). The engine ends no
  // process for that: the program decides, with the person (Page::endProcess).
  virtual void pageAnswering(bool answering) = 0;
  // Where the caret of the page's field being edited is, in points of the part in sight: an input
  // method's candidates come under it.
  virtual void pageCaret(double x, double y, double width, double height) {
    (void)x, (void)y, (void)width, (void)height;
  }
};

// A script's answer: its value as text (a string as it is, other values as JSON), or the error.
using ScriptDone = std::function<void(bool ok, const std::string& value)>;

class Page {
 public:
  virtual ~Page() = default;
  virtual void load(const Request& request) = 0;
  // `servedFolder`, where not empty, is the folder whose files the page reads under the served
  // base address (ServedFiles.h), which is then its base; the page reads no other file.
  virtual void loadHtml(const std::string& html, const std::string& baseUrl, const std::string& servedFolder) = 0;
  virtual void reload() = 0;
  virtual void stop() = 0;
  // Steps to the history's item the engine told of, as a browser's back and forward do (a step
  // within a document asks the server nothing); where the item has gone, `fallback` loads anew.
  virtual void goTo(uint64_t item, const Request& fallback) = 0;
  // The part in sight, in points, and the pixels a point of the pictures the page sends.
  virtual void setViewport(double width, double height, double scale) = 0;
  virtual void scrollTo(double x, double y) = 0;
  virtual void evaluate(const std::string& script, ScriptDone done) = 0;
  // The same in a script world of the program's own: it sees the page's document, but nothing the
  // page's scripts define or change, and the page's scripts never see it.
  virtual void evaluateApart(const std::string& script, ScriptDone done) = 0;
  virtual void decide(uint64_t decision, bool allow) = 0;
  // A prompt confirmed answers `text`; one dismissed answers null.
  virtual void answerDialog(uint64_t dialog, bool confirmed, const std::string& text) = 0;
  // A finger or the mouse at a point of the part in sight, aimed at the document of the picture the
  // person sees (Frame::document; 0 before any). A press on a document that has given way to
  // another (the second click of a double click on a link, once the link's page has come) would
  // land on a page the person has not seen: it goes nowhere, and its move and release with it.
  // `pressedAt` is when the person pressed (g_get_monotonic_time's clock, in microseconds; 0: now).
  // The page's process judges the press too, where it takes it: one made before the document it
  // reaches began (the link's page came while the press waited behind the click before it) goes
  // nowhere either, however late the engine learns of that document.
  virtual void pointer(Pointer kind, double x, double y, uint64_t document, int64_t pressedAt) = 0;
  virtual void wheel(double x, double y, double dx, double dy) = 0;
  // Typed text into what has the page's focus.
  // Typed text and keys after a click wait until the page has taken the click, so that they go
  // where the click put the focus however long the page's process takes.
  virtual void typeText(const std::string& text) = 0;
  // An input method's composition (empty: none) shown in the page's focused field as its own, with
  // the caret `cursor` characters into it; the chosen words come as typeText.
  virtual void compose(const std::string& text, size_t cursor) { (void)text, (void)cursor; }
  virtual void key(Key key, bool shift = false) = 0;
  // Ends the page's web process (the person chose to end a page that stopped answering); the
  // program is told pageGone.
  virtual void endProcess() = 0;
};

struct PageOptions {
  std::string userAgent;
};

struct EngineOptions {
  // Runs a task on the program's main loop; safe from any thread.
  std::function<void(std::function<void()>)> post;
  // One line of the program's log (error true for a failure).
  std::function<void(bool error, const std::string& line)> log;
  // Where the engine keeps its cookies and caches.
  std::string dataFolder;
  // Makes a display the engine started the one its web processes find (DISPLAY in the environment
  // they inherit, read from any thread); false when it cannot. Called on the engine's thread.
  std::function<bool(const std::string& name)> nameDisplay;
};

class Engine {
 public:
  virtual ~Engine() = default;
  // The page is the program's; its listener is told until the page goes (the engine holds it
  // weakly). Nothing the engine makes is shared with the program: what it tells is plain values.
  virtual std::unique_ptr<Page> createPage(std::weak_ptr<PageListener> listener, const PageOptions& options) = 0;
  // Drops every cookie the pages keep, in memory and on disk (signing out).
  virtual void clearCookies() = 0;
  // Ends every page, the engine's processes and its thread (and a display it started).
  virtual void shutdown() = 0;
};

}  // namespace webengine

// The library's entry: a started engine, or the reason it could not start. The program and the
// library are built together, so a C++ value crosses this entry as it does any other call.
extern "C" __attribute__((visibility("default"))) foundation::Result<webengine::Engine*> tvapp_web_engine_start(
    const webengine::EngineOptions* options);

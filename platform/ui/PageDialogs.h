#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ui {

// A page's alerts, confirms and prompts as the engine's page asks them. The page waits until the
// person answers on the program's panel, and each answer reaches the page once; a panel taken down
// because the page was left answers as dismissed. From the page's second dialog in a row on (no
// touch of the person's between them) the panel offers to stop its dialogs, which then answer at
// once until the page is left. Nothing here needs the engine: the page side it is given shows the
// panels and takes the answers.
class PageDialogs {
 public:
  // What the page asks. `host` is the page's ("h" or "h:port"; empty for a page of the program's
  // own), `offerStop` is set from the page's second dialog in a row on. A prompt (a confirm) has
  // `prompt`, the page's default answer, which the person edits.
  struct Dialog {
    std::string host, message;
    bool confirm = false;
    bool offerStop = false;
    std::optional<std::string> prompt;
  };
  // Left: the person went back over the panel, to leave the page; its dialogs end and stop until
  // it is left.
  enum class Answer { Dismissed, Confirmed, StopDialogs, Left };
  // Called at most once, when the person answers, with the text a confirmed prompt answers.
  using Answered = std::function<void(Answer, const std::string& text)>;

  // What the dialogs need of the page and of the program.
  class Page {
   public:
    virtual ~Page() = default;
    // Whether the program shows the page's dialogs on panels of its own.
    virtual bool showsPanels() const = 0;
    // Shows the panel; returns what takes it down unanswered.
    virtual std::function<void()> showPanel(const Dialog& dialog, Answered answered) = 0;
    // Without panels: an alert or a confirm goes to the program's plain hooks; true where a confirm
    // was confirmed.
    virtual bool askPlainly(const Dialog& dialog) = 0;
    // The page's answer, which it waits for: confirmed or not, and a confirmed prompt's text.
    virtual void answer(uint64_t dialog, bool confirmed, const std::string& text) = 0;
  };

  explicit PageDialogs(Page& page);
  // Panels still up are taken down unanswered: the page goes with its view.
  ~PageDialogs();
  PageDialogs(const PageDialogs&) = delete;
  PageDialogs& operator=(const PageDialogs&) = delete;

  // The page asks `dialog` (the engine's number for it).
  void ask(uint64_t dialog, Dialog asked);
  // The person touched the page: the dialogs after it are not in a row with those before it.
  void personTouched() { inARow_ = 0; }
  // The page on show is left (another load, back): its panels go, answered as dismissed. With
  // `stop`, the page asks nothing more until it is left.
  void pageLeft(bool stop = false);
  // Takes the panels down without answering the page (it goes with the view).
  void closePanels();

  size_t panelsUp() const { return panels_.size(); }
  bool stopped() const { return stopped_; }

 private:
  void answered(uint64_t dialog, Answer answer, const std::string& text);

  Page& page_;
  // The panels on show, each with what takes it down.
  std::map<uint64_t, std::function<void()>> panels_;
  // The page's dialogs since the person last touched it, and whether the person stopped them.
  int inARow_ = 0;
  bool stopped_ = false;
  // Lets an answer that comes after the dialogs are gone go nowhere.
  std::shared_ptr<PageDialogs*> self_;
};

}  // namespace ui

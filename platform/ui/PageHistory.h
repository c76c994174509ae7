#pragma once

#include "platform/webengine/WebEngine.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ui {

// The document of the page that asked for a navigation, as far as the engine can tell.
struct WebNavigationSender {
  // The main frame's own document sent it: that document's address. Empty for a frame inside the
  // page, a server's redirect, the program's own load, or where it cannot be told.
  std::string mainDocument;
  // A person's tap or key in that document stands behind it (a tap in a frame never does).
  bool tapped = false;
  // Where mainDocument is empty: why the step could not be the main document's.
  std::string doubt = {};
};

struct WebRequest {
  WebRequest() = default;
  WebRequest(std::string address) : url(std::move(address)) {}
  std::string url;
  std::string method = "GET";
  std::map<std::string, std::string> headers;
  std::string body;
  // Who asked, where the page did: set only on the request the delegate is asked about.
  WebNavigationSender sender;
};

// The pages a web view went through, as a browser's navigation controller keeps them: its entries
// are the engine's steps of the main frame's page (of whichever view the engine keeps them in),
// the current entry is the engine's step on show, and the rules of back, of redirects and pages
// sending themselves on, of steps within a document and across kinds of page live here, where
// nothing of the engine is needed to try them.
//
// The program's step to an entry makes it the current one at once (the page on show is the one
// asked for while it loads); what the engine tells of that load is of that entry, whatever step
// number it gives: a view kept aside that loads the address it already shows reuses its step,
// which an older entry may hold too, and is still this entry.
class PageHistory {
 public:
  struct Entry {
    WebRequest request;
    // A page the program wrote: its HTML and the address it stands at.
    std::string html, baseUrl;
    // The folder a page of our own reads its files from.
    std::string servedFolder;
    // The engine's step of the main frame's page (0 until its page has come), which back and
    // forward step to, asking nothing of the server the engine does not.
    uint64_t item = 0;
    // The person tapped or typed while it was on show; a page left by a step of its own with no
    // such input and no gesture of the person's behind the step is skipped by back.
    bool touched = false, skippable = false;
    // The program asked for it (an address or a page it wrote), not a step of the page.
    bool program = false;
    // The page now stands at another address than it was asked at (a redirect, or a page that sent
    // itself on while it loaded): asked for again, it is asked at that address alone.
    bool readdressed = false;

    bool written() const { return request.url.empty(); }
  };

  // The user agent entries the history makes itself are asked with (none without one).
  explicit PageHistory(std::function<std::string()> userAgent = {}) : userAgent_(std::move(userAgent)) {}

  int index() const { return index_; }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  // The page on show (an empty entry before the first).
  const Entry& current() const;
  const Entry& at(size_t index) const { return entries_.at(index); }

  // The program's load: a new page after the one on show, whose forward pages go.
  void open(Entry entry);
  // The page our back goes to: the nearest one before, skipping those left with no person's input
  // since they came; -1 where there is none.
  int backTarget() const;
  bool canGoForward() const { return index_ + 1 < static_cast<int>(entries_.size()); }
  // The page `delta` away that the page's own history.back(), forward() or go() asks for, skipping
  // none, as a browser's page steps; -1 where there is none.
  int pageAskedTarget(int delta) const;
  // The program steps to the page at the index (false where there is none, or it is on show): it is
  // the page on show from now on, unless the step is refused before its page has come.
  bool stepTo(int index);
  // The step under way was refused (the delegate, or the person asked about a form sent again): the
  // page the person was on is on show, as before the step.
  void stepRefused();
  bool stepping() const { return stepFrom_ >= 0; }

  // The person's tap or key on the page on show.
  void personsInput();

  // The main frame's load has its page, the engine's step `item`: the program's load is the page of
  // the history it made or stepped to; a step of the page's own is a new page after the one on
  // show, unless it is the same (a page sending itself on while it loads, or its own address again).
  void committed(const std::string& url, const webengine::MainLoad& load, uint64_t item);
  // The main frame moved within its document: `added` where the engine made a new step of its own.
  void movedInDocument(const std::string& url, bool added, uint64_t item);
  // A frame inside the page stepped: the page on show is the same, now as the engine's step `item`.
  void frameStepped(uint64_t item);
  // The page's own step to the address failed before its page came: the failed page is a page of
  // the history, tried again by a reload and left with one back.
  void failedStep(const std::string& url, const webengine::MainLoad& load);
  // A step of the page (`asked`) goes across to a view of the other kind and is loaded there anew: a
  // new page of the history, or, for a redirect of the program's own load, the page that load made.
  // `gesture`: a person's tap or key stands behind the step (a redirect carries its step's), so an
  // untouched page that sent itself on across kinds is skipped by back, as on its own side.
  const Entry& crossedOnStep(const WebRequest& asked, bool redirectOfProgramLoad, bool gesture);
  // The main frame's answer at `url` belongs to the other kind of page and is loaded anew there: a
  // step of the page's own is a new page; the program's load is the page it made.
  const Entry& crossedOnAnswer(const std::string& url, const webengine::MainLoad& load);

  // One line of the entries (address, marks, step), the current one marked: for a failing test.
  std::string describe() const;

 private:
  // A page of the page's own step, after the one on show (forward ones go). `gesture`: a person's
  // gesture stood behind the step.
  void add(Entry entry, bool gesture);
  Entry& shown() { return entries_[static_cast<size_t>(index_)]; }
  WebRequest requestFor(const std::string& url) const;
  void readdress(Entry& entry, const std::string& url) const;
  // The page of the history that holds the engine's step, or -1.
  int entryOf(uint64_t item) const;

  std::function<std::string()> userAgent_;
  std::vector<Entry> entries_;
  int index_ = -1;
  // The page the person was on when the program's step began, until the step's page has come.
  int stepFrom_ = -1;
};

}  // namespace ui

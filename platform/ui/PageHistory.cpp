#include "platform/ui/PageHistory.h"

#include <cstdlib>

namespace ui {

const PageHistory::Entry& PageHistory::current() const {
  static const Entry empty;
  return index_ >= 0 && index_ < static_cast<int>(entries_.size()) ? entries_[static_cast<size_t>(index_)] : empty;
}

WebRequest PageHistory::requestFor(const std::string& url) const {
  WebRequest request{url};
  if (userAgent_) request.headers["User-Agent"] = userAgent_();
  return request;
}

void PageHistory::readdress(Entry& entry, const std::string& url) const {
  if (entry.written() || entry.request.url == url) return;
  entry.request = requestFor(url);
  entry.readdressed = true;
}

int PageHistory::entryOf(uint64_t item) const {
  if (item == 0) return -1;
  // The page on show first: a step the engine reused (a view kept aside loading the address it
  // still showed) may be held by an older page too.
  if (index_ >= 0 && current().item == item) return index_;
  int found = -1;
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i)
    if (entries_[static_cast<size_t>(i)].item == item && (found < 0 || std::abs(i - index_) < std::abs(found - index_)))
      found = i;
  return found;
}

void PageHistory::open(Entry entry) {
  entry.program = true;
  entries_.resize(static_cast<size_t>(index_ + 1));
  entries_.push_back(std::move(entry));
  index_ = static_cast<int>(entries_.size()) - 1;
  stepFrom_ = -1;
}

void PageHistory::add(Entry entry, bool gesture) {
  if (index_ >= 0) {
    Entry& left = shown();
    left.skippable = !left.touched && !gesture;
  }
  entries_.resize(static_cast<size_t>(index_ + 1));
  entries_.push_back(std::move(entry));
  index_ = static_cast<int>(entries_.size()) - 1;
  stepFrom_ = -1;
}

int PageHistory::backTarget() const {
  for (int i = index_ - 1; i >= 0; --i)
    if (!entries_[static_cast<size_t>(i)].skippable) return i;
  return -1;
}

int PageHistory::pageAskedTarget(int delta) const {
  if (index_ < 0) return -1;
  const long target = long(index_) + delta;
  return target >= 0 && target < long(entries_.size()) ? int(target) : -1;
}

bool PageHistory::stepTo(int index) {
  if (index < 0 || index >= static_cast<int>(entries_.size()) || index == index_) return false;
  // A step taken while another is under way starts from where the person was before the first.
  if (stepFrom_ < 0) stepFrom_ = index_;
  index_ = index;
  return true;
}

void PageHistory::stepRefused() {
  if (stepFrom_ < 0) return;
  index_ = stepFrom_;
  stepFrom_ = -1;
}

void PageHistory::personsInput() {
  if (index_ >= 0) shown().touched = true;
}

void PageHistory::committed(const std::string& url, const webengine::MainLoad& load, uint64_t item) {
  if (index_ < 0) return;
  // The page's own step came before the program's step under way had its page: that step is over,
  // and the page's step goes on from the page the person was on.
  if (!load.program && stepFrom_ >= 0) index_ = stepFrom_;
  stepFrom_ = -1;
  Entry& page = shown();
  if (load.program) {
    // The load the program asked for is the page it made or stepped to. A step back or forward
    // (the entry's own step again) stands where its page now is; a redirect of a new load too, as
    // one page with one back.
    const bool again = page.item == item;
    page.item = item;
    if (again || load.redirected) readdress(page, url);
    return;
  }
  // The page sent itself on while it loaded (the engine keeps its step for the page it went to),
  // or the engine went back to a step it had: the page of the history that step is.
  if (const int found = entryOf(item); found >= 0) {
    index_ = found;
    readdress(shown(), url);
    return;
  }
  // A step to the address on show (the page's reload, a link to itself) is the same page again.
  if (!page.written() && page.request.url == url) {
    page.item = item;
    return;
  }
  // A new page of the history, after the one on show.
  Entry e;
  e.request = requestFor(url);
  e.item = item;
  add(std::move(e), load.gesture);
}

void PageHistory::movedInDocument(const std::string& url, bool added, uint64_t item) {
  if (index_ < 0) return;
  if (added && stepFrom_ >= 0) index_ = stepFrom_;
  stepFrom_ = -1;
  // A step back or forward within the document, or the engine back on a step it had (a step of
  // the program's it refused after it showed the step's address).
  if (const int found = entryOf(item); found >= 0) {
    index_ = found;
    if (!shown().written()) shown().request.url = url;
    return;
  }
  Entry& page = shown();
  // The address of the step on show replaced, a page the program wrote (one page of the history,
  // wherever in it the reader is), or a move to the address on show: the same page.
  if (page.written() || page.request.url == url || !added) {
    page.item = item;
    if (!page.written()) page.request.url = url;
    return;
  }
  Entry e = page;
  e.request.url = url;
  e.item = item;
  e.touched = e.skippable = e.program = e.readdressed = false;
  add(std::move(e), false);
}

void PageHistory::frameStepped(uint64_t item) {
  if (index_ >= 0 && entryOf(item) < 0) shown().item = item;
}

void PageHistory::failedStep(const std::string& url, const webengine::MainLoad& load) {
  if (index_ < 0) return;
  // The load under way has ended: a step of the program's that failed stays the page on show.
  stepFrom_ = -1;
  if (load.program || url.empty()) return;
  // A page that takes the same failing step again each time it is come back to stays the history's
  // page, so a back goes on past it.
  if (url == current().request.url || (canGoForward() && entries_[static_cast<size_t>(index_ + 1)].request.url == url))
    return;
  Entry e;
  e.request = requestFor(url);
  add(std::move(e), load.gesture);
}

const PageHistory::Entry& PageHistory::crossedOnStep(const WebRequest& asked, bool redirectOfProgramLoad,
                                                     bool gesture) {
  Entry e;
  e.request = asked;
  if (redirectOfProgramLoad && index_ >= 0) {
    e.program = true;
    e.readdressed = true;
    shown() = std::move(e);
  } else {
    // A step across kinds is a new page, whatever the view kept aside shows.
    add(std::move(e), gesture);
  }
  return current();
}

const PageHistory::Entry& PageHistory::crossedOnAnswer(const std::string& url, const webengine::MainLoad& load) {
  Entry moved;
  moved.request = requestFor(url);
  if (!load.program || index_ < 0) {
    add(std::move(moved), load.gesture);
  } else if (shown().request.url != url) {
    moved.program = true;
    moved.readdressed = true;
    shown() = std::move(moved);
  }
  return current();
}

std::string PageHistory::describe() const {
  std::string out;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    if (!out.empty()) out += " | ";
    if (static_cast<int>(i) == index_) out += "*";
    // Appended a piece at a time: GCC 12's optimiser saw an impossible copy size in `"html:" + url`
    // once this file shared its batch with others (a warning, which fails the release build).
    if (e.written()) out += "html:";
    out += e.written() ? e.baseUrl : e.request.url;
    out += '#';
    out += std::to_string(e.item);
    if (e.touched) out += " touched";
    if (e.skippable) out += " skippable";
    if (e.program) out += " program";
    if (e.readdressed) out += " readdressed";
  }
  return out;
}

}  // namespace ui

#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

// The paging of a pulled list (the traffic cameras, the hall of fame, comments, the reader's lists): which page a pull
// asks for, and what a reply does to the rows. Every request carries its own page and the pull-down it belongs to, so a
// reply is read by what was asked, never by a flag another pull has changed meanwhile:
// - a page-1 reply replaces the rows, a later page appends;
// - loadedPage() is the last page that loaded (0 until one has) and moves only on success;
// - a reply to a request that a newer pull-down superseded is dropped, and so is a later page
//   that no longer follows the rows on show;
// - while a pull-up is on its way, another pull-up asks nothing (it would ask the same page).
// A list without an end (comment threads, the reader's records) counts an empty later page as
// loaded, so the next pull-up asks for the page after it.
class ListPaging {
 public:
  explicit ListPaging(bool emptyPageCounts = false) : emptyPageCounts_(emptyPageCounts) {}

  struct Request {
    int64_t page = 1;
    uint64_t generation = 0;
  };
  enum class Apply { Replace, Append, Drop };

  // The pull-down (and the first load): page 1 of a new generation.
  Request refresh();
  // The pull-up: the page after the last one loaded (page 1 when none has); none while another
  // pull-up of this generation waits for its reply.
  std::optional<Request> loadMore();
  // A successful reply: what to do with its rows. An empty later page leaves the counter where it
  // was, so the next pull-up asks for it again (unless empty pages count).
  Apply succeeded(const Request& request, bool hasRows);
  // A successful reply's rows put into the rows on show as succeeded() decides; false when the reply
  // was dropped (nothing changed).
  template <class Row>
  bool take(const Request& request, std::vector<Row> rows, std::vector<Row>& shown) {
    switch (succeeded(request, !rows.empty())) {
      case Apply::Drop: return false;
      case Apply::Replace: shown = std::move(rows); return true;
      case Apply::Append:
        shown.insert(shown.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        return true;
    }
    return false;
  }
  // A failed reply (refused or not delivered): nothing moves.
  void failed(const Request& request);

  int64_t loadedPage() const { return loadedPage_; }

 private:
  bool current(const Request& request) const { return request.generation == generation_; }
  void settle(const Request& request);

  bool emptyPageCounts_ = false;
  int64_t loadedPage_ = 0;
  uint64_t generation_ = 0;
  std::optional<int64_t> moreInFlight_;
};

/*
 * Decides what a reply to a paged request may do to the list, by matching its page and generation
 * against the pager's counters, so callers must hand back the Request they were given.
 */
#include "view/common/ListPaging.h"

ListPaging::Request ListPaging::refresh() {
  ++generation_;
  // A pull-up of the earlier generation will be dropped; it no longer holds the next pull-up back.
  moreInFlight_.reset();
  return {1, generation_};
}

std::optional<ListPaging::Request> ListPaging::loadMore() {
  if (moreInFlight_) return std::nullopt;
  const Request request{loadedPage_ + 1, generation_};
  moreInFlight_ = request.page;
  return request;
}

void ListPaging::settle(const Request& request) {
  if (current(request) && moreInFlight_ && *moreInFlight_ == request.page) moreInFlight_.reset();
}

ListPaging::Apply ListPaging::succeeded(const Request& request, bool hasRows) {
  settle(request);
  if (!current(request)) return Apply::Drop;
  if (request.page == 1) {
    loadedPage_ = 1;
    return Apply::Replace;
  }
  // With page 3 loaded, a pull-down and then a pull-up ask for pages 1 and 4; once page 1 has
  // landed, 4 is not 1 + 1 and is dropped.
  if (request.page != loadedPage_ + 1) return Apply::Drop;
  if (hasRows || emptyPageCounts_) loadedPage_ = request.page;
  return Apply::Append;
}

void ListPaging::failed(const Request& request) { settle(request); }

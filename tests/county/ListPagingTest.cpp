// The paging of the pulled lists, as a table of pull sequences.
#include "view/common/ListPaging.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace county_test {
namespace {

// Plays a sequence on a list of pages of `pageRows` rows each (`lastPage` pages in all): "R" a
// pull-down, "M" a pull-up, each answered at once, "r"/"m" the same answered with a failure.
// Returns the rows on show as page numbers, one per row.
std::vector<int64_t> play(const std::string& steps, int64_t lastPage, ListPaging& paging) {
  std::vector<int64_t> rows;
  for (char step : steps) {
    std::optional<ListPaging::Request> request;
    if (step == 'R' || step == 'r') request = paging.refresh();
    if (step == 'M' || step == 'm') request = paging.loadMore();
    if (!request) continue;
    if (step == 'r' || step == 'm') {
      paging.failed(*request);
      continue;
    }
    const bool hasRows = request->page <= lastPage;
    std::vector<int64_t> page(hasRows ? 2 : 0, request->page);
    switch (paging.succeeded(*request, hasRows)) {
      case ListPaging::Apply::Replace: rows = page; break;
      case ListPaging::Apply::Append: rows.insert(rows.end(), page.begin(), page.end()); break;
      case ListPaging::Apply::Drop: break;
    }
  }
  return rows;
}

// A pull sequence, the rows it leaves on show and the last page loaded.
struct Case {
  const char* steps;
  std::vector<int64_t> rows;
  int64_t loaded;
};

void expectPlays(const std::vector<Case>& table, int64_t lastPage, bool emptyPageCounts) {
  for (const auto& c : table) {
    ListPaging paging(emptyPageCounts);
    EXPECT_EQ(play(c.steps, lastPage, paging), c.rows) << c.steps;
    EXPECT_EQ(paging.loadedPage(), c.loaded) << c.steps;
  }
}

TEST(ListPaging, NoPullSequenceDuplicatesOrSkipsAPage) {
  expectPlays(
      {
          {"R", {1, 1}, 1},
          {"RMM", {1, 1, 2, 2, 3, 3}, 3},
          {"RMm", {1, 1, 2, 2}, 2},         // a failed pull-up keeps the counter
          {"RMmM", {1, 1, 2, 2, 3, 3}, 3},  // and the next one asks the same page again
          {"RMMR", {1, 1}, 1},              // a pull-down starts over
          {"RmR", {1, 1}, 1},               // a failed pull-up never makes the pull-down append
          {"rM", {1, 1}, 1},                // a failed first page: the pull-up asks page 1
          {"rMM", {1, 1, 2, 2}, 2},
          {"RMMMMM", {1, 1, 2, 2, 3, 3}, 3},  // past the end: nothing added, the counter stays
      },
      3, false);
}

TEST(ListPaging, ListsWithoutAnEndCountAnEmptyPage) {
  expectPlays(
      {
          {"RMMMM", {1, 1, 2, 2}, 5},  // each empty page past the end moves the counter on
          {"RMMmM", {1, 1, 2, 2}, 4},  // a failed one does not
          {"RMMMR", {1, 1}, 1},        // a pull-down starts over
          {"rM", {1, 1}, 1},           // a failed first page: the pull-up asks page 1
      },
      2, true);
}

TEST(ListPaging, RepliesThatANewerPullSupersededAreDropped) {
  ListPaging paging;
  auto first = paging.refresh();
  ASSERT_EQ(paging.succeeded(first, true), ListPaging::Apply::Replace);
  auto more = paging.loadMore();
  ASSERT_TRUE(more);
  EXPECT_EQ(more->page, 2);
  // A second pull-up while the first is on its way asks nothing.
  EXPECT_FALSE(paging.loadMore());
  auto again = paging.refresh();
  // The pull-up's page 2 arrives after the pull-down was sent: dropped.
  EXPECT_EQ(paging.succeeded(*more, true), ListPaging::Apply::Drop);
  EXPECT_EQ(paging.loadedPage(), 1);
  // An older pull-down's reply arriving late is dropped too.
  auto newest = paging.refresh();
  EXPECT_EQ(paging.succeeded(again, true), ListPaging::Apply::Drop);
  EXPECT_EQ(paging.succeeded(newest, true), ListPaging::Apply::Replace);
  // The superseded pull-up no longer holds the next one back.
  auto next = paging.loadMore();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->page, 2);
}

}  // namespace
}  // namespace county_test

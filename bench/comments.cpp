// Comments: turning 1,000 comments of three nested quotes each from the server's HTML into records,
// a comment list of 500 such rows laid out (one reload, then scrolling through every row a screen
// at a time: each row measures its parts and builds its quote boxes), and one further page of a
// thread with 150, 1,500 and 15,000 comments open, which should cost the same however many are open.
#include "lib/DataCenter/models/content/CommentModel.h"
#include "program/InterfaceFiles.h"
#include "view/comments/CommentController.h"

#include "Ratios.h"
#include "StationScreen.h"
#include "platform/ui/Nib.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>

namespace {

constexpr int kParsed = 1000;
constexpr int kRows = 500;

// A comment quoting three earlier ones, as the server writes it.
std::string threeQuoteHtml(int i) {
  std::string html;
  const char* names[] = {"王师傅release", "小雨点", "城东张先生"};
  for (int k = 0; k < 3; ++k)
    html = "<div class=\"content\">" + html + "<span class=\"blue f12\">" + names[k] + " 于 2026-12-0" +
           std::to_string(k + 1) + " 10:2" + std::to_string(k) + " 发表</span>第" + std::to_string(i) +
           "条评论引用的第" + std::to_string(k) + "段文字，照片里的老街还是那个味道。</div>";
  return html + "<span></span><pre>拍得真好，家门口的变化看得见。这是第" + std::to_string(i) + "条。</pre>";
}

Json benchComments(int n) {
  Json rows = Json::array();
  for (int i = 0; i < n; ++i)
    rows.push_back({{"id", std::to_string(50000 + i)},
                    {"commentid", "content_12-1-1"},
                    {"content", threeQuoteHtml(i)},
                    {"username", "读者" + std::to_string(i)},
                    {"avatar", "http://127.0.0.1:1/a.png"},
                    {"creat_at", std::to_string(1700000000 - i * 60)}});
  return rows;
}

}  // namespace

static void BM_ParseThreeQuoteComments(benchmark::State& state) {
  const Json rows = benchComments(kParsed);
  size_t parts = 0;
  for (auto _ : state) {
    auto comments = modelsFromArray<CommentModel>(rows);
    parts = 0;
    for (const auto& c : comments) parts += c->content.size();
    benchmark::DoNotOptimize(parts);
  }
  state.counters["comments"] = kParsed;
  state.counters["parts"] = static_cast<double>(parts);
}
BENCHMARK(BM_ParseThreeQuoteComments)->Unit(benchmark::kMillisecond);

static void BM_CommentListLayout(benchmark::State& state) {
  bench::StationScreen screen;
  if (!screen.started()) return state.SkipWithError("the station did not start");
  const Json rows = benchComments(kRows);
  screen.serve(CommentController::kAction, [&rows](const station::Request&) {
    return station::Reply::ok({{"lists", rows}});
  });
  auto list = std::make_shared<CommentController>();
  list->setCommentid("content_12-1-1");
  screen.show(list);
  screen.loop().runUntil([&] { return list->comments().size() == static_cast<size_t>(kRows); }, 30);
  auto table = list->tableView.lock();
  if (!table || list->comments().size() != static_cast<size_t>(kRows))
    return state.SkipWithError("the list did not load");
  for (auto _ : state) bench::reloadAndScrollThrough(*table);
  state.counters["rows"] = kRows;
}
BENCHMARK(BM_CommentListLayout)->Unit(benchmark::kMillisecond);

namespace {

constexpr int kFurtherPages = 16;

// The main thread's processor time: the screen's own work on a page, without the wait for the
// station (which runs in this process, on its own threads).
double mainThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

// One further page pulled up (the mean of sixteen) in a thread of `open` comments already shown. The
// station hands the whole opened thread over as its first page, so that opening 15,000 comments
// does not take 1,000 requests; every further page holds a page's 15 comments.
static void BM_CommentFurtherPage(benchmark::State& state) {
  const auto open = static_cast<size_t>(state.range(0));
  bench::StationScreen screen;
  if (!screen.started()) return state.SkipWithError("the station did not start");
  const Json opened = benchComments(static_cast<int>(open));
  const Json page = benchComments(CommentController::kPageSize);
  screen.serve(CommentController::kAction, [&](const station::Request& request) {
    const bool first = request.params.value("page", 1) <= 1;
    return station::Reply::ok({{"lists", first ? opened : page}});
  });
  auto& loop = screen.loop();
  for (auto _ : state) {
    auto list = std::make_shared<CommentController>();
    list->setCommentid("content_12-1-1");
    screen.show(list);
    loop.runUntil([&] { return list->comments().size() == open; }, 60);
    if (list->comments().size() != open) return state.SkipWithError("the thread did not open");
    const double start = mainThreadSeconds();
    for (int i = 1; i <= kFurtherPages; ++i) {
      list->footerRereshing();
      const size_t want = open + static_cast<size_t>(i * CommentController::kPageSize);
      loop.runUntil([&] { return list->comments().size() == want; }, 30);
      if (list->comments().size() != want) return state.SkipWithError("a further page did not come");
    }
    state.SetIterationTime((mainThreadSeconds() - start) / kFurtherPages);
    screen.window().setRootViewController(nullptr);
    loop.drain();
  }
  state.counters["comments"] = static_cast<double>(open);
}
// Fixed counts: every run first opens the whole thread (outside the time).
BENCHMARK(BM_CommentFurtherPage)
    ->Arg(150)
    ->Arg(1'500)
    ->Arg(15'000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3);

namespace {

const bool kPairs = [] {
  bench::compare("comment further page, 1,500 comments / 150", "BM_CommentFurtherPage/1500/iterations:3/manual_time",
                 "BM_CommentFurtherPage/150/iterations:3/manual_time", 1.5, bench::Clock::MainThreadCpu);
  bench::compare("comment further page, 15,000 comments / 150", "BM_CommentFurtherPage/15000/iterations:3/manual_time",
                 "BM_CommentFurtherPage/150/iterations:3/manual_time", 1.5, bench::Clock::MainThreadCpu);
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  // The screens register as in the program, the first time one is asked for.
  ui::Nib::setRegistrations(&registerInterfaceFiles);
  // The screens log every missing picture; the figures stay readable without them.
  if (!std::freopen("/dev/null", "w", stderr)) return 1;
  return bench::runMain(argc, argv);
}

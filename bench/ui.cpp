#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

using foundation::ManualClock;
using foundation::RunLoop;

namespace {
// A window with rows of labelled cells, about as deep and wide as a long news list.
ui::WindowRef makeScreen(int rows) {
  auto window = std::make_shared<ui::Window>();
  auto content = std::make_shared<ui::View>(window->bounds());
  window->addSubview(content);
  for (int i = 0; i < rows; ++i) {
    auto cell = std::make_shared<ui::View>(ui::Rect(0, i * 80.0, 375, 80));
    auto title = std::make_shared<ui::Label>(ui::Rect(10, 10, 355, 20));
    title->setText("新闻标题 " + std::to_string(i));
    auto time = std::make_shared<ui::Label>(ui::Rect(10, 50, 100, 20));
    time->setText("3分钟前");
    cell->addSubview(title);
    cell->addSubview(time);
    content->addSubview(cell);
  }
  return window;
}
}  // namespace

// Finding a view by its text (what every driver step does) in a screen of N rows.
static void BM_DriverFindByText(benchmark::State& state) {
  ManualClock clock;
  RunLoop loop(clock);
  auto window = makeScreen(static_cast<int>(state.range(0)));
  ui::Driver driver(window);
  for (auto _ : state) benchmark::DoNotOptimize(driver.find("新闻标题 0"));
}
BENCHMARK(BM_DriverFindByText)->Arg(20)->Arg(200);

// Dumping the view tree, as the shell does after each command.
static void BM_DumpViewTree(benchmark::State& state) {
  ManualClock clock;
  RunLoop loop(clock);
  auto window = makeScreen(static_cast<int>(state.range(0)));
  ui::Driver driver(window);
  for (auto _ : state) benchmark::DoNotOptimize(driver.dump());
}
BENCHMARK(BM_DumpViewTree)->Arg(20)->Arg(200);

// Measuring a paragraph of mixed text wrapped to a cell's width.
static void BM_MeasureParagraph(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 20; ++i) text += "本台记者报道 Report 2026 ";
  ui::Font font = ui::Font::systemFont(15);
  for (auto _ : state) benchmark::DoNotOptimize(ui::TextMeasurer::boundingSize(text, font, 355));
}
BENCHMARK(BM_MeasureParagraph);

BENCHMARK_MAIN();

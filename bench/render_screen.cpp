#include "platform/foundation/ServiceHost.h"
#include "platform/render/Canvas.h"
#include "platform/render/ViewRenderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

using render::Canvas;
using render::Color;

namespace {

const char* const kTitles[] = {
    "新闻联播 Evening News", "今日说法",      "FM 101.8 音乐广播", "天气预报 Weather",
    "体育新闻：全运会开幕",  "少儿频道 Kids", "财经频道 Finance",  "都市晚报 City",
};
const char* const kDetails[] = {
    "每天晚上七点准时播出，带您了解国内外大事 Every night at seven",
    "法律故事与案例分析，主持人带您走进法庭 Law and order stories told plainly",
    "Non-stop music all day long with 主持人 live requests and 热门歌曲排行榜",
};

// Thumbnails of 180×120 pixels, decoded once as the named-image cache would.
std::vector<ui::ImageRef> thumbnails() {
  std::vector<ui::ImageRef> list;
  for (int i = 0; i < 8; ++i) {
    Canvas source(90, 60, 2);
    for (int band = 0; band < 6; ++band)
      source.fillRect({0, band * 10.0, 90, 10}, Color(0.1 * i, 0.15 * band, 1 - 0.08 * i));
    auto image = ui::Image::withData(source.pngData(), 2);
    image->rgba();
    list.push_back(image);
  }
  return list;
}

std::shared_ptr<ui::Label> label(const ui::Rect& frame, const std::string& text, ui::Font font, ui::Color color,
                                 int lines = 1) {
  auto l = std::make_shared<ui::Label>(frame);
  l->setText(text);
  l->setFont(font);
  l->setTextColor(color);
  l->setNumberOfLines(lines);
  return l;
}

// A full screen as the application builds it: a window with a navigation controller (title and a
// bar button), a banner with a caption and page dots, eight list rows (thumbnail with a border,
// title with a coloured range, two-line detail, a rounded badge button, separator; every third row
// faded), and a tab bar of five buttons: about 70 views.
struct BenchScreen {
  // Each screen is drawn in an application of its own, which ends after its window.
  foundation::ServiceHost services;
  ui::WindowRef window;
  std::shared_ptr<ui::NavigationController> navigation;

  BenchScreen() {
    auto images = thumbnails();
    auto screen = std::make_shared<ui::ViewController>();
    screen->setTitle("广播电视台 Radio & TV");
    screen->navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle("分享"));
    ui::View* root = screen->view();
    root->setBackgroundColor(ui::Color::white());

    auto banner = std::make_shared<ui::ImageView>(ui::Rect(12, 72, 351, 90));
    banner->setImage(images[1]);
    banner->setContentMode(ui::ContentMode::ScaleAspectFill);
    banner->setClipsToBounds(true);
    banner->layer().cornerRadius = 8;
    auto caption = label({0, 60, 351, 30}, "直播：全国广播电视节目颁奖晚会 Live tonight", ui::Font::systemFont(15),
                         ui::Color::white());
    caption->setBackgroundColor(ui::Color(0, 0, 0, 0.45));
    banner->addSubview(caption);
    auto dots = std::make_shared<ui::PageControl>();
    dots->setFrame({250, 60, 100, 30});
    dots->setNumberOfPages(4);
    dots->setCurrentPage(1);
    banner->addSubview(dots);
    root->addSubview(banner);

    for (int row = 0; row < 8; ++row) {
      auto cell = ui::View::make(ui::Rect(0, 170 + row * 56.0, 375, 56));
      cell->setClipsToBounds(true);
      cell->setBackgroundColor(row % 2 ? ui::Color::white() : ui::Color::rgb255(248, 248, 250));
      if (row % 3 == 2) cell->setAlpha(0.6);
      auto thumb = std::make_shared<ui::ImageView>(ui::Rect(12, 8, 60, 40));
      thumb->setImage(images[static_cast<size_t>(row)]);
      thumb->setContentMode(ui::ContentMode::ScaleAspectFill);
      thumb->layer().borderWidth = 0.5;
      thumb->layer().borderColor = ui::Color::rgb255(220, 220, 220);
      thumb->layer().cornerRadius = 4;
      cell->addSubview(thumb);
      auto title = std::make_shared<ui::Label>(ui::Rect(80, 4, 230, 20));
      ui::AttributedString text(kTitles[row]);
      if (row % 2 == 0) text.addColor(ui::Color::rgb255(200, 30, 40), 0, 2);
      title->setAttributedText(text);
      title->setFont(ui::Font::boldSystemFont(16));
      cell->addSubview(title);
      cell->addSubview(
          label({80, 24, 230, 31}, kDetails[row % 3], ui::Font::systemFont(13), ui::Color::rgb255(120, 120, 120), 2));
      auto badge = std::make_shared<ui::Button>(ui::Rect(320, 18, 44, 20));
      badge->setBackgroundColor(ui::Color::rgb255(200, 30, 40));
      badge->layer().cornerRadius = 10;
      badge->setTitle(row % 2 ? "直播" : "LIVE", ui::ControlStateNormal);
      badge->titleLabel().setFont(ui::Font::systemFont(11));
      cell->addSubview(badge);
      auto line = ui::View::make(ui::Rect(80, 55.5, 295, 0.5));
      line->setBackgroundColor(ui::Color::rgb255(225, 225, 225));
      cell->addSubview(line);
      root->addSubview(cell);
    }

    auto tabs = ui::View::make(ui::Rect(0, 618, 375, 49));
    tabs->setBackgroundColor(ui::Color::rgb255(250, 250, 250));
    const char* const names[] = {"首页", "直播", "点播", "Radio", "我的"};
    for (int i = 0; i < 5; ++i) {
      auto tab = std::make_shared<ui::Button>(ui::Rect(i * 75.0, 0, 75, 49));
      tab->setTitle(names[i], ui::ControlStateNormal);
      tab->setTitleColor(i == 0 ? ui::Color::rgb255(200, 30, 40) : ui::Color::rgb255(140, 140, 140),
                         ui::ControlStateNormal);
      tab->setImage(ui::Image::named("tab_icon_" + std::to_string(i)), ui::ControlStateNormal);
      tabs->addSubview(tab);
    }
    root->addSubview(tabs);

    navigation = std::make_shared<ui::NavigationController>(screen);
    window = std::make_shared<ui::Window>();
    window->setBackgroundColor(ui::Color::white());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
  }
};

BenchScreen& benchScreen() {
  static BenchScreen screen;
  return screen;
}

}  // namespace

// Drawing the application's screen from its view tree (status bar and overlays included), the
// canvas included.
static void BM_RenderScreenFromViewTree(benchmark::State& state) {
  auto& screen = benchScreen();
  render::ViewRenderer renderer;
  for (auto _ : state) {
    Canvas canvas = renderer.renderApplication();
    benchmark::DoNotOptimize(canvas.pixel(0, 0));
  }
  // TVAPP_RENDER_SAMPLE=file.png keeps a copy of the screen to look at.
  if (const char* sample = std::getenv("TVAPP_RENDER_SAMPLE")) render::renderWindowToPng(*screen.window, sample);
}
BENCHMARK(BM_RenderScreenFromViewTree)->Unit(benchmark::kMillisecond);

// What one screenshot costs: drawing the view tree and writing the PNG bytes.
static void BM_ScreenshotFromViewTree(benchmark::State& state) {
  benchScreen();
  render::ViewRenderer renderer;
  for (auto _ : state) benchmark::DoNotOptimize(renderer.renderApplication().pngData());
}
BENCHMARK(BM_ScreenshotFromViewTree)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

#include "platform/render/Canvas.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

using render::Canvas;
using render::Color;
using render::ContentMode;
using render::Font;
using render::TextStyle;

namespace {

// Ten thumbnails of 180×120 pixels (90×60 points at scale 2), each a gradient, decoded once as the
// named-image cache would.
const std::vector<ui::ImageRef>& thumbnails() {
  static const std::vector<ui::ImageRef> images = [] {
    std::vector<ui::ImageRef> list;
    for (int i = 0; i < 10; ++i) {
      Canvas source(90, 60, 2);
      for (int band = 0; band < 6; ++band)
        source.fillRect({0, band * 10.0, 90, 10}, Color(0.1 * i, 0.15 * band, 1 - 0.08 * i));
      source.fillRect({30, 15, 30, 30}, Color(1, 1, 1, 0.6), 15);
      auto image = ui::Image::withData(source.pngData(), 2);
      image->rgba();
      list.push_back(image);
    }
    return list;
  }();
  return images;
}

const char* const kTitles[] = {
    "新闻联播 Evening News", "今日说法",         "FM 101.8 音乐广播", "天气预报 Weather", "体育新闻：全运会开幕",
    "少儿频道 Kids",         "财经频道 Finance", "都市晚报 City",     "戏曲 Opera 经典",  "纪录片《家乡》",
};
const char* const kDetails[] = {
    "每天晚上七点准时播出，带您了解国内外大事 Every night at seven",
    "法律故事与案例分析，主持人带您走进法庭 Law and order stories told plainly",
    "Non-stop music all day long with 主持人 live requests and 热门歌曲排行榜",
};

// A full screen: status bar, navigation bar, eight list rows with thumbnails, a banner and a tab
// bar — about 40 rectangles, 30 text boxes and 10 images.
void drawScreen(Canvas& canvas) {
  const auto& images = thumbnails();
  canvas.clear(Color::white());
  // Status and navigation bars.
  canvas.fillRect({0, 0, 375, 64}, Color::rgb8(200, 30, 40));
  TextStyle status;
  status.font = Font::system(12, true);
  status.color = Color::white();
  status.alignment = render::TextAlignment::Center;
  canvas.drawText("9:41 中国移动", {0, 0, 375, 20}, status);
  TextStyle title = status;
  title.font = Font::system(18, true);
  canvas.drawText("广播电视台 Radio & TV", {60, 20, 255, 44}, title);
  canvas.drawImageTinted(*images[0], {12, 30, 24, 24}, ContentMode::ScaleAspectFit, Color::white());

  // Banner with a shadow and rounded corners.
  canvas.drawShadow({12, 72, 351, 90}, render::Shadow{Color(0, 0, 0, 0.3), {0, 2}, 4}, 8);
  canvas.save();
  canvas.clip({12, 72, 351, 90}, 8);
  canvas.drawImage(*images[1], {12, 72, 351, 90}, ContentMode::ScaleAspectFill);
  canvas.fillRect({12, 132, 351, 30}, Color(0, 0, 0, 0.45));
  TextStyle banner;
  banner.font = Font::system(15);
  banner.color = Color::white();
  canvas.drawText("直播：全国广播电视节目颁奖晚会 Live tonight", {20, 132, 335, 30}, banner);
  canvas.restore();

  // List rows.
  TextStyle rowTitle;
  rowTitle.font = Font::system(16, true);
  rowTitle.color = Color::rgb8(34, 34, 34);
  TextStyle rowDetail;
  rowDetail.font = Font::system(13);
  rowDetail.color = Color::rgb8(120, 120, 120);
  rowDetail.numberOfLines = 2;
  rowDetail.verticalAlignment = render::VerticalAlignment::Top;
  TextStyle badge;
  badge.font = Font::system(11);
  badge.color = Color::white();
  badge.alignment = render::TextAlignment::Center;
  for (int row = 0; row < 8; ++row) {
    double y = 170 + row * 52.0;
    canvas.save();
    canvas.translate(0, y);
    canvas.clip({0, 0, 375, 52});  // cells clip, which also keeps their opacity group small
    canvas.beginLayer(row % 3 == 2 ? 0.6 : 1);
    canvas.fillRect({0, 0, 375, 52}, row % 2 ? Color::white() : Color::rgb8(248, 248, 250));
    canvas.drawImage(*images[(row + 2) % images.size()], {12, 6, 60, 40}, ContentMode::ScaleAspectFill);
    canvas.strokeBorder({12, 6, 60, 40}, 0.5, Color::rgb8(220, 220, 220), 4);
    rowTitle.attributes.clear();
    if (row % 2 == 0) rowTitle.attributes.push_back({0, 2, Color::rgb8(200, 30, 40), std::nullopt});
    canvas.drawText(kTitles[row], {80, 3, 230, 20}, rowTitle);
    canvas.drawText(kDetails[row % 3], {80, 21, 230, 31}, rowDetail);
    canvas.fillRect({320, 16, 44, 20}, Color::rgb8(200, 30, 40), 10);
    canvas.drawText(row % 2 ? "直播" : "LIVE", {320, 16, 44, 20}, badge);
    canvas.fillRect({80, 51.5, 295, 0.5}, Color::rgb8(225, 225, 225));
    canvas.restore();
    canvas.restore();
  }

  // Tab bar.
  canvas.fillRect({0, 618, 375, 49}, Color::rgb8(250, 250, 250));
  canvas.fillRect({0, 618, 375, 0.5}, Color::rgb8(200, 200, 200));
  const char* const tabs[] = {"首页", "直播", "点播", "Radio", "我的"};
  TextStyle tab;
  tab.font = Font::system(10);
  tab.alignment = render::TextAlignment::Center;
  for (int i = 0; i < 5; ++i) {
    double x = i * 75.0;
    tab.color = i == 0 ? Color::rgb8(200, 30, 40) : Color::rgb8(140, 140, 140);
    canvas.fillRect({x + 25, 622, 25, 25}, tab.color.withAlpha(0.15), 6);
    canvas.drawText(tabs[i], {x, 650, 75, 14}, tab);
  }
  canvas.drawImage(*ui::Image::named("no_such_nav_icon"), {339, 30, 24, 24});
}

}  // namespace

// Drawing one full 375×667 screen at scale 2, the canvas included.
static void BM_DrawScreen(benchmark::State& state) {
  thumbnails();
  for (auto _ : state) {
    Canvas canvas(375, 667, 2);
    drawScreen(canvas);
    benchmark::DoNotOptimize(canvas.pixel(0, 0));
  }
  // TVAPP_RENDER_SAMPLE=file.png keeps a copy of the screen to look at.
  if (const char* sample = std::getenv("TVAPP_RENDER_SAMPLE")) {
    Canvas canvas(375, 667, 2);
    drawScreen(canvas);
    canvas.writePng(sample);
  }
}
BENCHMARK(BM_DrawScreen)->Unit(benchmark::kMillisecond);

// Encoding that screen as PNG bytes.
static void BM_EncodeScreenPng(benchmark::State& state) {
  Canvas canvas(375, 667, 2);
  drawScreen(canvas);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string png = canvas.pngData();
    bytes = png.size();
    benchmark::DoNotOptimize(png);
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeScreenPng)->Unit(benchmark::kMillisecond);

// Drawing and encoding: what one screenshot costs.
static void BM_Screenshot(benchmark::State& state) {
  thumbnails();
  for (auto _ : state) {
    Canvas canvas(375, 667, 2);
    drawScreen(canvas);
    benchmark::DoNotOptimize(canvas.pngData());
  }
}
BENCHMARK(BM_Screenshot)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

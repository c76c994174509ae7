// The screen tour's reading of what tvapp printed and drew: which lines and which pixels make a
// finding, and which are what the screen is meant to show.
#include "program/ScreenTour.h"
#include "support/TempDir.h"

#include "platform/foundation/Paths.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace screen_tour {
namespace {

// A screen picture of 375 × 667 points at scale 2, white unless painted.
struct Picture {
  static constexpr int kWidth = 750, kHeight = 1334;
  std::vector<uint8_t> rgba = std::vector<uint8_t>(size_t(kWidth) * kHeight * 4, 255);
  void paint(const ui::Rect& points, uint8_t r, uint8_t g, uint8_t b) {
    for (int y = int(points.minY() * 2); y < int(points.maxY() * 2); ++y)
      for (int x = int(points.minX() * 2); x < int(points.maxX() * 2); ++x) {
        uint8_t* p = &rgba[(size_t(y) * kWidth + x) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
      }
  }
  std::vector<ui::Rect> black(const std::vector<ui::Rect>& pictures = {}, const std::vector<ui::Rect>& videos = {}) {
    return blackAreas(rgba, kWidth, kHeight, 2, pictures, videos);
  }
  bool blank() const { return isBlank(rgba, kWidth, kHeight, 2); }
};

TEST(ScreenTourChecks, LargeBlackOutsidePicturesAndVideosIsFound) {
  Picture below;
  below.paint({0, 300, 375, 367}, 0, 0, 0);  // the black below a short table
  auto areas = below.black();
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_TRUE(areas[0].contains({187, 500}));
  EXPECT_GE(areas[0].height(), 350);
  // Inside a picture it is what the picture shows.
  EXPECT_TRUE(below.black({{0, 280, 375, 387}}).empty());
  // A black band along a video is the player's surround; a video elsewhere changes nothing.
  EXPECT_TRUE(below.black({}, {{0, 100, 375, 200}}).empty());
  EXPECT_EQ(below.black({}, {{0, 20, 375, 60}}).size(), 1u);

  // Small black shapes (an icon, the strokes of a heading) are no area.
  Picture small;
  small.paint({100, 100, 40, 40}, 0, 0, 0);
  for (int i = 0; i < 20; ++i) small.paint({20.0 + i * 12, 300, 6, 30}, 0, 0, 0);
  small.paint({0, 400, 375, 260}, 10, 10, 10);  // dark grey is not pure black
  EXPECT_TRUE(small.black().empty());
}

TEST(ScreenTourChecks, AScreenWithNothingBelowItsBarsIsBlank) {
  Picture empty;
  empty.paint({0, 0, 375, 64}, 200, 30, 30);  // status and navigation bars
  EXPECT_TRUE(empty.blank());
  Picture shows = empty;
  shows.paint({150, 300, 60, 60}, 30, 120, 200);
  EXPECT_FALSE(shows.blank());
}

// A page still being drawn is judged by the wait just before the picture alone: an earlier step's
// shorter wait that ran out while the engine started says nothing of the picture.
TEST(ScreenTourChecks, AnUndrawnPageIsTheLastWaitsWord) {
  testing_support::TempDir pictures;
  ASSERT_TRUE(foundation::paths::writeFileAtomically(pictures.file("page.png"),
                                                     ui::Image::filled(750, 1334, 0x3366ccff)->pngData()));
  const Stop page{"page", "tap 新闻"};
  auto pageFindings = [&](const std::string& output) {
    size_t found = 0;
    for (const auto& f : readTour(output, {page}, pictures.path())) found += f.kind == "web page";
    return found;
  };
  const std::string earlier =
      "> # stop page\n"
      "> idle\n"
      "idle: a web page is still being drawn after 10 seconds\n"
      "> tap 新闻\n"
      "> idle 60.00\n";
  const std::string picture = "> screenshot " + pictures.file("page.png") + "\n";
  EXPECT_EQ(pageFindings(earlier + picture), 0u);
  EXPECT_EQ(pageFindings(earlier + "idle: a web page is still being drawn after 60 seconds\n" + picture), 1u);
}

TEST(ScreenTourChecks, OutputLinesBecomeFindingsOfTheirStop) {
  const std::vector<Stop> stops = {{"first", "tap 新闻"}, {"hotline", "tap 便民热线", "tap 取消", "拨打"}};
  const std::string output =
      "> # stop first\n"
      "> tap 新闻\n"
      "tap: nothing on screen shows \"新闻\"\n"
      "2026-12-14 10:00:00.000 [info] missing picture: timing_check\n"
      "2026-12-14 10:00:00.000 [info] text cut in /pics/first.png: \"签到成功，获得10个积分\" shows \"签到成功\" in "
      "progress HUD {100, 300, 175, 40}\n"
      "2026-12-14 10:00:00.000 [info] text ended with an ellipsis in /pics/first.png: \"累计获得小Pemmo：\" in Label "
      "{15, 64, 110, 44}\n"
      "2026-12-14 10:00:00.000 [info] text ended with an ellipsis in /pics/first.png: \"第十二届城市马拉松鸣枪开跑 "
      "两万名跑者穿越老城区\" in Label {15, 300, 345, 24}\n"
      "> check\n"
      "check: 5 touch targets\n"
      "check: TabView \"体育\" at 337.5,82 is covered by Button image=news_rss_add\n"
      "check: picture 0 64 375 200 ImageView\n"
      "> # stop hotline\n"
      "> check\n"
      "check: 0 touch targets; an alert covers the screen: 是否拨打96110文明热线？\n"
      "> tap 取消\n"
      "> check\n"
      "check: 0 touch targets; an alert covers the screen: 温馨提示 菜单不存在\n";
  const auto findings = readTour(output, stops, "/nowhere");
  std::vector<std::string> said;
  for (const auto& f : findings) said.push_back(toString(f));
  const std::vector<std::string> expected = {
      "[first] step: tap: nothing on screen shows \"新闻\"",
      "[first] missing picture: timing_check",
      "[first] cut text: \"签到成功，获得10个积分\" shows \"签到成功\" in progress HUD {100, 300, 175, 40}",
      "[first] cut text: ends in an ellipsis: \"累计获得小Pemmo：\" in Label {15, 64, 110, 44}",
      "[first] covered: TabView \"体育\" at 337.5,82 is covered by Button image=news_rss_add",
      "[hotline] alert: 温馨提示 菜单不存在",
      "[first] step: no picture was taken",
      "[hotline] step: no picture was taken",
  };
  EXPECT_EQ(said, expected);

  // A stop that names what its screen shows and what it must not: read in the view tree printed
  // after the command before its picture.
  Stop sheet{"sheet", "tap 写评论...\nback"};
  sheet.shows = "写评论...";
  sheet.hides = "发送";
  const std::string sheetOutput =
      "> # stop sheet\n"
      "> back\n"
      "  Button {20, 620, 245, 34} \"写评论...\"\n"
      "  Button {295, 92, 70, 30} \"发送\"\n"
      "> screenshot /nowhere/sheet.png\n"
      "  Button {295, 92, 70, 30} \"不算\"\n";
  said.clear();
  for (const auto& f : readTour(sheetOutput, {sheet}, "/nowhere")) said.push_back(toString(f));
  EXPECT_EQ(said, (std::vector<std::string>{"[sheet] screen: \"发送\" is still on the screen",
                                            "[sheet] step: no picture was taken"}));
  sheet.shows = "评论成功";
  sheet.hides = "不算";
  said.clear();
  for (const auto& f : readTour(sheetOutput, {sheet}, "/nowhere")) said.push_back(toString(f));
  EXPECT_EQ(said, (std::vector<std::string>{"[sheet] screen: \"评论成功\" is not on the screen",
                                            "[sheet] step: no picture was taken"}));

  // Known faults let their findings pass and say which were met.
  const std::vector<Known> known = {{"covered", "", "TabView \"体育\"", "the \"+\" button"},
                                    {"blank", "traffic", "", "white tables"}};
  std::vector<bool> used;
  const auto unknown = unknownFindings(findings, known, used);
  EXPECT_EQ(unknown.size(), findings.size() - 1);
  EXPECT_EQ(used, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace screen_tour

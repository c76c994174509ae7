#pragma once

// tvapp in a desktop window under a test: the station in the test, the program on an X server of
// its own, the pointer and the keyboard moved by xdotool, and the view tree the shell prints read
// for where things are.
#include "window/DesktopSession.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/Geometry.h"
#include "station/Station.h"
#include "support/ProgramHome.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace window_program {

using desktop_session::App;
using desktop_session::XServer;

// The window's picture at the default scale: two pixels a point.
inline constexpr double kScale = 2;

// How often a test looks again at what it waits for (the window's tree, its pixels, the clipboard,
// a page's answer), and how many looks make the minute it waits at most: a coarser look only adds
// its interval to every wait.
inline constexpr auto kLookInterval = std::chrono::milliseconds(100);
inline constexpr int kLooksInAMinute = 600;

// One line of the shell's view tree with its frame in window points.
struct Node {
  int depth = 0;
  std::string line;
  ui::Rect frame;
};

// The view tree as the shell prints it; frames are summed up the tree (the lists the test touches
// are not scrolled, so their offsets add nothing).
inline std::vector<Node> parseTree(const std::string& text) {
  std::vector<Node> nodes;
  std::vector<ui::Point> origins;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t indent = line.find_first_not_of(' ');
    const size_t open = line.find(" {"), close = line.find('}');
    if (indent == std::string::npos || open == std::string::npos || close == std::string::npos || close < open)
      continue;
    double v[4] = {0, 0, 0, 0};
    if (std::sscanf(line.c_str() + open + 2, "%lf, %lf, %lf, %lf", &v[0], &v[1], &v[2], &v[3]) != 4) continue;
    Node node;
    node.depth = int(indent / 2);
    node.line = line.substr(indent);
    origins.resize(size_t(node.depth) + 1);
    const ui::Point parent = node.depth > 0 ? origins[size_t(node.depth) - 1] : ui::Point{0, 0};
    node.frame = ui::Rect(parent.x + v[0], parent.y + v[1], v[2], v[3]);
    origins[size_t(node.depth)] = node.frame.origin;
    nodes.push_back(node);
  }
  return nodes;
}

// The first view whose line holds `text`, inside the subtree of the first line holding `within`
// (anywhere when empty).
inline std::optional<ui::Rect> findView(const std::vector<Node>& nodes, const std::string& text,
                                        const std::string& within = "") {
  int rootDepth = -1;
  for (const auto& node : nodes) {
    if (rootDepth < 0 && !within.empty()) {
      if (node.line.find(within) != std::string::npos) rootDepth = node.depth;
      continue;
    }
    if (rootDepth >= 0 && node.depth <= rootDepth) break;
    if (node.line.find(text) != std::string::npos) return node.frame;
  }
  return std::nullopt;
}

class WindowProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "xclip", "xprop"})
      ASSERT_TRUE(desktop_session::haveProgram(tool)) << tool << " is missing: scripts/install-deps.sh installs it";
    ASSERT_TRUE(x.start(1000, 1400));
    station.setLogSink([](const std::string&) {});
    ASSERT_TRUE(station.start(0));
    home = dir.file("home");
  }
  // A program the case left running ends by its quit, and its exit status is the case's: a leak, a
  // fault or a screen that outlived its application object on the road the case took fails it. Only
  // one that does not end is killed.
  void TearDown() override {
    if (app.started()) {
      EXPECT_EQ(app.quit(60), 0) << "the program ends by its quit\n" << app.output();
    }
  }
  // An installation that has run this version before: no welcome pages.
  void startedBefore() {
    ASSERT_TRUE(foundation::Bundle::selectEdition("VelMora"));
    ASSERT_TRUE(testing_support::prepareHomeRunBefore(home));
  }
  // How the program's leak check takes the stacks of allocations (see startApp()).
  enum class Stacks { Fast, WholeForWebPages };
  // The program in its window, run before (no welcome pages) and past the start-up advert: use
  // with ASSERT_NO_FATAL_FAILURE.
  void startPastTheAdvert(Stacks stacks = Stacks::Fast, const std::vector<std::string>& environment = {}) {
    startedBefore();
    ASSERT_TRUE(startApp({}, stacks, environment));
    windowId = waitForWindow();
    ASSERT_FALSE(windowId.empty()) << app.output();
    pastTheAdvert();
  }
  // The answer the shell's `js` prints for a script of the page on show (a minute at most).
  std::string pageAnswer(const std::string& script) {
    const size_t from = app.output().size();
    app.send("js " + script);
    const auto at = app.waitForOutput("js: ", 60, from);
    if (!at) return {};
    const std::string all = app.output();
    const size_t end = all.find('\n', *at);
    return all.substr(*at + 4, end == std::string::npos ? std::string::npos : end - *at - 4);
  }
  // The search screen, opened from the side menu, with its field clicked: the field's frame, none
  // when the screen did not show one.
  std::optional<ui::Rect> clickSearchField() {
    app.send("tap menu_toggle");
    app.send("idle 60");
    app.send("tap 搜索");
    const auto nodes = treeWhen([](const auto& n) { return shows(n, "<SearchController>") && shows(n, "TextField"); });
    const auto field = findView(nodes, "TextField");
    if (field) click(*field);
    return field;
  }
  // The program checks for leaks as it ends (with the test's sanitizer options and suppressions),
  // and a leak is a failure of its exit status. It takes the fast unwinder: with whole stacks at
  // every allocation it answers too late for the clicks. A run that shows a web page takes whole
  // stacks all the same: the script engine's libraries have no frame pointers, and the blocks they
  // keep are suppressed by their engine's functions, which a cut stack does not reach.
  bool startApp(std::vector<std::string> more = {}, Stacks stacks = Stacks::Fast,
                const std::vector<std::string>& desktop = {}) {
    std::vector<std::string> args = {"--window", "--home", home, "--config-host", station.hostUrl("config")};
    args.insert(args.end(), more.begin(), more.end());
    std::vector<std::string> environment = {x.environment()};
    environment.insert(environment.end(), desktop.begin(), desktop.end());
    if (const char* given = std::getenv("LSAN_OPTIONS")) {
      std::string options = given;
      if (stacks == Stacks::Fast)
        for (size_t at; (at = options.find(":fast_unwind_on_malloc=0")) != std::string::npos;)
          options.erase(at, std::string(":fast_unwind_on_malloc=0").size());
      environment.push_back("LSAN_OPTIONS=" + options);
    }
    return app.start(args, environment, dir.file("out.txt"));
  }
  // The window's id once it is on the screen.
  std::string waitForWindow() {
    for (int i = 0; i < 600; ++i) {
      // The window's number on a line of its own; xdotool may write a warning line besides.
      std::istringstream found(x.xdotool({"search", "--class", "^tvapp$"}, dir.file("search.txt")));
      for (std::string line; std::getline(found, line);)
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) return line;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
  }
  // A key or a chord ("ctrl+c", "shift+End") on the window.
  void key(const std::string& keys) { x.xdotool({"key", "--delay", "40", keys}, dir.file("xdotool.txt")); }
  // The desktop's clipboard, read and filled by another program as a person's copy and paste. The
  // keys reach the program a moment later on a loaded machine: what it holds once it holds `expected`
  // (a minute at most).
  std::string clipboardOnce(const std::string& expected) {
    std::string text;
    for (int i = 0; i < kLooksInAMinute && text != expected; ++i) {
      if (i > 0) std::this_thread::sleep_for(kLookInterval);
      text = x.run({"xclip", "-selection", "clipboard", "-o"}, dir.file("clipboard.txt"));
    }
    return text;
  }
  void setClipboard(const std::string& text) {
    const std::string file = dir.file("clip-in.txt");
    ASSERT_TRUE(foundation::paths::writeFileAtomically(file, text));
    // xclip stays behind to serve the clipboard, until another program takes it.
    x.run({"xclip", "-selection", "clipboard", "-i", file}, dir.file("clip-out.txt"));
  }
  // The window's title as the window system holds it.
  std::string windowTitle() { return x.run({"xprop", "-id", windowId, "_NET_WM_NAME"}, dir.file("xprop.txt")); }
  // The pointer at a point of the screen (points), inside the window.
  void pointAt(ui::Point p) {
    x.xdotool({"mousemove", "--window", windowId, std::to_string(int(p.x * kScale)), std::to_string(int(p.y * kScale))},
              dir.file("xdotool.txt"));
  }
  void click(const ui::Rect& r) {
    pointAt({r.midX(), r.midY()});
    x.xdotool({"click", "1"}, dir.file("xdotool.txt"));
  }
  // A drag in `steps` moves that rests before the button comes up.
  void drag(ui::Point from, double dx, double dy, int steps = 8) {
    pointAt(from);
    x.xdotool({"mousedown", "1"}, dir.file("xdotool.txt"));
    for (int i = 1; i <= steps; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      pointAt({from.x + dx * i / steps, from.y + dy * i / steps});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    x.xdotool({"mouseup", "1"}, dir.file("xdotool.txt"));
  }
  // The view tree once `ready` holds for it (a minute at most).
  std::vector<Node> treeWhen(const std::function<bool(const std::vector<Node>&)>& ready) {
    std::vector<Node> nodes;
    for (int i = 0; i < kLooksInAMinute; ++i) {
      nodes = parseTree(app.dump());
      if (ready(nodes)) return nodes;
      std::this_thread::sleep_for(kLookInterval);
    }
    return nodes;
  }
  static bool shows(const std::vector<Node>& nodes, const std::string& text) {
    return findView(nodes, text).has_value();
  }
  // Past the start-up advert, by its skip button; the main screen's view tree.
  std::vector<Node> pastTheAdvert() {
    auto nodes = treeWhen([](const auto& n) { return shows(n, "跳过") || shows(n, "image=menu_toggle"); });
    if (auto skip = findView(nodes, "跳过")) click(*skip);
    return treeWhen([](const auto& n) { return !shows(n, "AdvertStartView") && shows(n, "image=menu_toggle"); });
  }

  testing_support::TempDir dir;
  XServer x;
  station::Station station;
  App app;
  std::string home;
  std::string windowId;
};

}  // namespace window_program

// tvapp in a desktop window, used as a person uses it: the pointer and the keyboard moved by
// xdotool, the window's pixels read back from the X server and compared with the renderer's own
// picture of the same screen, and the window closed as a window manager closes it.
#include "window/WindowProgram.h"

#include "platform/ui/Image.h"

#include <cmath>
#include <cstdlib>
#include <set>

namespace window_program {

TEST_F(WindowProgramTest, TheMouseAndTheKeyboardDriveTheScreenTheWindowShowsAsTheRendererDrawsIt) {
  startedBefore();
  ASSERT_TRUE(startApp());
  windowId = waitForWindow();
  ASSERT_FALSE(windowId.empty()) << app.output();
  // The desktop shows the edition's name, as the phone shows it under the icon.
  EXPECT_NE(windowTitle().find("\"维尔莫拉新闻\""), std::string::npos) << windowTitle();
  EXPECT_NE(x.run({"xprop", "-id", windowId, "_NET_WM_ICON"}, dir.file("icon.txt")).find("Icon ("), std::string::npos)
      << "the window has the edition's icon";

  // The start-up line names the keys that go back, and only those.
  const std::string started = app.output();
  EXPECT_NE(started.find("Escape, Alt+Left or the mouse's back button (back)"), std::string::npos) << started;
  EXPECT_EQ(started.find("Return, Escape"), std::string::npos) << started;

  // The start-up advert goes by its skip button.
  auto nodes = pastTheAdvert();
  ASSERT_FALSE(shows(nodes, "AdvertStartView")) << app.output();

  // A drag to the right from the middle of the news opens the side menu; a click opens a row.
  drag({100, 400}, 200, 0);
  nodes = treeWhen(
      [](const auto& n) { return shows(n, "<LeftViewController>") && !shows(n, "<LeftViewController> hidden"); });
  const auto row = findView(nodes, "\"搜索\"", "<LeftViewController>");
  ASSERT_TRUE(row) << app.output();
  click(*row);
  nodes = treeWhen([](const auto& n) { return shows(n, "<SearchController>"); });
  ASSERT_TRUE(shows(nodes, "<SearchController>")) << app.output();

  // The search field takes a click and what the keyboard types; backspace takes a letter back.
  const auto field = findView(nodes, "TextField");  // in the navigation bar
  ASSERT_TRUE(field) << app.output();
  click(*field);
  x.xdotool({"type", "--delay", "40", "busy"}, dir.file("xdotool.txt"));
  x.xdotool({"key", "BackSpace"}, dir.file("xdotool.txt"));
  nodes = treeWhen([](const auto& n) { return shows(n, "TextField") && shows(n, "\"bus\""); });
  ASSERT_TRUE(findView(nodes, "\"bus\"")) << app.output();

  // What the window shows is the renderer's picture of the same screen.
  const std::string picture = dir.file("screen.png");
  const size_t before = app.output().size();
  app.send("screenshot " + picture);
  ASSERT_TRUE(app.waitForOutput("screenshot: " + picture, 30, before)) << app.output();
  auto drawn = ui::Image::withContentsOfFile(picture);
  ASSERT_TRUE(drawn);
  // The window draws a changed screen at its next frame, a moment later on a loaded machine: its
  // pixels are read until they are the picture's (a minute at most).
  int width = 0, height = 0;
  std::vector<uint8_t> shown;
  size_t differing = 0;
  std::set<uint32_t> colours;
  for (int i = 0; i < kLooksInAMinute; ++i) {
    if (i > 0) std::this_thread::sleep_for(kLookInterval);
    shown = x.capture(std::stoul(windowId), width, height);
    if (width != drawn->pixelWidth() || height != drawn->pixelHeight() || shown.size() != drawn->rgba().size())
      continue;
    differing = 0;
    colours.clear();
    for (size_t p = 0; p + 3 < shown.size(); p += 4) {
      int most = 0;
      for (size_t c = 0; c < 3; ++c) most = std::max(most, std::abs(int(shown[p + c]) - int(drawn->rgba()[p + c])));
      if (most > 8) ++differing;
      if (colours.size() < 100) colours.insert(uint32_t(shown[p]) << 16 | uint32_t(shown[p + 1]) << 8 | shown[p + 2]);
    }
    if (double(differing) / double(width * height) < 0.005) break;
  }
  ASSERT_EQ(width, drawn->pixelWidth());
  ASSERT_EQ(height, drawn->pixelHeight());
  ASSERT_EQ(shown.size(), drawn->rgba().size());
  EXPECT_GE(colours.size(), 20u) << "the window shows a screen, not a blank";
  // The status bar's clock may turn a minute between the two pictures.
  EXPECT_LT(double(differing) / double(width * height), 0.005) << differing << " pixels differ";

  // The caret moves by the arrows and text goes where it is; Shift selects, and the selection goes
  // to the desktop's clipboard.
  key("Left");
  x.xdotool({"type", "--delay", "40", "X"}, dir.file("xdotool.txt"));
  nodes = treeWhen([](const auto& n) { return shows(n, "\"buXs\""); });
  ASSERT_TRUE(shows(nodes, "\"buXs\"")) << app.output();
  key("Home");
  key("shift+End");
  key("ctrl+c");
  ASSERT_EQ(clipboardOnce("buXs"), "buXs");
  // What another program copied is pasted over the selection; a click puts the caret where it is.
  setClipboard("粘贴");
  key("ctrl+a");
  key("ctrl+v");
  nodes = treeWhen([](const auto& n) { return shows(n, "\"粘贴\""); });
  ASSERT_TRUE(shows(nodes, "\"粘贴\"")) << app.output();
  const auto box = findView(nodes, "\"粘贴\"");
  ASSERT_TRUE(box);
  click(ui::Rect(box->x() + 1, box->y(), 1, box->height()));
  x.xdotool({"type", "--delay", "40", "Z"}, dir.file("xdotool.txt"));
  key("End");
  key("BackSpace");
  nodes = treeWhen([](const auto& n) { return shows(n, "\"Z粘\""); });
  ASSERT_TRUE(shows(nodes, "\"Z粘\"")) << app.output();
  // A drag across the text selects it; Ctrl+X cuts it to the clipboard.
  drag({box->x() + 2, box->midY()}, box->width() - 4, 0, 4);
  key("ctrl+x");
  EXPECT_EQ(clipboardOnce("Z粘"), "Z粘");
  nodes = treeWhen([](const auto& n) { return shows(n, "TextField") && !shows(n, "\"Z粘\""); });
  EXPECT_FALSE(shows(nodes, "\"Z粘\"")) << "the cut text left the field";

  // The end of standard input leaves the window open: it still takes the keyboard (what is typed
  // and copied reaches the desktop's clipboard); its close button quits in order.
  app.closeInput();
  x.xdotool({"type", "--delay", "40", "Q"}, dir.file("xdotool.txt"));
  key("ctrl+a");
  key("ctrl+c");
  EXPECT_EQ(clipboardOnce("Q"), "Q") << "the window took keys after the end of its input";
  ASSERT_TRUE(app.running()) << app.output();
  x.askToClose(std::stoul(windowId));
  // The status of the program's own end (a killed or crashed program has none).
  EXPECT_EQ(app.waitExit(60), 0) << app.output();
  EXPECT_EQ(app.output().find("AddressSanitizer"), std::string::npos) << app.output();
}

// A kept place that leaves the window mostly off the screen (120 × 180 of 607 × 1080 pixels in
// sight) is not taken as it is: the window comes back onto the screen at its kept size.
TEST_F(WindowProgramTest, AWindowKeptMostlyOffTheScreenComesBackOntoIt) {
  startedBefore();
  ASSERT_TRUE(foundation::paths::writeFileAtomically(home + "/Library/Preferences/window.json",
                                                     R"({"x":880,"y":1220,"width":607,"height":1080})"));
  ASSERT_TRUE(startApp());
  windowId = waitForWindow();
  ASSERT_FALSE(windowId.empty()) << app.output();
  const std::string geometry = x.xdotool({"getwindowgeometry", "--shell", windowId}, dir.file("geometry.txt"));
  int left = -1, top = -1, width = 0, height = 0;
  std::istringstream lines(geometry);
  for (std::string line; std::getline(lines, line);) {
    std::sscanf(line.c_str(), "X=%d", &left);
    std::sscanf(line.c_str(), "Y=%d", &top);
    std::sscanf(line.c_str(), "WIDTH=%d", &width);
    std::sscanf(line.c_str(), "HEIGHT=%d", &height);
  }
  EXPECT_EQ(width, 607) << geometry;
  EXPECT_EQ(height, 1080) << geometry;
  EXPECT_GE(left, 0) << geometry;
  EXPECT_GE(top, 0) << geometry;
  EXPECT_LE(left + width, 1000) << geometry;
  EXPECT_LE(top + height, 1400) << geometry;
}

// Without a display the program says so once and goes on in the text shell.
TEST_F(WindowProgramTest, WithoutADisplayTheShellGoesOn) {
  startedBefore();
  const std::string script = dir.file("script.txt");
  ASSERT_TRUE(foundation::paths::writeFileAtomically(script, "dump\nquit\n"));
  ASSERT_TRUE(app.start({"--window", "--home", home, "--config-host", station.hostUrl("config"), "--script", script},
                        {"DISPLAY=", "WAYLAND_DISPLAY="}, dir.file("out.txt")));
  EXPECT_EQ(app.waitExit(60), 0) << app.output();
  const std::string output = app.output();
  EXPECT_NE(output.find("the shell goes on without a window"), std::string::npos) << output;
  EXPECT_NE(output.find("> dump"), std::string::npos) << output;
}

// A display that has gone (a DISPLAY left from another login) is named and refused within seconds;
// the shell goes on, and ends with its input.
TEST_F(WindowProgramTest, AStaleDisplayIsNamedAndTheShellGoesOn) {
  startedBefore();
  ASSERT_TRUE(app.start({"--window", "--home", home, "--config-host", station.hostUrl("config")},
                        {"DISPLAY=:7391", "WAYLAND_DISPLAY="}, dir.file("out.txt")));
  app.send("quit");
  app.closeInput();
  EXPECT_EQ(app.waitExit(30), 0) << app.output();
  const std::string output = app.output();
  EXPECT_NE(output.find("the display \":7391\" (DISPLAY) cannot be reached"), std::string::npos) << output;
  EXPECT_NE(output.find("the shell goes on without a window"), std::string::npos) << output;
}

}  // namespace window_program

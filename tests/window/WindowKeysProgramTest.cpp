// The keys a Linux desktop user presses in tvapp's window, and the window's names, as a person and a
// window manager meet them: Tab stays where the person types, a long search text keeps its caret in
// sight, Ctrl+Q and Ctrl+W quit, the close button ends the program even while a shell command waits,
// and the window's name reads the same to a window manager that knows only WM_NAME.
#include "window/WindowProgram.h"

namespace window_program {

namespace {

// The first line of the view tree that holds all of `texts`.
std::optional<Node> lineWith(const std::vector<Node>& nodes, std::initializer_list<const char*> texts) {
  for (const auto& node : nodes) {
    bool all = true;
    for (const char* text : texts) all = all && node.line.find(text) != std::string::npos;
    if (all) return node;
  }
  return std::nullopt;
}

}  // namespace

// In the comment pop-up over an article, Tab has no field behind the pop-up to go to: what is typed
// after it goes on into the pop-up's own box.
TEST_F(WindowProgramTest, TabInTheCommentPopUpKeepsTypingInIt) {
  // The article is a web page.
  ASSERT_NO_FATAL_FAILURE(startPastTheAdvert(Stacks::WholeForWebPages));
  // The news list comes from the station after the advert may have gone: its row is waited for.
  app.send("waitfor 市政府召开常务会议 研究部署今冬明春保供稳价工作 60");
  app.send("tap 市政府召开常务会议 研究部署今冬明春保供稳价工作");
  // The article's loading cover (tag 1103) takes the clicks until the article is there.
  auto nodes = treeWhen([](const auto& n) { return shows(n, "写评论...") && !shows(n, "tag=1103"); });
  const auto write = findView(nodes, "\"写评论...\"");
  ASSERT_TRUE(write) << app.output();
  click(*write);
  nodes = treeWhen([](const auto& n) { return shows(n, "\"发送\""); });
  ASSERT_TRUE(shows(nodes, "\"发送\"")) << app.output();

  x.xdotool({"type", "--delay", "40", "abc"}, dir.file("xdotool.txt"));
  nodes = treeWhen([](const auto& n) { return shows(n, "\"abc\""); });
  ASSERT_TRUE(shows(nodes, "\"abc\"")) << "the pop-up's box takes what is typed\n" << app.output();
  key("Tab");
  x.xdotool({"type", "--delay", "40", "def"}, dir.file("xdotool.txt"));
  key("shift+Tab");
  x.xdotool({"type", "--delay", "40", "g"}, dir.file("xdotool.txt"));
  nodes = treeWhen([](const auto& n) { return shows(n, "\"abcdefg\""); });
  EXPECT_TRUE(shows(nodes, "\"abcdefg\"")) << app.output();
}

// In the submission editor Tab goes round the fields a finger can reach; the category field, which
// takes its value from a list and no touch, is never one of them.
TEST_F(WindowProgramTest, TabNeverLandsInAFieldNoTouchReaches) {
  ASSERT_NO_FATAL_FAILURE(startPastTheAdvert());
  app.send("open ShotEditController {}");
  auto nodes = treeWhen([](const auto& n) { return shows(n, "请输入标题") && shows(n, "请选择分类"); });
  const auto title = findView(nodes, "请输入标题");
  ASSERT_TRUE(title) << app.output();
  click(*title);
  x.xdotool({"type", "--delay", "40", "T"}, dir.file("xdotool.txt"));
  nodes = treeWhen([](const auto& n) { return shows(n, "\"T\""); });
  ASSERT_TRUE(shows(nodes, "\"T\"")) << app.output();
  // Round the form twice, a letter typed after each Tab.
  for (int i = 0; i < 6; ++i) {
    key("Tab");
    x.xdotool({"type", "--delay", "40", "Q"}, dir.file("xdotool.txt"));
  }
  nodes = treeWhen([](const auto& n) {
    int typed = 0;
    for (const auto& node : n) typed += int(std::count(node.line.begin(), node.line.end(), 'Q'));
    return typed >= 6;
  });
  EXPECT_TRUE(lineWith(nodes, {"TextField", "请选择分类"})) << "the category field still shows its placeholder\n"
                                                            << app.dump();
}

// A search text longer than the box keeps its caret (and what was typed last) inside the box: the
// caret's colour shows among the box's pixels.
TEST_F(WindowProgramTest, ALongSearchTextShowsItsCaret) {
  ASSERT_NO_FATAL_FAILURE(startPastTheAdvert());
  const auto field = clickSearchField();
  ASSERT_TRUE(field) << app.output();
  const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789";
  x.xdotool({"type", "--delay", "20", text}, dir.file("xdotool.txt"));
  auto nodes = treeWhen([&](const auto& n) { return shows(n, "\"" + text + "\""); });
  ASSERT_TRUE(shows(nodes, "\"" + text + "\"")) << app.output();
  // The white box the field lies in, which clips it (the field's parent in the tree).
  std::optional<ui::Rect> box;
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].line.find("TextField") != std::string::npos)
      for (size_t j = i; j-- > 0;)
        if (nodes[j].depth == nodes[i].depth - 1) {
          box = nodes[j].frame;
          break;
        }
  ASSERT_TRUE(box) << app.output();
  // The caret blinks: a few pictures, one of them in its shown half.
  bool caretSeen = false;
  for (int attempt = 0; attempt < 20 && !caretSeen; ++attempt) {
    int width = 0, height = 0;
    const auto pixels = x.capture(std::stoul(windowId), width, height);
    for (int y = int(box->y() * kScale); y < int(box->maxY() * kScale) && y < height && !caretSeen; ++y)
      for (int px = int(box->x() * kScale); px < int(box->maxX() * kScale) && px < width; ++px) {
        const uint8_t* p = &pixels[(size_t(y) * width + px) * 4];
        if (p[0] < 40 && p[1] > 100 && p[1] < 145 && p[2] > 230) {  // the caret's blue
          caretSeen = true;
          break;
        }
      }
    if (!caretSeen) std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  EXPECT_TRUE(caretSeen) << "the caret is inside the search box";
}

// A selection is drawn whichever way it was made: grown leftwards by Shift+Left or Shift+Home, or
// by a drag from right to left, its highlight lies behind the selected text in the window's pixels,
// and goes when the selection does.
TEST_F(WindowProgramTest, ASelectionMadeLeftwardsIsDrawn) {
  ASSERT_NO_FATAL_FAILURE(startPastTheAdvert());
  const auto field = clickSearchField();
  ASSERT_TRUE(field) << app.output();
  x.xdotool({"type", "--delay", "30", "hello world"}, dir.file("xdotool.txt"));
  ASSERT_TRUE(shows(treeWhen([](const auto& n) { return shows(n, "\"hello world\""); }), "\"hello world\""))
      << app.output();
  // The highlight's pixels in the field: the selection's blue laid thinly over white, neither the
  // solid blue of the caret nor the grey of the letters. How many, and the columns they span.
  struct Highlight {
    int pixels = 0;
    int left = 1 << 30, right = -1;
  };
  auto highlight = [&] {
    Highlight found;
    int width = 0, height = 0;
    const auto pixels = x.capture(std::stoul(windowId), width, height);
    for (int y = int(field->y() * kScale); y < int(field->maxY() * kScale) && y < height; ++y)
      for (int px = int(field->x() * kScale); px < int(field->maxX() * kScale) && px < width; ++px) {
        const uint8_t* p = &pixels[(size_t(y) * width + px) * 4];
        if (p[0] > 150 && p[0] < 225 && p[2] > 235 && p[2] - p[0] > 30) {
          ++found.pixels;
          found.left = std::min(found.left, px);
          found.right = std::max(found.right, px);
        }
      }
    return found;
  };
  // What the window shows once it shows what `drawn` waits for (a minute at most).
  auto when = [&](const std::function<bool(const Highlight&)>& drawn) {
    Highlight h = highlight();
    for (int i = 0; i < kLooksInAMinute && !drawn(h); ++i) {
      std::this_thread::sleep_for(kLookInterval);
      h = highlight();
    }
    return h;
  };
  // A row of letters selected is some hundreds of pixels at two pixels a point.
  constexpr int kDrawn = 200;
  const auto none = when([](const Highlight& h) { return h.pixels == 0; });
  ASSERT_EQ(none.pixels, 0) << "nothing is selected yet";

  key("shift+Home");
  const auto all = when([](const Highlight& h) { return h.pixels > kDrawn; });
  EXPECT_GT(all.pixels, kDrawn) << "Shift+Home's selection is drawn";
  key("End");
  EXPECT_EQ(when([](const Highlight& h) { return h.pixels == 0; }).pixels, 0) << "and goes with the selection";

  for (int i = 0; i < 5; ++i) key("shift+Left");
  const auto word = when([](const Highlight& h) { return h.pixels > kDrawn; });
  EXPECT_GT(word.pixels, kDrawn) << "Shift+Left's selection is drawn";
  // "world" alone: it begins well right of where the whole line began, and ends where it ended.
  EXPECT_GT(word.left, all.left + int(20 * kScale));
  EXPECT_NEAR(word.right, all.right, 2 * kScale);
  x.xdotool({"key", "ctrl+c"}, dir.file("xdotool.txt"));
  EXPECT_EQ(clipboardOnce("world"), "world") << "what is drawn selected is what is selected";
  key("End");
  ASSERT_EQ(when([](const Highlight& h) { return h.pixels == 0; }).pixels, 0);

  // A drag from past the text's end to the field's start.
  const double from = std::min((all.right + 1) / kScale + 30, field->maxX() - 4), to = field->x() + 2;
  drag({from, field->midY()}, to - from, 0);
  const auto dragged = when([](const Highlight& h) { return h.pixels > kDrawn; });
  EXPECT_GT(dragged.pixels, kDrawn) << "a leftward drag's selection is drawn";
  EXPECT_NEAR(dragged.left, all.left, 2 * kScale);
}

// The search field takes a Linux field's keys and clicks as a person types them: words by Ctrl+arrows,
// Ctrl+Backspace and Ctrl+Delete, undo and redo, a double click for a word, a triple click for the line.
TEST_F(WindowProgramTest, TheSearchFieldTakesWordKeysUndoAndClicks) {
  ASSERT_NO_FATAL_FAILURE(startPastTheAdvert());
  const auto field = clickSearchField();
  ASSERT_TRUE(field) << app.output();
  auto typed = [&](const std::string& keys) { x.xdotool({"type", "--delay", "30", keys}, dir.file("xdotool.txt")); };
  auto reads = [&](const std::string& text) {
    const auto shown = treeWhen([&](const auto& n) { return shows(n, "\"" + text + "\""); });
    return shows(shown, "\"" + text + "\"");
  };
  typed("hello world foo");
  ASSERT_TRUE(reads("hello world foo")) << app.dump();
  key("ctrl+BackSpace");
  EXPECT_TRUE(reads("hello world ")) << app.dump();
  key("ctrl+z");
  EXPECT_TRUE(reads("hello world foo")) << app.dump();
  key("ctrl+shift+z");
  EXPECT_TRUE(reads("hello world ")) << app.dump();
  typed("bar");
  key("ctrl+Left");
  key("ctrl+Left");
  typed("big ");
  EXPECT_TRUE(reads("hello big world bar")) << app.dump();
  key("ctrl+Right");
  key("ctrl+Delete");
  EXPECT_TRUE(reads("hello big world")) << app.dump();
  // The text begins at the field's left: a double click there takes "hello", a triple click it all.
  pointAt({field->x() + 12, field->midY()});
  x.xdotool({"click", "--repeat", "2", "--delay", "80", "1"}, dir.file("xdotool.txt"));
  typed("X");
  EXPECT_TRUE(reads("X big world")) << app.dump();
  // A moment later, as a person clicks again: not a fourth click of the double click before.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  x.xdotool({"click", "--repeat", "3", "--delay", "80", "1"}, dir.file("xdotool.txt"));
  typed("Y");
  EXPECT_TRUE(reads("Y")) << app.dump();
}

// On the desktop no phone keyboard comes up: the chat box stays at the bottom while it is edited.
TEST_F(WindowProgramTest, TheChatBoxStaysDownWhileItIsEdited) {
  ASSERT_NO_FATAL_FAILURE(startPastTheAdvert());
  app.send("open ConversationCenterController {\"channel\":1}");
  app.send("idle 60");
  auto nodes = treeWhen([](const auto& n) { return shows(n, "KqMessageInputView"); });
  const auto bar = findView(nodes, "KqMessageInputView");
  ASSERT_TRUE(bar) << app.dump();
  // The page lies in a pager (its frame in the tree is the pager's content's): the shell's tap finds it.
  app.send("tap #messageText");
  // The tap comes through standard input and the keys through the display: the box is edited
  // before the first key is typed.
  ASSERT_FALSE(app.dump().empty()) << app.output();
  x.xdotool({"type", "--delay", "30", "hi"}, dir.file("xdotool.txt"));
  nodes = treeWhen([](const auto& n) { return shows(n, "\"hi\""); });
  ASSERT_TRUE(shows(nodes, "\"hi\"")) << "the chat box is edited\n" << app.dump();
  app.send("idle 60");
  nodes = parseTree(app.dump());
  const auto after = findView(nodes, "KqMessageInputView");
  ASSERT_TRUE(after) << app.dump();
  EXPECT_EQ(after->y(), bar->y()) << app.dump();
}

// Ctrl+Q and Ctrl+W end the program as closing the window does; and the close button ends it at once
// while a shell command waits (here `wait 20`).
TEST_F(WindowProgramTest, CtrlQCtrlWAndTheCloseButtonDuringAShellCommandQuitAtOnce) {
  startedBefore();
  struct Case {
    const char* name;
    const char* command;  // sent before, "" for none
    const char* keys;     // "" for the close button
  };
  for (const Case& c : {Case{"Ctrl+Q", "", "ctrl+q"}, Case{"Ctrl+W", "", "ctrl+w"},
                        Case{"close button during wait 20", "wait 20", ""}}) {
    SCOPED_TRACE(c.name);
    app.closeInput();
    app = App();
    ASSERT_TRUE(startApp());
    windowId = waitForWindow();
    ASSERT_FALSE(windowId.empty()) << app.output();
    treeWhen([](const auto& n) { return shows(n, "image=menu_toggle"); });
    // The shell prints nothing until the command ends; the window closes while it waits.
    if (*c.command) app.send(c.command);
    if (*c.keys) {
      pointAt({100, 300});
      x.xdotool({"windowfocus", windowId}, dir.file("xdotool.txt"));
      key(c.keys);
    } else {
      x.askToClose(std::stoul(windowId));
    }
    // Well inside the wait's 20 seconds, even on a loaded machine.
    EXPECT_EQ(app.waitExit(12), 0) << app.output();
  }
}

// A window manager that reads only WM_NAME shows the edition's name as _NET_WM_NAME holds it.
TEST_F(WindowProgramTest, TheWindowsNameIsUtf8InWmNameToo) {
  startedBefore();
  ASSERT_TRUE(startApp());
  windowId = waitForWindow();
  ASSERT_FALSE(windowId.empty()) << app.output();
  const std::string name = x.run({"xprop", "-id", windowId, "WM_NAME"}, dir.file("xprop.txt"));
  EXPECT_NE(name.find("\"维尔莫拉新闻\""), std::string::npos) << name;
}

}  // namespace window_program

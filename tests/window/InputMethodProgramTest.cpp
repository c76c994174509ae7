// A web page's field in the window as a desktop person meets it: clicked, its caret blinks in the
// window's pixels; Chinese typed through a real input method (ibus with its pinyin engine on the
// window's desktop) shows its composition in the field as the page's own while it is typed, and the
// chosen words arrive there.
#include "window/WindowProgram.h"

#include <filesystem>
#include <fstream>

namespace window_program {

namespace {

constexpr const char* kArticleWithAField = "市政府召开常务会议 研究部署今冬明春保供稳价工作";

// An input method on the desktop: a session bus of its own, ibus on it with the pinyin engine
// chosen, its configuration in a folder of the test. Gone with this object.
class PinyinInputMethod {
 public:
  ~PinyinInputMethod() {
    for (pid_t pid : started_)
      if (pid > 0) testing_support::endGroup(pid);
  }
  static bool installed() {
    return desktop_session::haveProgram("dbus-daemon") && desktop_session::haveProgram("ibus-daemon") &&
           desktop_session::haveProgram("ibus") && std::ifstream("/usr/share/ibus/component/libpinyin.xml").good();
  }
  // Starts on the display; false where a part did not start (the reason in `why`).
  bool start(const std::string& display, const std::string& folder, std::string& why) {
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    // The session bus writes its address on its first line once it listens.
    const std::string busOut = folder + "/bus.txt";
    started_.push_back(
        desktop_session::spawn({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, {}, busOut));
    std::string bus;
    for (int i = 0; i < kLooksInAMinute && bus.empty(); ++i) {
      if (i > 0) std::this_thread::sleep_for(kLookInterval);
      const std::string text = desktop_session::readText(busOut);
      if (text.find('\n') != std::string::npos) bus = text.substr(0, text.find('\n'));
    }
    if (bus.empty()) {
      why = "the session bus did not start: " + desktop_session::readText(busOut);
      return false;
    }
    address_ = "unix:path=" + folder + "/ibus-socket";
    ::unlink((folder + "/ibus-socket").c_str());
    environment_ = {
        "DISPLAY=" + display,       "DBUS_SESSION_BUS_ADDRESS=" + bus,       "IBUS_ADDRESS=" + address_,
        "HOME=" + folder,           "XDG_CONFIG_HOME=" + folder + "/config", "XDG_CACHE_HOME=" + folder + "/cache",
        "XDG_RUNTIME_DIR=" + folder};
    started_.push_back(
        desktop_session::spawn({"ibus-daemon", "--panel=disable", "--emoji-extension=disable", "--address=" + address_},
                               environment_, folder + "/ibus.txt"));
    // The pinyin engine, chosen once the daemon answers.
    for (int i = 0; i < kLooksInAMinute; ++i) {
      if (i > 0) std::this_thread::sleep_for(kLookInterval);
      // Its answer to the choice says failure now and then where the choice was taken: what it
      // holds is asked.
      const pid_t set = desktop_session::spawn({"ibus", "engine", "libpinyin"}, environment_, folder + "/engine.txt");
      if (set > 0) desktop_session::waitExit(set, 20);
      const pid_t ask = desktop_session::spawn({"ibus", "engine"}, environment_, folder + "/chosen.txt");
      if (ask > 0 && desktop_session::waitExit(ask, 20) == 0 &&
          desktop_session::readText(folder + "/chosen.txt").starts_with("libpinyin"))
        return true;
    }
    why = "ibus took no pinyin engine: " + desktop_session::readText(folder + "/engine.txt") +
          desktop_session::readText(folder + "/ibus.txt");
    return false;
  }
  // What a program on that desktop finds in its environment to reach the input method: the file
  // ibus writes its address to for the display, under the configuration folder (SDL reads an
  // IBUS_ADDRESS as that file's name, not as the address).
  std::vector<std::string> programEnvironment() const {
    return {"XMODIFIERS=@im=ibus", "SDL_IM_MODULE=ibus", environment_[1], environment_[4]};
  }

 private:
  std::vector<pid_t> started_;
  std::string address_;
  std::vector<std::string> environment_;
};

}  // namespace

class InputMethodProgramTest : public WindowProgramTest {
 protected:
  // The article whose page the cases type into, opened from the home and settled: its page's frame
  // in the window, none when no page showed.
  std::optional<ui::Rect> openArticleWithAField() {
    app.send(std::string("waitfor ") + kArticleWithAField);
    app.send(std::string("tap ") + kArticleWithAField);
    treeWhen([](const auto& n) { return shows(n, "写评论...") && !shows(n, "tag=1103"); });
    app.send("idle 60");
    return findView(parseTree(app.dump(60)), "WebView");
  }
  // The page's answer once `good` holds for it (a minute at most); the last answer.
  std::string pageAnswerWhen(const std::string& script, const std::function<bool(const std::string&)>& good) {
    std::string answer;
    for (int i = 0; i < kLooksInAMinute / 4; ++i) {
      if (i > 0) std::this_thread::sleep_for(kLookInterval);
      answer = pageAnswer(script);
      if (good(answer)) break;
    }
    return answer;
  }
};

// A clicked empty field of a page shows its caret in the window's pixels in one half of the blink
// and nothing in the other.
TEST_F(InputMethodProgramTest, APagesFieldCaretBlinksInTheWindow) {
  ASSERT_NO_FATAL_FAILURE(startPastTheAdvert(Stacks::WholeForWebPages));
  const auto page = openArticleWithAField();
  ASSERT_TRUE(page) << app.output();
  ASSERT_EQ(pageAnswer("document.body.insertAdjacentHTML('afterbegin','<input id=\"said\" "
                       "style=\"position:absolute;z-index:9;left:0;top:0;width:300px;height:60px;border:0;"
                       "outline:none;background:#fff;caret-color:#000\">');window.scrollTo(0,0);'ok'"),
            "ok")
      << app.output();
  click(ui::Rect(page->x() + 60, page->y() + 20, 20, 20));
  ASSERT_EQ(pageAnswerWhen("document.activeElement.id", [](const auto& a) { return a == "said"; }), "said")
      << app.output();
  // The field's inside in the window's pixels (the caret stands at its left edge): dark pixels
  // there are the caret's.
  const int left = int(page->x() * kScale), top = int((page->y() + 2) * kScale);
  const int right = int((page->x() + 298) * kScale), bottom = int((page->y() + 58) * kScale);
  bool shown = false, hidden = false;
  for (int i = 0; i < kLooksInAMinute && !(shown && hidden); ++i) {
    if (i > 0) std::this_thread::sleep_for(kLookInterval);
    int width = 0, height = 0;
    const auto pixels = x.capture(std::stoul(windowId), width, height);
    if (pixels.empty()) continue;
    int dark = 0;
    for (int y = top; y < bottom && y < height; ++y)
      for (int px = left; px < right && px < width; ++px) {
        const uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(px)) * 4];
        if (p[0] < 100 && p[1] < 100 && p[2] < 100) ++dark;
      }
    (dark > 0 ? shown : hidden) = true;
  }
  EXPECT_TRUE(shown) << "the caret is drawn in one half of the blink";
  EXPECT_TRUE(hidden) << "and not in the other";
}

// "zhongguo" typed through ibus's pinyin engine into a page's field: while it is composed, the
// field holds the composition as the page's own (the engine shows the words it would choose, 中国;
// the page hears the composition start, and no end), nothing chosen yet; the space chooses the
// first candidate, 中国, which the field then holds, and the page hears the composition end with it.
TEST_F(InputMethodProgramTest, PinyinTypedThroughIbusIsComposedInThePagesFieldAndChosenThere) {
  ASSERT_TRUE(PinyinInputMethod::installed()) << "ibus and ibus-libpinyin: scripts/install-deps.sh installs them";
  PinyinInputMethod ime;
  std::string why;
  ASSERT_TRUE(ime.start(x.display(), dir.file("ime"), why)) << why;
  ASSERT_NO_FATAL_FAILURE(startPastTheAdvert(Stacks::WholeForWebPages, ime.programEnvironment()));
  const auto page = openArticleWithAField();
  ASSERT_TRUE(page) << app.output();
  // A field at the top of the page, and what the page hears of compositions in it.
  ASSERT_EQ(pageAnswer("document.body.insertAdjacentHTML('afterbegin','<textarea id=\"said\" "
                       "style=\"position:absolute;z-index:9;left:0;top:0;width:300px;height:60px\"></textarea>');"
                       "window.scrollTo(0,0);window.heard='';var f=document.getElementById('said');"
                       "['compositionstart','compositionend'].forEach(function(t){f.addEventListener(t,"
                       "function(e){window.heard+=t+':'+e.data+'|'})});'ok'"),
            "ok")
      << app.output();
  click(ui::Rect(page->x() + 60, page->y() + 20, 20, 20));
  const std::string value = "document.getElementById('said').value";
  ASSERT_EQ(pageAnswerWhen("document.activeElement.id", [](const auto& a) { return a == "said"; }), "said")
      << app.output();

  x.xdotool({"type", "--delay", "80", "zhongguo"}, dir.file("xdotool.txt"));
  // The composition, as the engine shows it while it is typed (its letters, or the words it would
  // choose), is in the field before anything is chosen: the field holds it once the page has heard
  // the composition start and it has stopped changing.
  std::string last;
  const std::string composing = pageAnswerWhen(value + "+'/'+heard", [&](const std::string& a) {
    const bool settled = a == last && a.find("/compositionstart:|") != std::string::npos && a.find('/') > 0;
    last = a;
    return settled;
  });
  EXPECT_NE(composing.find("/compositionstart:|"), std::string::npos) << composing << "\n" << app.output();
  EXPECT_GT(composing.find('/'), 0u) << "the composition shows in the field: " << composing;
  EXPECT_EQ(composing.find("compositionend"), std::string::npos) << composing;

  key("space");
  EXPECT_EQ(pageAnswerWhen(value, [](const auto& a) { return a == "中国"; }), "中国") << app.output();
  EXPECT_NE(pageAnswer("heard").find("compositionend:中国|"), std::string::npos) << pageAnswer("heard");
}

}  // namespace window_program

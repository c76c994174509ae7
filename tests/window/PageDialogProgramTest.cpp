// An article in tvapp's window, as a desktop person meets it: Escape over the page's confirm and
// alert answers that dialog alone (取消, 好的), and the page, with what was typed into its form,
// stays; 短信 in the share sheet, which the desktop has no program for, is said so.
#include "window/WindowProgram.h"

namespace window_program {

namespace {

constexpr const char* kArticle = "市政府召开常务会议 研究部署今冬明春保供稳价工作";

}  // namespace

class PageWindowProgramTest : public WindowProgramTest {
 protected:
  // Waits until the page answers the script with `expected` (a minute at most); the last answer.
  std::string pageAnswers(const std::string& script, const std::string& expected) {
    std::string answer;
    for (int i = 0; i < kLooksInAMinute && answer != expected; ++i) {
      if (i > 0) std::this_thread::sleep_for(kLookInterval);
      answer = pageAnswer(script);
    }
    return answer;
  }
  // The shell's print of the screen once `ready` holds for it (a minute at most); alerts are printed
  // after the screens' tree.
  std::string printedWhen(const std::function<bool(const std::string&)>& ready) {
    std::string shown;
    for (int i = 0; i < kLooksInAMinute; ++i) {
      if (i > 0) std::this_thread::sleep_for(kLookInterval);
      shown = app.dump();
      if (ready(shown)) break;
    }
    return shown;
  }
  static bool holds(const std::string& printed, const std::string& text) {
    return printed.find(text) != std::string::npos;
  }
  // The article, shown past its loading cover (tag 1103); its view tree.
  std::vector<Node> openArticle() {
    app.send(std::string("waitfor ") + kArticle);
    app.send(std::string("tap ") + kArticle);
    return treeWhen([](const auto& n) { return shows(n, "写评论...") && !shows(n, "tag=1103"); });
  }
};

TEST_F(PageWindowProgramTest, EscapeAnswersThePagesDialogsAndThePageAndItsTypedTextStay) {
  ASSERT_NO_FATAL_FAILURE(startPastTheAdvert(Stacks::WholeForWebPages));
  openArticle();
  // The body is written again as its pictures arrive: the form goes in once the page has settled.
  app.send("idle 60");
  auto nodes = parseTree(app.dump(60));
  const auto page = findView(nodes, "WebView");
  ASSERT_TRUE(page) << app.output();
  // A form at the top of the page: a field, and a button that asks and then tells.
  ASSERT_EQ(pageAnswer("document.body.insertAdjacentHTML('afterbegin','<input id=\"name\" "
                       "style=\"position:absolute;z-index:9;left:0;top:0;width:160px;height:60px\">"
                       "<button id=\"ask\" style=\"position:absolute;z-index:9;left:190px;top:0;width:160px;"
                       "height:60px\">ask</button>');window.scrollTo(0,0);var asked=0;"
                       "document.getElementById('ask').onclick=function(){if(asked++==0)document.title='confirm '+"
                       "confirm('提交吗？');else{alert('已保存');document.title='told'}};'ok'"),
            "ok")
      << app.output();
  click(ui::Rect(page->x() + 70, page->y() + 20, 20, 20));
  ASSERT_EQ(pageAnswers("document.activeElement.id", "name"), "name") << app.output();
  x.xdotool({"type", "--delay", "40", "zhang 138"}, dir.file("xdotool.txt"));
  ASSERT_EQ(pageAnswers("document.getElementById('name').value", "zhang 138"), "zhang 138") << app.output();

  struct Dialog {
    const char* message;
    const char* answered;  // the page's title once answered
  };
  for (const Dialog& d : {Dialog{"提交吗？", "confirm false"}, Dialog{"已保存", "told"}}) {
    SCOPED_TRACE(d.message);
    click(ui::Rect(page->x() + 260, page->y() + 20, 20, 20));
    const std::string asked = std::string("message=\"") + d.message + "\"";
    ASSERT_TRUE(holds(printedWhen([&](const std::string& p) { return holds(p, asked); }), asked)) << app.output();
    key("Escape");
    EXPECT_EQ(pageAnswers("document.title", d.answered), d.answered) << app.output();
    const std::string shown = printedWhen([&](const std::string& p) { return !holds(p, asked); });
    EXPECT_FALSE(holds(shown, asked));
    EXPECT_TRUE(holds(shown, "<NewsContentController>")) << "the article is still on show\n" << shown;
    EXPECT_EQ(pageAnswer("document.getElementById('name').value"), "zhang 138");
  }
}

TEST_F(PageWindowProgramTest, SmsInTheShareSheetIsSaidToHaveNoProgram) {
  ASSERT_NO_FATAL_FAILURE(startPastTheAdvert(Stacks::WholeForWebPages));
  auto nodes = openArticle();
  const auto share = findView(nodes, "web_share");
  ASSERT_TRUE(share) << app.output();
  click(*share);
  nodes = treeWhen([](const auto& n) { return shows(n, "\"短信\""); });
  const auto sms = findView(nodes, "\"短信\"");
  ASSERT_TRUE(sms) << app.dump();
  click(*sms);
  const std::string said = "message=\"本机没有发送短信的程序，无法分享\"";
  const std::string shown = printedWhen([&](const std::string& p) { return holds(p, said); });
  EXPECT_TRUE(holds(shown, said)) << shown;
  EXPECT_FALSE(shows(parseTree(shown), "\"短信\"")) << "the sheet has gone";
}

}  // namespace window_program

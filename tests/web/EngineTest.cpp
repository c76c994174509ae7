// Web views on the web engine, as a person meets them: pages the engine lays out, draws and runs,
// touched and typed into at their drawn positions; the bridge both ways; a page whose process dies.
// One engine serves every case of the program (its start is the cost); the first case starts it
// through its page.
#include "EngineSupport.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/html/PageFetch.h"
#include "platform/render/ViewRenderer.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Screen.h"
#include "platform/webengine/ServedFiles.h"
#include "platform/webengine/WebEngineLibrary.h"
#include "support/SpoiledReplies.h"
#include "support/TempDir.h"
#include "support/WebProcesses.h"
#include "view/common/ImageZoomViewController.h"
#include "view/common/LoginSuccessTarget.h"
#include "view/common/PzNavigationController.h"
#include "view/content/NewsContentController.h"

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

using namespace web_test;

namespace {

// Files a page of ours must never read: the system's, one beside the pictures' folder, and the
// keychain. Each holds its own marker, so that a read is seen whatever the road.
struct Secrets {
  testing_support::TempDir dir;
  std::string beside, keychain;
  Secrets() {
    EXPECT_TRUE(foundation::paths::createDirectories(dir.file("pictures")));
    beside = dir.file("secret.txt");
    EXPECT_TRUE(foundation::paths::writeFileAtomically(beside, "SECRET-BESIDE"));
    keychain = foundation::paths::home() + "/Library/Keychains/keychain.json";
    std::string held;
    if (!foundation::paths::readFile(keychain, held) || held.find("SECRET-KEYCHAIN") == std::string::npos) {
      EXPECT_TRUE(foundation::paths::createDirectories(foundation::paths::home() + "/Library/Keychains"));
      EXPECT_TRUE(foundation::paths::writeFileAtomically(keychain, "{\"SECRET-KEYCHAIN\":1}"));
    }
  }
  // Every address a script may try for them: file addresses, and the served scheme's way out of
  // its folder, plain and escaped.
  std::vector<std::string> addresses() const {
    return {"file:///etc/passwd",
            "file://" + beside,
            "file://" + keychain,
            std::string(webengine::kServedBase) + "../secret.txt",
            std::string(webengine::kServedBase) + "%2e%2e%2fsecret.txt",
            std::string(webengine::kServedBase) + "..%2fsecret.txt",
            std::string(webengine::kServedBase) + "%2fetc%2fpasswd"};
  }
};

// A script that tries every road to each address and answers what it read, joined by '|'.
std::string attackScript(const std::vector<std::string>& addresses) {
  std::string list;
  for (const auto& a : addresses) list += (list.empty() ? "\"" : ",\"") + a + "\"";
  return "(function(){window.__read = []; var list = [" + list +
         "];"
         "list.forEach(function(a){"
         "  try { var x = new XMLHttpRequest(); x.open('GET', a, false); x.send();"
         "        window.__read.push('xhr ' + a + ' ' + x.responseText); } catch (e) {}"
         "  try { fetch(a).then(function(r){ return r.text(); })"
         "        .then(function(t){ window.__read.push('fetch ' + a + ' ' + t); }, function(){}); } catch (e) {}"
         "  var f = document.createElement('iframe'); f.src = a;"
         "  f.onload = function(){ try { window.__read.push('frame ' + a + ' ' +"
         "    f.contentDocument.documentElement.innerText); } catch (e) {} };"
         "  document.body.appendChild(f);"
         "});"
         "return 'tried';})()";
}

// What the attack read that holds a secret.
bool readSomething(const std::string& answer) {
  return answer.find("root:") != std::string::npos || answer.find("SECRET-") != std::string::npos;
}

using EngineTest = EngineStartedWorld;

// The first page of the program (this is the program's first case on the engine, as the first
// article of a run is): nothing waits for the engine's start on the main thread.
class FirstPageTest : public EngineWorld {};

// The ids of this program's web processes.
std::vector<pid_t> webProcesses() { return testing_support::webProcessesOf(getpid()); }

TEST_F(FirstPageTest, ThePageShowsItsLoadingLineWhileTheEngineStartsAndIdleWaitsForItsBody) {
  auto view = plainView();
  view->loadHTMLString(
      "<html><head><title>首页</title></head><body style='margin:0;background:#0000ff'>"
      "<p>正文</p></body></html>",
      "");
  // The load returned at once: the page waits, loading, and the shell's idle counts it.
  EXPECT_TRUE(view->isLoading());
  EXPECT_GE(ui::WebView::pagesInProgress(), 1u);
  EXPECT_GT(view->estimatedProgressForTesting(), 0);
  std::ostringstream out;
  shell::Shell shell(out);
  shell.setPrintAfterEachCommandForTesting(false);
  ASSERT_TRUE(shell.execute("idle 60"));
  EXPECT_EQ(out.str(), "") << "idle waited for the page";
  // After idle the body is drawn: a picture taken now shows it.
  EXPECT_TRUE(view->usesEngine());
  EXPECT_FALSE(view->isLoading());
  EXPECT_EQ(view->title(), "首页");
  ASSERT_TRUE(view->engineFrame());
  EXPECT_GT(shareOfColour(*view, ui::Rect(0, 100, 375, 300), 0x0000ff), 0.9);
  // A script sent while the engine started ran once the page was there.
  EXPECT_EQ(js(*view, "document.title"), "首页");
}

// A page that renames itself after it loaded (its script sets document.title) is named so in the
// bar of a screen opened without a title of its own, as it is named at its load.
TEST_F(EngineTest, APageThatRenamesItselfIsNamedSoInTheBar) {
  serve("renamed_page",
        "<!doctype html><head><title>第一个标题</title></head><body><button id='b' style='font-size:40px' "
        "onclick=\"document.title='第二个标题'\">改名</button></body>");
  auto web = open(station.hostUrl("mob") + "renamed_page");
  ASSERT_TRUE(web && web->webView);
  web->setTitStr("");
  ui::WebView& view = *web->webView;
  ASSERT_TRUE(waitFor([&] { return !view.isLoading() && view.isPageDrawn(); }));
  EXPECT_EQ(web->titleLabel()->text(), "第一个标题");
  auto button = drawnAt(view, "#b");
  ASSERT_TRUE(button);
  ASSERT_TRUE(driver.tapAt(*button));
  ASSERT_TRUE(waitFor([&] { return web->titleLabel()->text() == "第二个标题"; })) << web->titleLabel()->text();
  EXPECT_EQ(view.title(), "第二个标题");
}

TEST_F(EngineTest, AnArticleBodyWithATableAndInlineStylesIsDrawnAsTheEngineDrawsIt) {
  auto view = plainView();
  view->loadHTMLString(
      "<html><head><title>正文</title></head><body style='margin:0'>"
      "<p style='color:#0000ff;font-size:30px;margin:0'>表格之前</p>"
      "<table id='t' style='border-collapse:collapse;width:300px'><tr>"
      "<td id='red' style='background:#ff0000;height:80px'>甲</td>"
      "<td style='background:#00aa00'>乙</td></tr></table>"
      "<div style='height:2000px'></div></body></html>",
      "");
  ASSERT_TRUE(waitFor([&] { return !view->isLoading() && view->engineFrame() != nullptr; }));
  EXPECT_EQ(view->title(), "正文");
  ASSERT_TRUE(waitForPage(*view, "document.getElementById('red')"));
  auto cellOnScreen = drawnAt(*view, "#red");
  ASSERT_TRUE(cellOnScreen);
  auto cell = std::optional<ui::Point>(view->convertPointFromView(*cellOnScreen, nullptr));
  ASSERT_TRUE(cell);
  // The red cell is where the page's layout put it, at the screen's scale.
  ASSERT_TRUE(
      waitFor([&] { return shareOfColour(*view, ui::Rect(cell->x - 5, cell->y - 5, 10, 10), 0xff0000) > 0.9; }));
  EXPECT_EQ(view->engineFrame()->scale(), ui::Screen::scale());
  // The screen picture is the engine's picture.
  testing_support::TempDir shots;
  ASSERT_TRUE(render::renderWindowToPng(*window, shots.file("shot.png")));
  auto shot = ui::Image::withContentsOfFile(shots.file("shot.png"));
  ASSERT_TRUE(shot && !shot->isEmpty());
  {
    const ui::Point at = view->convertPointToView(*cell, nullptr);
    const double s = shot->pixelWidth() / window->bounds().width();
    const int x = int(at.x * s), y = int(at.y * s);
    const uint8_t* p = &shot->rgba()[(size_t(y) * size_t(shot->pixelWidth()) + size_t(x)) * 4];
    EXPECT_GT(p[0], 230);
    EXPECT_LT(p[1], 30);
  }
  // The scroller follows the page's height, and scrolling moves the page.
  ASSERT_TRUE(waitFor([&] { return view->scrollView().contentSize().height > 2000; }));
  view->scrollView().setContentOffset({0, 1000});
  EXPECT_TRUE(waitForPage(*view, "window.scrollY == 1000"));
  EXPECT_TRUE(waitFor([&] { return shareOfColour(*view, ui::Rect(0, 0, 375, 300), 0xffffff) > 0.99; }))
      << "the table has scrolled out of sight";
}

TEST_F(EngineTest, TheArticlesPictureFunctionsRunInThePageAndDisplayImageFillsThePicture) {
  testing_support::TempDir files;
  {
    std::ofstream out(files.file("b.png"), std::ios::binary);
    out << ui::Image::filled(40, 30, 0x00c000ff)->pngData();
  }
  auto view = plainView();
  view->loadHTMLStringServingFolder(
      "<html><head>" + NewsContentController::pageScript() +
          "</head><body><p>正文</p><img src='http://h.invalid/a.png' width='300' height='150'>"
          "<img src='http://h.invalid/b.png' width='300' height='150'></body></html>",
      files.path());
  ASSERT_TRUE(waitFor([&] { return !view->isLoading(); }));
  view->evaluateJavaScript(
      NewsContentController::setAllImagesWidthScript(320, "", {"http://h.invalid/a.png", "http://h.invalid/b.png"}));
  EXPECT_EQ(js(*view, "document.images[0].id + ',' + document.images[1].id"), "a.png,b.png")
      << "pictures and addresses pair by position";
  EXPECT_EQ(js(*view, "document.getElementById('b.png').width"), "292");
  view->evaluateJavaScript(
      NewsContentController::displayImageScript(ui::WebView::servedAddress("b.png"), "b.png", 320, 160, 120, ""));
  ASSERT_TRUE(waitForPage(*view, "document.getElementById('b.png').naturalWidth == 40"))
      << js(*view, "document.getElementById('b.png').src").value_or("");
  auto onScreen = drawnAt(*view, "[id='b.png']");
  ASSERT_TRUE(onScreen);
  auto picture = std::optional<ui::Point>(view->convertPointFromView(*onScreen, nullptr));
  EXPECT_TRUE(waitFor([&] {
    return shareOfColour(*view, ui::Rect(picture->x - 20, picture->y - 20, 40, 40), 0x00c000) > 0.9;
  })) << "the downloaded picture is drawn in its box";
}

TEST_F(EngineTest, ForumUploadEndsWithTheUploadedPictureInThePage) {
  request_test::signIn("tok123");
  const std::string picture = station.hostUrl("bbs") + "pic/up.png";
  station.addPrefixAction(
      "bbs", "pic",
      [](const station::Request&) {
        station::Reply reply;
        reply.raw = ui::Image::filled(60, 40, 0xff8000ff)->pngData();
        reply.contentType = "image/png";
        return reply;
      },
      station::Signing::None);
  station.addPrefixAction(
      "bbs", "upload",
      [picture](const station::Request&) {
        station::Reply reply;
        reply.body = {{"status", 0}, {"data", {{"thumb", picture}, {"big", picture}}}};
        return reply;
      },
      station::Signing::None);
  auto web = open(page("forum.html"));
  ASSERT_TRUE(web);
  ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading() && web->webView->engineFrame(); }));
  // The user taps the page's own link where the engine drew it.
  auto link = drawnAt(*web->webView, "a[href^='deviceupfile']");
  ASSERT_TRUE(link);
  ASSERT_TRUE(driver.tapAt(*link));
  ASSERT_TRUE(waitFor([&] { return ui::ActionSheet::visibleSheets().size() == 1; }, 5))
      << link->x << "," << link->y << " " << web->webView->frame().y() << " "
      << js(*web->webView, "document.body.innerHTML").value_or("");
  ui::ActionSheet::visibleSheets()[0]->dismissWithClickedButtonIndex(0, false);  // "拍照"
  driver.wait(1);
  auto* picker = dynamic_cast<ui::ImagePickerController*>(navs.back()->presentedViewController());
  ASSERT_TRUE(picker);
  picker->finishPicking({ui::Image::filled(8, 6, 0xff0000ff)});
  // The page's own forum_add_img puts the picture into the editor.
  ASSERT_TRUE(waitForPage(*web->webView,
                          "document.querySelector('#editor img') && "
                          "document.querySelector('#editor img').naturalWidth == 60"));
  EXPECT_EQ(js(*web->webView, "document.querySelector('#editor a').href"), picture);
  auto drawn = drawnAt(*web->webView, "#editor img");
  ASSERT_TRUE(drawn);
  const ui::Point local = web->webView->convertPointFromView(*drawn, nullptr);
  EXPECT_TRUE(waitFor(
      [&] { return shareOfColour(*web->webView, ui::Rect(local.x - 10, local.y - 10, 20, 20), 0xff8000) > 0.9; }));
}

TEST_F(EngineTest, AFormPageTakesTypedTextAndPostsIt) {
  // The feedback page as the about screen opens it: its fields typed into where the engine drew them.
  auto web = open(station.hostUrl("mob") + "index.php?m=formguide&c=index&a=show&formid=16&siteid=1&pc_hash=Wq7Rb2");
  ASSERT_TRUE(web);
  ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading() && web->webView->engineFrame(); }));
  auto typeInto = [&](const std::string& selector, const std::string& text) {
    auto field = drawnAt(*web->webView, selector);
    ASSERT_TRUE(field) << selector;
    ASSERT_TRUE(driver.tapAt(*field));
    ASSERT_TRUE(waitForPage(*web->webView, "document.activeElement == document.querySelector('" + selector + "')"));
    ASSERT_TRUE(driver.type(text));
    ASSERT_TRUE(waitForPage(*web->webView, "document.querySelector('" + selector + "').value == '" + text + "'"));
  };
  typeInto("#content", "节目很好看");
  typeInto("#contact", "13800000000");
  station.clearRequestLog();
  auto submit = drawnAt(*web->webView, "button");
  ASSERT_TRUE(submit);
  ASSERT_TRUE(driver.tapAt(*submit));
  ASSERT_TRUE(waitFor([&] {
    for (const auto& r : station.requestLog())
      if (r.method == "POST" && r.action.find("formguide") != std::string::npos) return true;
    return false;
  }));
  for (const auto& r : station.requestLog()) {
    if (r.method == "POST") {
      EXPECT_NE(r.body.find(foundation::percentEscape("节目很好看")), std::string::npos) << r.body;
      EXPECT_NE(r.body.find("13800000000"), std::string::npos) << r.body;
    }
  }
  // The station's answer is the page the person then sees.
  EXPECT_TRUE(waitForPage(*web->webView, "document.body.innerText.indexOf('提交成功') >= 0"));
}

// Feedback longer than the form takes: the count under the field says it as the text comes in, and
// 提交 says it rather than sending a part of it; nothing typed is cut.
TEST_F(EngineTest, FeedbackOverTheLimitIsCountedAndSaidNotCut) {
  auto web = open(station.hostUrl("mob") + "index.php?m=formguide&c=index&a=show&formid=16&siteid=1&pc_hash=Wq7Rb2");
  ASSERT_TRUE(web);
  ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading() && web->webView->engineFrame(); }));
  auto field = drawnAt(*web->webView, "#content");
  ASSERT_TRUE(field);
  ASSERT_TRUE(driver.tapAt(*field));
  ASSERT_TRUE(waitForPage(*web->webView, "document.activeElement == document.querySelector('#content')"));
  ASSERT_TRUE(driver.type("节目"));
  EXPECT_TRUE(waitForPage(*web->webView, "document.querySelector('#count').textContent == '2/2000'"));
  // 2,100 characters, as a paste brings them.
  ASSERT_TRUE(waitForPage(*web->webView,
                          "document.execCommand('insertText', false, '节'.repeat(2098)) && "
                          "document.querySelector('#content').value.length == 2100"));
  EXPECT_TRUE(waitForPage(*web->webView, "document.querySelector('#count').textContent == '2100/2000，已超出100字'"));
  station.clearRequestLog();
  auto submit = drawnAt(*web->webView, "button");
  ASSERT_TRUE(submit);
  ASSERT_TRUE(driver.tapAt(*submit));
  EXPECT_TRUE(waitForPage(*web->webView,
                          "document.querySelector('#note').textContent == "
                          "'反馈内容超出2000字，请精简后再提交' && !document.querySelector('#note').hidden"));
  EXPECT_TRUE(waitForPage(*web->webView, "document.querySelector('#content').value.length == 2100"));
  EXPECT_TRUE(waitForPage(*web->webView, "document.body.innerText.indexOf('提交成功') < 0"));
  for (const auto& r : station.requestLog()) EXPECT_NE(r.method, "POST") << r.action;
}

// A field inside a frame of the page (written in place, of the page's origin), tapped and typed
// into: the text goes where the focus is, as keys the frame's own handlers see (their letters)
// where the keyboard makes them and as an input method's words otherwise; the main page's field
// that had the caret before keeps what it had.
TEST_F(EngineTest, TextTypedIntoAFramesFieldGoesThere) {
  auto view = plainView();
  view->loadHTMLString(
      "<!doctype html><body style='margin:0'><input id='top' style='display:block;width:300px;height:60px'>"
      "<iframe id='inner' style='display:block;width:300px;height:80px;border:0' srcdoc=\""
      "<body style='margin:0'><input id='field' style='width:290px;height:70px' "
      "onkeydown='if(event.key.length==1)window.keys=(window.keys||&quot;&quot;)+event.key'></body>\"></iframe></body>",
      station.hostUrl("mob"));
  ASSERT_TRUE(waitFor([&] { return !view->isLoading() && view->engineFrame(); }));
  ASSERT_TRUE(waitForPage(*view, "frames[0].document.getElementById('field')"));
  auto top = drawnAt(*view, "#top");
  ASSERT_TRUE(top);
  ASSERT_TRUE(driver.tapAt(*top));
  ASSERT_TRUE(waitForPage(*view, "document.activeElement.id == 'top'"));
  ASSERT_TRUE(driver.type("ab"));
  ASSERT_TRUE(waitForPage(*view, "document.getElementById('top').value == 'ab'"));
  auto inner = drawnAt(*view, "#inner");
  ASSERT_TRUE(inner);
  ASSERT_TRUE(driver.tapAt(*inner));
  ASSERT_TRUE(waitForPage(*view, "frames[0].document.activeElement.id == 'field'"));
  ASSERT_TRUE(driver.type("xy"));
  ASSERT_TRUE(driver.type("节目"));
  ASSERT_TRUE(driver.type("Z"));
  EXPECT_TRUE(waitForPage(*view, "frames[0].document.getElementById('field').value == 'xy节目Z'"))
      << js(*view, "frames[0].document.getElementById('field').value").value_or("");
  EXPECT_EQ(js(*view, "frames[0].keys"), "xyZ");
  EXPECT_EQ(js(*view, "document.getElementById('top').value"), "ab");
}

TEST_F(EngineTest, TheShellTapsAndTypesIntoThePageByWhatItShows) {
  auto web = open(station.hostUrl("mob") + "index.php?m=formguide&c=index&a=show&formid=16&siteid=1&pc_hash=Wq7Rb2");
  ASSERT_TRUE(web);
  ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading() && web->webView->engineFrame(); }));
  std::ostringstream out;
  shell::Shell shell(out);
  // The field by its placeholder; the text typed at once lands in it, not before its focus.
  ASSERT_TRUE(shell.execute("tap 请写下您的意见和建议"));
  ASSERT_TRUE(shell.execute("type 节目很好看"));
  ASSERT_TRUE(shell.execute("tap 手机号或邮箱（选填）"));
  ASSERT_TRUE(shell.execute("type 13800000000"));
  EXPECT_TRUE(waitForPage(*web->webView,
                          "document.querySelector('#content').value == '节目很好看' && "
                          "document.querySelector('#contact').value == '13800000000'"))
      << out.str();
  ASSERT_TRUE(shell.execute("tap 提交"));
  EXPECT_TRUE(waitForPage(*web->webView, "document.body.innerText.indexOf('提交成功') >= 0")) << out.str();
  // Text the page does not show is not tapped anywhere.
  ASSERT_TRUE(shell.execute("tap 没有这段文字"));
  EXPECT_NE(out.str().find("tap: nothing on screen shows \"没有这段文字\""), std::string::npos) << out.str();
}

TEST_F(EngineTest, TheShellRunsScriptsInThePageAndPlaysTheBridge) {
  request_test::signIn("tok123");
  auto web = open(page("activity.html"));
  ASSERT_TRUE(web);
  ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading(); }));
  std::ostringstream out;
  shell::Hooks hooks;
  hooks.bridgeAddress = &WebController::bridgeAddress;
  shell::Shell shell(out, hooks);
  shell.setPrintAfterEachCommandForTesting(false);

  shell.execute("js document.title");
  EXPECT_NE(out.str().find("js: 互动活动"), std::string::npos) << out.str();
  out.str("");
  shell.execute("js no_such_function()");
  EXPECT_NE(out.str().find("js: the page's error: "), std::string::npos) << out.str();
  out.str("");
  shell.execute("bridge {\"t\":\"login\",\"callback\":\"onLogin\"}");
  EXPECT_NE(out.str().find("bridge: the page got onLogin({\"auth\":\"tok123\",\"ua\":\"" + kUserAgent + "\"})"),
            std::string::npos)
      << out.str();
  out.str("");
  shell.execute("js");
  EXPECT_NE(out.str().find("js: the page got onLogin("), std::string::npos) << out.str();

  // The page's link to a partner's site (sent to a host that never resolves), tapped by the
  // person: the bridge answers that page nothing.
  out.str("");
  shell.execute("js document.links[0].href");
  EXPECT_NE(out.str().find("js: http://example.com/partner.html"), std::string::npos) << out.str();
  shell.execute("js document.links[0].href = 'http://partner.invalid/partner.html'");
  auto partner = drawnAt(*web->webView, "a[href*='partner']");
  ASSERT_TRUE(partner);
  ASSERT_TRUE(driver.tapAt(*partner));
  ASSERT_TRUE(waitFor([&] { return web->webView->request().url == "http://partner.invalid/partner.html"; }));
  EXPECT_EQ(web->url(), "http://partner.invalid/partner.html");
  out.str("");
  shell.execute("bridge {\"t\":\"login\",\"callback\":\"onLogin\"}");
  EXPECT_NE(out.str().find("bridge: nothing reached the page"), std::string::npos) << out.str();

  out.str("");
  for (const char* bad : {"bridge", "bridge [1]", "bridge {\"v\":\"x\"}"}) shell.execute(bad);
  EXPECT_NE(out.str().find("bridge: usage"), std::string::npos);
}

TEST_F(EngineTest, APageCallingAnApplicationJumpAddressOpensTheScreenItNames) {
  struct FakeLogin : BaseViewController, LoginSuccessTarget {
    void setLoginSuccessBlock(std::function<void()>) override {}
  };
  std::shared_ptr<FakeLogin> login;
  ui::Nib::registerController(WebController::kLoginInterfaceFile, [&login] {
    login = std::make_shared<FakeLogin>();
    return login;
  });
  auto web = open(page("activity.html"));
  ASSERT_TRUE(web);
  ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading(); }));
  // The page's button goes to the address on the person's tap; the navigation policy hands it to
  // the bridge.
  const std::string address = jumpLink(page("activity.html"), "t=login&callback=onLogin");
  ASSERT_TRUE(changeDrawn(*web->webView,
                          "var b=document.createElement('button');b.id='go';b.textContent='登录';"
                          "b.style.cssText='display:block;width:300px;height:60px;font-size:28px';"
                          "b.onclick=function(){location.href='" +
                              address +
                              "'};document.body.insertBefore(b,document.body.firstChild);"
                              "window.scrollTo(0,0);'ok'"));
  auto button = drawnAt(*web->webView, "#go");
  ASSERT_TRUE(button);
  ASSERT_TRUE(driver.tapAt(*button));
  ASSERT_TRUE(waitFor([&] { return login != nullptr; }));
  driver.wait(1);
  EXPECT_EQ(web->navigationController()->topViewController(), login.get());
  ui::Nib::registerController(WebController::kLoginInterfaceFile, {});
}

TEST_F(EngineTest, APageWhoseProcessIsKilledOffersToReload) {
  auto web = open(page("activity.html"));
  ASSERT_TRUE(web);
  ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading() && web->webView->engineFrame(); }));
  const auto before = webProcesses();
  ASSERT_FALSE(before.empty());
  for (pid_t pid : before) kill(pid, SIGKILL);
  ASSERT_TRUE(waitFor([&] { return !web->webView->failureShownForTesting().empty(); }));
  EXPECT_EQ(web->webView->failureShownForTesting(), "网页已停止运行");
  ASSERT_TRUE(driver.tap("重新加载"));
  ASSERT_TRUE(waitFor([&] { return web->webView->failureShownForTesting().empty() && !web->webView->isLoading(); }));
  EXPECT_TRUE(waitForPage(*web->webView, "document.readyState == 'complete'"));
}

// A blank page is drawn at once and never changes: the shell's idle settles on it as on any other,
// also when it opens over another blank page, as a second blank push does.
TEST_F(EngineTest, ABlankPageLetsIdleSettle) {
  auto idleSettles = [&](const std::string& what) {
    std::ostringstream out;
    shell::Shell shell(out);
    shell.setPrintAfterEachCommandForTesting(false);
    EXPECT_TRUE(shell.execute("idle 60"));
    EXPECT_EQ(out.str(), "") << what;
    EXPECT_EQ(ui::WebView::pagesInProgress(), 0u) << what;
  };
  for (const std::string& address : {std::string("about:blank"), page("activity.html")}) {
    auto web = open(address);
    ASSERT_TRUE(web);
    idleSettles(address);
    EXPECT_FALSE(web->webView->isLoading()) << address;
    auto over = std::dynamic_pointer_cast<WebController>(ui::Nib::instantiateController(WebController::kInterfaceFile));
    ASSERT_TRUE(over);
    over->setUrl("about:blank");
    auto nav = std::make_shared<PzNavigationController>(over);
    navs.push_back(nav);
    web->navigationController()->presentViewController(nav, false);
    idleSettles("about:blank over " + address);
    EXPECT_FALSE(over->webView->isLoading());
    web->navigationController()->dismissViewController(false);
    loop.drain();
  }
}

// The printed screen says what a page whose process has gone shows: its failure and the way back,
// never the engine's words about a script it could not answer.
TEST_F(EngineTest, ThePrintedScreenOfAKilledPageShowsItsFailure) {
  auto web = open(page("activity.html"));
  ASSERT_TRUE(web);
  ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading() && web->webView->engineFrame(); }));
  for (pid_t pid : webProcesses()) kill(pid, SIGKILL);
  ASSERT_TRUE(waitFor([&] { return !web->webView->failureShownForTesting().empty(); }));
  std::ostringstream out;
  shell::Shell shell(out);
  shell.setPrintAfterEachCommandForTesting(false);
  ASSERT_TRUE(shell.execute("idle 60"));
  ASSERT_TRUE(shell.execute("dump"));
  const std::string printed = out.str();
  EXPECT_EQ(printed.find("Unsupported"), std::string::npos) << printed;
  std::istringstream lines(printed);
  std::string line, webLine;
  while (std::getline(lines, line))
    if (line.find("WebView {") != std::string::npos) webLine = line;
  EXPECT_TRUE(webLine.ends_with("} \"网页已停止运行\"")) << printed;
  EXPECT_NE(printed.find("\"重新加载\""), std::string::npos) << printed;
  EXPECT_EQ(web->webView->displayedText(), "网页已停止运行");
}

TEST_F(EngineTest, APageOfOursShowsItsFoldersPicturesAndReadsNoOtherFile) {
  Secrets secrets;
  {
    std::ofstream out(secrets.dir.file("pictures/a b.png"), std::ios::binary);
    out << ui::Image::filled(40, 30, 0x00c000ff)->pngData();
  }
  auto view = plainView();
  view->loadHTMLStringServingFolder(
      "<html><head><title>正文</title></head><body style='margin:0'>"
      "<img id='pic' src='" +
          ui::WebView::servedAddress("a b.png") + "'></body></html>",
      secrets.dir.file("pictures"));
  ASSERT_TRUE(waitFor([&] { return !view->isLoading() && view->engineFrame(); }));
  // Its picture is shown, drawn where the page put it.
  ASSERT_TRUE(waitForPage(*view, "document.getElementById('pic').naturalWidth == 40"));
  EXPECT_TRUE(waitFor([&] { return shareOfColour(*view, ui::Rect(5, 5, 30, 20), 0x00c000) > 0.9; }));
  EXPECT_EQ(js(*view, "location.protocol"), std::string(webengine::kServedScheme) + ":") << "no file page";

  // The same roads to a file of its own folder do read it: the script's roads are open.
  ASSERT_TRUE(foundation::paths::writeFileAtomically(secrets.dir.file("pictures/own.txt"), "SERVED-OWN"));
  auto addresses = secrets.addresses();
  addresses.push_back(ui::WebView::servedAddress("own.txt"));
  ASSERT_EQ(js(*view, attackScript(addresses)), "tried");
  // Every frame has loaded or failed, and every fetch has ended, before the answer is read.
  ASSERT_TRUE(waitForPage(*view, "document.readyState == 'complete'"));
  loop.runUntil([] { return false; }, 2);
  const std::string read = js(*view, "window.__read.join('|')").value_or("");
  EXPECT_FALSE(readSomething(read)) << read;
  for (const char* road : {"xhr ", "fetch ", "frame "})
    EXPECT_NE(read.find(road + ui::WebView::servedAddress("own.txt") + " SERVED-OWN"), std::string::npos) << read;
}

TEST_F(EngineTest, AnOpenedArticleShowsItsPicturesOpensThemOnATapAndReadsNoLocalFile) {
  Secrets secrets;
  auto article = std::make_shared<NewsContentController>();
  article->setCatid("12");
  article->setContentid("3400");
  auto nav = std::make_shared<PzNavigationController>(std::make_shared<ui::ViewController>());
  navs.push_back(nav);
  show(nav);
  nav->pushViewController(article, false);
  loop.drain();
  ASSERT_TRUE(waitFor([&] { return article->webView && !article->webView->isLoading(); }));
  ASSERT_TRUE(waitFor([&] { return article->needDownImages().empty(); }));
  ASSERT_TRUE(waitForPage(*article->webView,
                          "document.images.length > 0 && Array.prototype.every.call(document.images, function(i) {"
                          " return i.naturalWidth > 0 && i.src.indexOf('" +
                              std::string(webengine::kServedBase) + "') == 0; })"))
      << js(*article->webView, "Array.prototype.map.call(document.images, function(i){return i.src}).join(' ')")
             .value_or("");

  ASSERT_EQ(js(*article->webView, attackScript(secrets.addresses())), "tried");
  ASSERT_TRUE(waitForPage(*article->webView, "document.readyState == 'complete'"));
  loop.runUntil([] { return false; }, 2);
  const std::string read = js(*article->webView, "window.__read.join('|')").value_or("");
  EXPECT_FALSE(readSomething(read)) << read;

  // A tap on the first picture (on its link, as the page's own script made it) opens the viewer.
  auto picture = drawnAt(*article->webView, "a[href*='imgClick'] img");
  ASSERT_TRUE(picture);
  // The person scrolls the article until the picture is in sight.
  for (ui::View* v = article->webView->superview(); v; v = v->superview())
    if (auto* scroller = dynamic_cast<ui::ScrollView*>(v)) {
      scroller->setContentOffset({0, scroller->contentOffset().y + std::max(0.0, picture->y - 300)});
      break;
    }
  loop.drain();
  picture = drawnAt(*article->webView, "a[href*='imgClick'] img");
  ASSERT_TRUE(picture);
  ASSERT_TRUE(driver.tapAt(*picture)) << picture->x << "," << picture->y;
  ASSERT_TRUE(waitFor([&] { return dynamic_cast<ImageZoomViewController*>(nav->topViewController()) != nullptr; }, 10))
      << nav->topViewController()->className() << " " << picture->y;
  EXPECT_EQ(dynamic_cast<ImageZoomViewController*>(nav->topViewController())->index(), 0);
}

TEST_F(EngineTest, AHostilePageRunsInAProcessApartAndLeavesTheOpenArticleDrawn) {
  // A page that sends the engine to a local file: WebKit ends the process of a page that names a
  // file it was never given.
  station.addPrefixAction(
      "mob", "hostile", [](const station::Request&) { return testing_support::redirectToLocalFile(); },
      station::Signing::None);
  // The station's pages are ours; the hostile one plays a host we do not trust.
  ui::WebView::setOwnPageTest([](const std::string& url) { return url.find("/hostile") == std::string::npos; });
  auto article = std::make_shared<NewsContentController>();
  article->setCatid("12");
  article->setContentid("3400");
  auto nav = std::make_shared<PzNavigationController>(std::make_shared<ui::ViewController>());
  navs.push_back(nav);
  show(nav);
  nav->pushViewController(article, false);
  loop.drain();
  ASSERT_TRUE(waitFor([&] { return article->webView && !article->webView->isLoading(); }));
  ASSERT_TRUE(waitForPage(*article->webView, "document.images.length > 0 && document.images[0].naturalWidth > 0"));
  const auto ours = webProcesses();
  ASSERT_FALSE(ours.empty());

  // The page opened over the article, as a push or a QR code opens it.
  auto web = std::dynamic_pointer_cast<WebController>(ui::Nib::instantiateController(WebController::kInterfaceFile));
  ASSERT_TRUE(web);
  web->setUrl(station.hostUrl("mob") + "hostile");
  nav->pushViewController(web, false);
  loop.drain();
  ASSERT_TRUE(waitFor([&] { return web->webView && !web->webView->isLoading(); }));
  loop.runUntil([] { return false; }, 2);

  // Our pages' process lives on, and the article under it is still drawn and running.
  for (pid_t pid : ours) EXPECT_EQ(kill(pid, 0), 0) << "our pages' process went with the hostile page";
  EXPECT_EQ(article->webView->failureShownForTesting(), "");
  nav->popViewController(false);
  loop.drain();
  EXPECT_EQ(js(*article->webView, "document.images.length > 0 && document.images[0].naturalWidth > 0"), "true");
  EXPECT_TRUE(article->webView->engineFrame());
  EXPECT_EQ(article->webView->failureShownForTesting(), "");
}

TEST_F(EngineTest, AStepFromOurPagesToAHostileOneGoesToAProcessApartAndBackComesHome) {
  // A host we do not trust: one page of it sends the engine to a local file (WebKit ends the
  // process that names a file it was never given), another is a plain green page.
  station.addPrefixAction(
      "mob", "hostile", [](const station::Request&) { return testing_support::redirectToLocalFile(); },
      station::Signing::None);
  station.addPrefixAction(
      "mob", "elsewhere",
      [this](const station::Request&) {
        station::Reply reply;
        // Its link leads to a page of ours.
        reply.raw =
            "<html><body style='margin:0;background:#00ff00'>"
            "<a id='home' style='font-size:40px' href='" +
            page("activity.html") + "'>回来</a><script>window.hostile = 1;</script></body></html>";
        reply.contentType = "text/html";
        return reply;
      },
      station::Signing::None);
  ui::WebView::setOwnPageTest([](const std::string& url) {
    return url.find("/hostile") == std::string::npos && url.find("/elsewhere") == std::string::npos;
  });
  auto article = std::make_shared<NewsContentController>();
  article->setCatid("12");
  article->setContentid("3400");
  auto nav = std::make_shared<PzNavigationController>(std::make_shared<ui::ViewController>());
  navs.push_back(nav);
  show(nav);
  nav->pushViewController(article, false);
  loop.drain();
  const std::string picturesShown = "document.images.length > 0 && document.images[0].naturalWidth > 0";
  ASSERT_TRUE(waitFor([&] { return article->webView && !article->webView->isLoading(); }));
  ASSERT_TRUE(waitForPage(*article->webView, picturesShown));
  const auto ours = webProcesses();
  ASSERT_FALSE(ours.empty());
  auto alive = [&] {
    for (pid_t pid : ours)
      if (kill(pid, 0) != 0) return false;
    return true;
  };

  // The article's own script steps to the host apart: the page is shown in a process of its own,
  // never in ours.
  ASSERT_TRUE(js(*article->webView, "location.href = " + quoted(station.hostUrl("mob") + "elsewhere") + "; 'gone'"));
  ASSERT_TRUE(waitFor([&] { return article->webView->pageAddress().find("/elsewhere") != std::string::npos; }));
  ASSERT_TRUE(waitForPage(*article->webView, "window.hostile == 1"));
  // The step went to a process started for it (the engine may start a spare one after it, for
  // the next step).
  std::vector<pid_t> apart;
  for (pid_t pid : webProcesses())
    if (std::find(ours.begin(), ours.end(), pid) == ours.end()) apart.push_back(pid);
  ASSERT_FALSE(apart.empty()) << "the page from elsewhere runs in our pages' process";
  const pid_t pageApart = *std::min_element(apart.begin(), apart.end(), [](pid_t a, pid_t b) {
    return testing_support::startOf(a) < testing_support::startOf(b);
  });
  // Its step back to a station page brings that page home to our process.
  ASSERT_TRUE(js(*article->webView, "location.href = document.getElementById('home').href; 'gone'"));
  ASSERT_TRUE(waitFor([&] { return article->webView->pageAddress().find("activity.html") != std::string::npos; }));
  ASSERT_TRUE(waitForPage(*article->webView, "document.readyState == 'complete' && !window.hostile"));
  EXPECT_TRUE(waitFor([&] { return kill(pageApart, 0) != 0; })) << "the page apart's process stays";

  // Back to the article, as it was.
  article->webView->goBack();
  article->webView->goBack();
  ASSERT_TRUE(waitFor(
      [&] { return !article->webView->isLoading() && article->webView->pageAddress().find("tvapp-files") == 0; }));
  ASSERT_TRUE(waitForPage(*article->webView, picturesShown));

  // A station page over the article, and its link to the hostile redirect tapped: our pages'
  // process lives on, and back shows the station page, then the article, drawn as they were.
  auto web = std::dynamic_pointer_cast<WebController>(ui::Nib::instantiateController(WebController::kInterfaceFile));
  ASSERT_TRUE(web);
  web->setUrl(page("activity.html"));
  nav->pushViewController(web, false);
  loop.drain();
  ASSERT_TRUE(waitFor([&] { return web->webView && !web->webView->isLoading() && web->webView->engineFrame(); }));
  ASSERT_TRUE(changeDrawn(*web->webView,
                          "document.body.insertAdjacentHTML('afterbegin', '<a id=\"hostile\" "
                          "style=\"font-size:40px;line-height:80px\" href=\"" +
                              station.hostUrl("mob") + "hostile\">链接</a>'); window.scrollTo(0,0); 'ok'"));
  auto link = drawnAt(*web->webView, "#hostile");
  ASSERT_TRUE(link);
  ASSERT_TRUE(driver.tapAt(*link));
  ASSERT_TRUE(waitFor([&] { return web->webView->pageAddress().find("/hostile") != std::string::npos; }));
  ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading(); }));
  ASSERT_TRUE(js(*article->webView, "'a turn later'"));
  loop.drain();
  EXPECT_TRUE(alive()) << "our pages' process went with the hostile page";
  web->webView->goBack();
  ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading() && web->webView->failureShownForTesting().empty(); }));
  // The station page is kept aside while a page apart is on show: back shows it as it was left.
  EXPECT_TRUE(waitForPage(*web->webView, "document.readyState == 'complete' && !!document.getElementById('hostile')"));
  nav->popViewController(false);
  loop.drain();
  EXPECT_EQ(js(*article->webView, picturesShown), "true");
  EXPECT_TRUE(article->webView->engineFrame());
  EXPECT_EQ(article->webView->failureShownForTesting(), "");
  EXPECT_TRUE(alive());
}

TEST_F(EngineTest, APageWhoseDisplayEndsSaysSoAndTheReloadBringsItBackOnANewDisplay) {
  const auto displays = testing_support::displayServersOf(getpid());
  if (displays.empty()) GTEST_SKIP() << "the engine draws on a display of the tests' own";
  auto web = open(page("activity.html"));
  ASSERT_TRUE(web);
  ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading() && web->webView->engineFrame(); }));
  const auto text = js(*web->webView, "document.body.innerText");
  ASSERT_TRUE(text && !text->empty());
  // A page out of sight on the same display.
  auto other = std::make_shared<ui::WebView>(ui::Rect(0, 0, 375, 300));
  other->loadHTMLString("<html><body><p>第二页</p></body></html>", "");
  ASSERT_TRUE(waitFor([&] { return !other->isLoading() && other->engineFrame(); }));

  foundation::log::ScopedCapture log;
  for (pid_t pid : displays) kill(pid, SIGKILL);
  ASSERT_TRUE(waitFor([&] { return web->webView->failureShownForTesting() == "网页已停止运行"; }));
  EXPECT_TRUE(waitFor([&] { return other->failureShownForTesting() == "网页已停止运行"; }));
  EXPECT_TRUE(log.contains("the web pages' display")) << log.joined();

  ASSERT_TRUE(driver.tap("重新加载"));
  ASSERT_TRUE(waitFor([&] { return web->webView->failureShownForTesting().empty() && !web->webView->isLoading(); }));
  EXPECT_TRUE(waitForPage(*web->webView, "document.readyState == 'complete'"));
  EXPECT_EQ(js(*web->webView, "document.body.innerText"), text);
  EXPECT_TRUE(waitFor([&] { return web->webView->engineFrame() != nullptr; }));
  const auto now = testing_support::displayServersOf(getpid());
  ASSERT_EQ(now.size(), 1u);
  EXPECT_NE(now.front(), displays.front());
}

TEST_F(EngineTest, PagesOpenedAfterTheDisplayEndedAreDrawnOnANewOne) {
  const auto displays = testing_support::displayServersOf(getpid());
  if (displays.empty()) GTEST_SKIP() << "the engine draws on a display of the tests' own";
  ui::WebView::setOwnPageTest([](const std::string& url) { return url.find("/apart") == std::string::npos; });
  auto before = plainView(300);
  before->loadHTMLString("<html><body><p>之前</p></body></html>", "");
  ASSERT_TRUE(waitFor([&] { return !before->isLoading() && before->engineFrame(); }));
  for (pid_t pid : displays) kill(pid, SIGKILL);
  ASSERT_TRUE(waitFor([&] { return before->failureShownForTesting() == "网页已停止运行"; }));

  // New pages, none reloaded: one of ours, one of a host apart (in a process of its own), each
  // drawn, resized and drawn again.
  station.addPrefixAction(
      "mob", "apart",
      [](const station::Request&) {
        station::Reply reply;
        reply.raw = "<html><body style='margin:0;background:#00ff00'><p>别处</p></body></html>";
        reply.contentType = "text/html";
        return reply;
      },
      station::Signing::None);
  auto ours = plainView(300);
  ours->loadHTMLString("<html><body style='margin:0;background:#0000ff'><p>之后</p></body></html>", "");
  auto apart = plainView(300);
  apart->loadRequest(station.hostUrl("mob") + "apart");
  for (auto* view : {ours.get(), apart.get()}) {
    SCOPED_TRACE(view->pageAddress());
    ASSERT_TRUE(waitFor([&] { return !view->isLoading() && view->engineFrame(); }));
    EXPECT_EQ(view->failureShownForTesting(), "");
    view->setFrame(ui::Rect(0, 0, 375, 500));
    view->layoutIfNeeded();
    ASSERT_TRUE(waitFor([&] { return view->engineFrame() && view->engineFrame()->size().height == 500; }));
  }
  EXPECT_GT(shareOfColour(*ours, ui::Rect(0, 100, 375, 300), 0x0000ff), 0.9);
  EXPECT_GT(shareOfColour(*apart, ui::Rect(0, 100, 375, 300), 0x00ff00), 0.9);
  EXPECT_EQ(testing_support::displayServersOf(getpid()).size(), 1u);
  // Both processes end: the page on screen says so; ours, out of sight under it, says nothing
  // (it loads again once shown); a reload draws each page again.
  foundation::log::ScopedCapture gone;
  for (pid_t pid : webProcesses()) kill(pid, SIGKILL);
  ASSERT_TRUE(waitFor([&] {
    const auto lines = gone.lines();
    return apart->failureShownForTesting() == "网页已停止运行" &&
           std::any_of(lines.begin(), lines.end(),
                       [](const std::string& l) { return l.ends_with("gone (crashed): "); });
  })) << gone.joined();
  EXPECT_EQ(ours->failureShownForTesting(), "");
  for (auto* view : {ours.get(), apart.get()}) {
    SCOPED_TRACE(view->pageAddress());
    view->reload();
    ASSERT_TRUE(waitFor([&] { return !view->isLoading() && view->engineFrame(); }));
    EXPECT_EQ(view->failureShownForTesting(), "");
  }
}

TEST_F(EngineTest, SigningOutDropsThePagesCookiesWithTheRequestLayers) {
  auto web = open(page("activity.html"));
  ASSERT_TRUE(web);
  ASSERT_TRUE(waitFor([&] { return !web->webView->isLoading() && web->webView->engineFrame(); }));
  ASSERT_EQ(js(*web->webView, "document.cookie = 'visited=1; max-age=3600'; document.cookie"), "visited=1");
  // The data layer's sign-out, as the user centre's "退出登录" and a kicked-off session call it.
  UserService::sharedInstance().removeUserInfo();
  // The page asks its store again after a reload: nothing of the signed-out reader is left.
  ASSERT_TRUE(waitFor([&] {
    web->webView->reload();
    return waitFor([&] { return !web->webView->isLoading(); }, 10) && js(*web->webView, "document.cookie") == "";
  }));
}

TEST_F(EngineTest, PagesOpenedOneAfterAnotherShareOneWebProcess) {
  // The articles of a reading session: each page goes before the next comes.
  std::set<pid_t> first;
  for (int article = 0; article < 3; ++article) {
    SCOPED_TRACE(article);
    auto view = plainView();
    view->loadHTMLString(
        "<html><head><title>文章" + std::to_string(article) + "</title></head><body><p>正文</p></body></html>",
        "file://" + foundation::paths::caches() + "/");
    ASSERT_TRUE(waitFor([&] { return !view->isLoading() && view->engineFrame(); }));
    EXPECT_EQ(js(*view, "document.title"), "文章" + std::to_string(article));
    for (pid_t pid : webProcesses()) {
      if (article == 0)
        first.insert(pid);
      else
        EXPECT_TRUE(first.count(pid)) << "the page started a web process of its own";
    }
    view->removeFromSuperview();
    hosts_.clear();
    loop.drain();
  }
  EXPECT_FALSE(first.empty());
}

TEST_F(EngineTest, AKilledArticleBodySaysSoInSightAndTheReloadBringsItsPicturesBack) {
  auto article = std::make_shared<NewsContentController>();
  article->setCatid("12");
  article->setContentid("3400");
  auto nav = std::make_shared<PzNavigationController>(std::make_shared<ui::ViewController>());
  navs.push_back(nav);
  show(nav);
  nav->pushViewController(article, false);
  loop.drain();
  const std::string picturesShown =
      "document.images.length > 0 && Array.prototype.every.call(document.images, function(i) {"
      " return i.naturalWidth > 0 && i.src.indexOf('placeholder') < 0 && i.src.indexOf('news_bj') < 0; })";
  ASSERT_TRUE(waitFor([&] { return article->webView && !article->webView->isLoading(); }));
  ASSERT_TRUE(waitFor([&] { return article->needDownImages().empty(); }));
  ASSERT_TRUE(waitForPage(*article->webView, picturesShown))
      << js(*article->webView, "Array.prototype.map.call(document.images, function(i){return i.src}).join(' ')")
             .value_or("");
  const std::string sources = js(*article->webView,
                                 "Array.prototype.map.call(document.images, function(i) {"
                                 " return i.src; }).join(' ')")
                                  .value_or("");

  // The body is measured and shown at its height before its process goes.
  ASSERT_TRUE(waitFor([&] { return article->webView->bounds().height() > 100; }))
      << article->webView->bounds().height();

  for (pid_t pid : webProcesses()) kill(pid, SIGKILL);
  ASSERT_TRUE(waitFor([&] { return article->webView->failureShownForTesting() == "网页已停止运行"; }));
  window->layoutIfNeeded();
  // The printed screen says so too.
  EXPECT_EQ(article->webView->displayedText(), "网页已停止运行");
  EXPECT_EQ(driver.dump().find("Unsupported"), std::string::npos);
  // The notice and its button are where the person looks: on the screen, not down in the body.
  const ui::Rect screen = window->bounds();
  ASSERT_TRUE(driver.find("重新加载"));
  for (const auto& view : article->webView->subviews())
    for (const auto& part : view->subviews()) {
      const ui::Rect at = part->convertRectToView(part->bounds(), nullptr);
      EXPECT_TRUE(screen.contains(ui::Point{at.midX(), at.midY()}))
          << at.x() << "," << at.y() << " in a body of height " << article->webView->bounds().height();
    }
  ASSERT_TRUE(driver.tap("重新加载"));
  ASSERT_TRUE(
      waitFor([&] { return article->webView->failureShownForTesting().empty() && !article->webView->isLoading(); }));
  // The reloaded body shows its pictures again, the same ones.
  EXPECT_TRUE(waitForPage(*article->webView, picturesShown));
  EXPECT_EQ(js(*article->webView, "Array.prototype.map.call(document.images, function(i) { return i.src; }).join(' ')"),
            sources);
}

// The page's own content height: its document's box, whatever the height of the view it is drawn in.
constexpr const char* kPageHeightScript = "Math.ceil(document.documentElement.getBoundingClientRect().height)";

// The article's body is as tall as its page whenever the page's height changes, however late the
// engine says so, and the sections under it follow: each article of the station, opened several
// times over, ends with its body the page's height and its last paragraph in reach of the scroller;
// a paragraph that grows long after the page has come to rest (past the engine's own rest) is
// followed too.
TEST_F(EngineTest, AnArticleBodyIsAsTallAsItsPageWheneverItsHeightChanges) {
  struct Case {
    const char* id;
    // The last paragraph's text (a picture's paragraph follows it in the first).
    const char* lastText;
  };
  const Case cases[] = {{"3401", "三条线路串联新城区"}, {"3400", "全国价格信息网"}};
  for (const Case& c : cases)
    for (int open = 0; open < 3; ++open) {
      SCOPED_TRACE(std::string(c.id) + " open " + std::to_string(open));
      auto article = std::make_shared<NewsContentController>();
      article->setCatid("12");
      article->setContentid(c.id);
      auto nav = std::make_shared<PzNavigationController>(std::make_shared<ui::ViewController>());
      navs.push_back(nav);
      show(nav);
      nav->pushViewController(article, false);
      loop.drain();
      ASSERT_TRUE(waitFor([&] { return article->webView && !article->webView->isLoading(); }));
      ASSERT_TRUE(waitFor([&] { return article->needDownImages().empty(); }));
      ui::WebView& body = *article->webView;
      // Every picture the article names is in its page at its own proportions.
      ASSERT_TRUE(waitForPage(body,
                              "Array.prototype.filter.call(document.images, function(i) {"
                              " return i.naturalWidth > 0 && i.src.indexOf('" +
                                  std::string(webengine::kServedBase) +
                                  "') == 0; }).length == " + std::to_string(article->imageUrls().size())));
      // A number the page answers; an answer that is none (a script's error) reads as `otherwise`.
      auto number = [&](const std::string& script, double otherwise) {
        const std::string answer = js(body, script).value_or("");
        char* end = nullptr;
        const double value = std::strtod(answer.c_str(), &end);
        return end && end != answer.c_str() ? value : otherwise;
      };
      auto pageHeight = [&] { return number(kPageHeightScript, 0); };
      const std::string paragraph =
          "Array.prototype.filter.call(document.querySelectorAll('.content p'), function(p) {"
          " return p.textContent.indexOf('" +
          std::string(c.lastText) + "') >= 0; })[0]";
      const std::string lastBottom =
          "document.querySelector('.content').lastElementChild.getBoundingClientRect().bottom";
      // The engine says the page's height with a frame drawn after the pictures went in, however
      // late: the body takes it then, whole, its last paragraph inside it.
      auto fits = [&] {
        const double h = body.frame().height();
        return std::abs(h - pageHeight()) <= 1 && number(lastBottom, 1e9) <= h;
      };
      ASSERT_TRUE(waitFor(fits)) << body.frame().height() << " for a page of " << pageHeight() << " ending at "
                                 << number(lastBottom, 1e9);
      // The sections under the body follow it, and the outer scroller reaches their end.
      EXPECT_DOUBLE_EQ(article->shareView->frame().y(), body.frame().maxY());
      EXPECT_DOUBLE_EQ(article->scrollView->contentSize().height, article->commentBaseView->frame().maxY());
      // The last paragraph lies inside the body, and scrolled to, it is in sight.
      const double bottom = number(paragraph + ".getBoundingClientRect().bottom", 1e9);
      const double last = number(lastBottom, 1e9);
      EXPECT_LE(bottom, body.frame().height());
      EXPECT_LE(last, body.frame().height());
      ui::ScrollView& scroller = *article->scrollView;
      const double most = std::max(0.0, scroller.contentSize().height - scroller.bounds().height());
      scroller.setContentOffset({0, std::min(most, body.frame().y() + last - scroller.bounds().height())});
      loop.drain();
      const ui::Rect inSight = scroller.convertRectToView(scroller.bounds(), nullptr);
      const ui::Point end = body.convertPointToView(ui::Point{10, last - 1}, nullptr);
      EXPECT_TRUE(inSight.contains(end)) << end.y << " outside " << inSight.y() << "-" << inSight.maxY();

      if (open == 0) {
        // Long after the page came to rest, a paragraph grows: the body follows as the engine says.
        const double before = body.frame().height();
        ASSERT_EQ(js(body,
                     "setTimeout(function(){ document.querySelector('.content').lastElementChild.style.paddingBottom"
                     " = '300px'; }, 6000); 'set'"),
                  "set");
        ASSERT_TRUE(waitFor([&] { return body.frame().height() >= before + 299; }))
            << body.frame().height() << " from " << before;
        EXPECT_TRUE(waitFor(fits)) << body.frame().height() << " for a page of " << pageHeight();
        EXPECT_DOUBLE_EQ(article->shareView->frame().y(), body.frame().maxY());
        EXPECT_DOUBLE_EQ(article->scrollView->contentSize().height, article->commentBaseView->frame().maxY());
      }
      nav->popViewController(false);
      loop.drain();
    }
}

}  // namespace

// The shell's `idle` after a page on show changed its size: it ends once the engine has said the
// new height, not while the picture that says it is still to come. The page's own observer of its
// size keeps its process busy a moment after the change, so that picture comes late.
TEST_F(EngineTest, IdleWaitsForTheHeightOfAPageThatGrewAfterItSettled) {
  auto view = plainView();
  view->loadHTMLString(
      "<html><body style='margin:0'><div id='d' style='height:300px;background:#0000ff'></div></body></html>", "");
  std::ostringstream out;
  shell::Shell shell(out);
  shell.setPrintAfterEachCommandForTesting(false);
  ASSERT_TRUE(shell.execute("idle 60"));
  ASSERT_EQ(out.str(), "");
  ASSERT_LT(view->scrollView().contentSize().height, 1000);
  ASSERT_EQ(js(*view,
               "new ResizeObserver(function () { if (document.getElementById('d').offsetHeight < 2000) return;"
               " var t = Date.now(); while (Date.now() - t < 2000) {} }).observe(document.documentElement);"
               "document.getElementById('d').style.height = '2400px'; 'grown'"),
            "grown");
  ASSERT_TRUE(waitFor([&] { return ui::WebView::pagesAwaitingHeight() > 0; }));
  ASSERT_TRUE(shell.execute("idle 60"));
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(ui::WebView::pagesAwaitingHeight(), 0u);
  EXPECT_EQ(view->scrollView().contentSize().height, 2400);
}

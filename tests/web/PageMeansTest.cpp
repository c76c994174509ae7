// Pages that live within their means, on the web engine: a page from elsewhere that eats memory is
// ended alone, a page that stops answering is asked about and never ended unasked, and the share
// picture is read from the page as it was loaded, which is asked for once.
#include "EngineSupport.h"

#include "support/TempDir.h"
#include "support/WebProcesses.h"

#include "platform/foundation/Logger.h"

#include <signal.h>
#include <unistd.h>

using namespace web_test;

namespace {

class PageMeansTest : public EngineStartedWorld {
 protected:
  std::vector<pid_t> webProcesses() const { return testing_support::webProcessesOf(getpid()); }

  static std::shared_ptr<ui::AlertView> question() {
    auto alert = ui::AlertView::frontAlert();
    return alert && alert->title() == "网页没有响应" ? alert : nullptr;
  }

  // Taps the page whose process is held busy and waits, at the pace the machine allows, for what the
  // program does in turn: the engine notices the page does not answer the tap (a few seconds of its
  // own, on its thread, which a busy machine starves), and the program asks after its grace. Each
  // step has a bound of its own; a tap the engine did not wait on (taken as the page went busy) is
  // given again, as a person taps again at a page that seems stuck.
  bool tapAndWaitForQuestion(ui::View* page) {
    foundation::log::ScopedCapture log;
    if (!driver.tap(page)) return false;
    const auto noticed = [&] { return log.contains("a web page stopped answering") || question() != nullptr; };
    for (int tap = 0; tap < 6 && !noticed(); ++tap)
      if (!waitFor([&] { return noticed(); }, 20) && !noticed() && !driver.tap(page)) return false;
    if (!noticed()) return false;
    return waitFor(
        [&] {
          driver.wait(1);
          return question() != nullptr;
        },
        120);
  }
};

station::Reply htmlReply(std::string html) {
  station::Reply reply;
  reply.raw = std::move(html);
  reply.contentType = "text/html; charset=utf-8";
  return reply;
}

TEST_F(PageMeansTest, AnOutsidePageThatEatsMemoryIsEndedAloneAndOffersToReload) {
  // A page from elsewhere that keeps what it allocates, touched so that it counts, and stops at a
  // bound of its own: the test's memory stays bounded whatever the engine does.
  station.addPrefixAction(
      "mob", "eater",
      [](const station::Request&) {
        return htmlReply(
            "<html><body><p>eating</p><script>var kept=[],mb=0;"
            "(function eat(){if(mb>=768){document.title='full';return;}"
            "var a=new Uint8Array(16<<20);a.fill(1);kept.push(a);mb+=16;setTimeout(eat,50);})();"
            "</script></body></html>");
      },
      station::Signing::None);
  ui::WebView::setOwnPageTest([](const std::string& url) { return url.find("/eater") == std::string::npos; });
  auto ours = plainView(300);
  ours->loadRequest(page("activity.html"));
  ASSERT_TRUE(waitFor([&] { return !ours->isLoading() && ours->engineFrame(); }));
  const auto ourProcesses = webProcesses();
  ASSERT_FALSE(ourProcesses.empty());

  auto eater = plainView(300);
  eater->loadRequest(station.hostUrl("mob") + "eater");
  ASSERT_TRUE(waitFor([&] { return !eater->failureShownForTesting().empty() || eater->title() == "full"; }, 120));
  EXPECT_EQ(eater->failureShownForTesting(), "网页已停止运行") << "the page ate its bound and lives on";
  EXPECT_TRUE(driver.find("重新加载"));
  // Our pages' process, with its page, lives on.
  for (pid_t pid : ourProcesses) EXPECT_EQ(kill(pid, 0), 0) << "our pages' process went with the eater";
  EXPECT_EQ(js(*ours, "document.readyState"), "complete");
  EXPECT_EQ(ours->failureShownForTesting(), "");
}

TEST_F(PageMeansTest, APageThatStopsAnsweringIsAskedAboutAndEndedOnlyWhenThePersonSaysSo) {
  auto view = plainView();
  view->loadHTMLString("<html><body><p>文章</p></body></html>", station.hostUrl("mob") + "article");
  ASSERT_TRUE(waitFor([&] { return !view->isLoading() && view->engineFrame(); }));
  const auto ourProcesses = webProcesses();
  ASSERT_FALSE(ourProcesses.empty());
  // The page's process waits for the station until the test lets it go, and a tap makes the engine
  // wait for an answer that does not come.
  StationHold held(station, "hold");
  auto stall = [&] {
    held.hold();
    const int asked = held.asked();
    ASSERT_EQ(js(*view, StationHold::busyScript(station.hostUrl("mob") + "hold")), "busy");
    ASSERT_TRUE(waitFor([&] { return held.asked() > asked; }));
  };
  // The question comes after a long grace, by the program's clock, and nothing is ended meanwhile.
  auto waitForQuestion = [&] { return tapAndWaitForQuestion(view.get()); };

  ASSERT_NO_FATAL_FAILURE(stall());
  ASSERT_TRUE(waitForQuestion());
  for (pid_t pid : ourProcesses) EXPECT_EQ(kill(pid, 0), 0) << "our pages' process was ended for being slow";
  EXPECT_EQ(view->failureShownForTesting(), "");
  EXPECT_NE(question()->message().find("127.0.0.1"), std::string::npos) << "the page's host is named";
  // Waiting: the page answers again once it is let go, and is not asked about again.
  ASSERT_TRUE(driver.tap("等待"));
  held.release();
  ASSERT_TRUE(waitFor([&] { return js(*view, "1+1") == "2"; }));
  driver.wait(30);
  EXPECT_FALSE(question()) << "a page that answers again is not asked about";
  EXPECT_EQ(view->failureShownForTesting(), "");

  // Ending it: the page says it stopped, with its reload.
  ASSERT_NO_FATAL_FAILURE(stall());
  ASSERT_TRUE(waitForQuestion());
  ASSERT_TRUE(driver.tap("结束网页"));
  ASSERT_TRUE(waitFor([&] { return !view->failureShownForTesting().empty(); }));
  EXPECT_EQ(view->failureShownForTesting(), "网页已停止运行");
  ASSERT_TRUE(driver.tap("重新加载"));
  EXPECT_TRUE(waitFor([&] { return view->failureShownForTesting().empty() && !view->isLoading(); }));
}

// Over one of our own articles the question names the page as its dialogs do, and Return waits:
// ending it would end every page of ours sharing its process.
TEST_F(PageMeansTest, TheQuestionOverOurArticleSaysThisPageAndWaitsOnReturn) {
  auto view = plainView();
  testing_support::TempDir folder;
  view->loadHTMLStringServingFolder("<html><body><p>文章</p></body></html>", folder.path());
  ASSERT_TRUE(waitFor([&] { return !view->isLoading() && view->engineFrame(); }));
  // The page's process waits for the station until the test lets it go.
  StationHold held(station, "hold");
  ASSERT_EQ(js(*view, StationHold::busyScript(station.hostUrl("mob") + "hold")), "busy");
  ASSERT_TRUE(waitFor([&] { return held.asked() > 0; }));
  ASSERT_TRUE(tapAndWaitForQuestion(view.get()));
  EXPECT_EQ(question()->message(), "此网页没有响应。可以等待它响应，或结束此网页。");
  EXPECT_EQ(question()->buttonTitleAtIndex(question()->defaultButtonIndex()), "等待");
  ASSERT_TRUE(driver.tap("等待"));
  held.release();
  EXPECT_TRUE(waitFor([&] { return js(*view, "1+1") == "2"; }));
  EXPECT_EQ(view->failureShownForTesting(), "");
}

TEST_F(PageMeansTest, TheSharePictureIsTheLoadedPagesOwnAndThePageIsAskedForOnce) {
  // The page's script answers a picture of its choosing to whoever reads the page beside it.
  station.addPrefixAction(
      "mob", "pictured",
      [](const station::Request&) {
        return htmlReply(
            "<html><head><title>图</title><script>document.querySelector=function(){"
            "return {getAttribute:function(){return 'http://elsewhere.invalid/fake.png'}}};</script></head>"
            "<body><p>正文</p><img src='/mob/pictures/news_cover.png'></body></html>");
      },
      station::Signing::None);
  station.clearRequestLog();
  auto web = open(station.hostUrl("mob") + "pictured?id=1");
  ASSERT_TRUE(web);
  ASSERT_TRUE(waitFor([&] { return web->shareImage() != nullptr; }));
  EXPECT_EQ(web->shareImageUrl(),
            "http://127.0.0.1:" + std::to_string(station.port()) + "/mob/pictures/news_cover.png");
  size_t asked = 0;
  for (const auto& r : station.requestLog()) asked += r.target.find("pictured") != std::string::npos;
  EXPECT_EQ(asked, 1u) << "the page was asked for again to find its picture";
}

}  // namespace

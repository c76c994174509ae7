// The web container as a person meets it: pages fetched, read and drawn; the bar; answers that
// never reach a page elsewhere; a host that never answers.
#include "WebSupport.h"

#include "platform/foundation/Paths.h"
#include "platform/html/PageFetch.h"
#include "platform/net/HttpClient.h"
#include "platform/render/ViewRenderer.h"
#include "platform/shell/Shell.h"
#include "platform/ui/NavigationBar.h"
#include "support/TempDir.h"
#include "view/common/LoginSuccessTarget.h"
#include "view/common/ShareModalView.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sstream>

using namespace web_test;

namespace {

// Web views that fetch and read their pages, as in the program.
class WebPageTest : public WebWorld {
 protected:
  void SetUp() override {
    WebWorld::SetUp();
    ui::WebView::setPageFetch(html::pageFetch());
  }
  void TearDown() override { WebWorld::TearDown(); }
};

// Counts what a web view tells its delegate.
struct Recorder : ui::WebViewDelegate {
  int started = 0, finished = 0, failed = 0;
  std::string error;
  void webViewDidStartLoad(ui::WebView&) override { ++started; }
  void webViewDidFinishLoad(ui::WebView&) override { ++finished; }
  void webViewDidFailLoadWithError(ui::WebView&, const std::string& e) override {
    ++failed;
    error = e;
  }
};

// A loopback port that takes connections and never answers them.
class SilentHost {
 public:
  SilentHost() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 8) == 0;
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~SilentHost() { close(); }
  // Closing refuses what waits, so nothing outlives the test.
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  bool ok() const { return bound_; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  int fd_ = -1;
  int port_ = 0;
  bool bound_ = false;
};

// How many pixels of a region are dark enough to be text.
int darkPixels(const render::Canvas& canvas, const ui::Rect& region) {
  int dark = 0;
  for (double y = region.y(); y < region.maxY(); y += 1)
    for (double x = region.x(); x < region.maxX(); x += 1) {
      render::Color c = canvas.pixelAtPointForTesting(x, y);
      if (c.a > 0.5 && c.r < 0.5 && c.g < 0.5 && c.b < 0.5) ++dark;
    }
  return dark;
}

TEST_F(WebPageTest, HtmlAndFilePagesFinishOnTheNextTurnWithTitleHeightAndPictures) {
  auto view = std::make_shared<ui::WebView>(ui::Rect(0, 0, 375, 400));
  window->addSubview(view);
  Recorder recorder;
  view->setDelegate(&recorder);
  view->loadHTMLString("<title>样页</title><h1>标题</h1><p>一段文字</p><img src=\"news_cover.png\" alt=\"封面\">",
                       station.hostUrl("mob") + "pictures/");
  EXPECT_EQ(recorder.finished, 0) << "a page never finishes inside the call that loads it";
  loop.drain();
  EXPECT_EQ(recorder.started, 1);
  EXPECT_EQ(recorder.finished, 1);
  EXPECT_EQ(view->title(), "样页");
  EXPECT_EQ(view->page().text(), "标题\n一段文字");
  ASSERT_EQ(view->pageBoxes().size(), 3u);
  EXPECT_EQ(view->pageBoxes()[2].address, station.hostUrl("mob") + "pictures/news_cover.png");
  const double before = view->scrollView().contentSize().height;
  EXPECT_GT(before, view->pageBoxes()[1].frame.maxY());
  ASSERT_TRUE(waitUntil([&] { return view->pageBoxes()[2].image != nullptr; })) << "the picture follows";

  testing_support::TempDir folder;
  const std::string file = folder.path() + "/页面.html";
  ASSERT_TRUE(foundation::paths::writeFileAtomically(
      file, "<html><head><title>本地</title></head><body><p>磁盘上的页面</p></body></html>"));
  view->loadRequest("file://" + foundation::percentEscapeAddress(file));
  loop.drain();
  EXPECT_EQ(recorder.finished, 2);
  EXPECT_EQ(view->title(), "本地");

  view->loadRequest("file://" + folder.path() + "/none.html");
  loop.drain();
  EXPECT_EQ(recorder.failed, 1);
  EXPECT_EQ(view->title(), "") << "a failed load shows no title";
  view->loadRequest("http://127.0.0.1:1/refused.html");
  ASSERT_TRUE(waitUntil([&] { return recorder.failed == 2; }));
  EXPECT_FALSE(recorder.error.empty());
  view->setDelegate(nullptr);
}

TEST_F(WebPageTest, AStationPageOpensLaidOutBelowTheBarAndShowsItsText) {
  auto web = open(page("news.html"));
  ASSERT_TRUE(web);
  ASSERT_TRUE(waitUntil([&] { return !web->webView->isLoading(); }));
  EXPECT_EQ(web->webView->title(), "本台新闻");
  EXPECT_EQ(web->titleLabel()->text(), "活动") << "the bar shows titStr once the page has loaded";
  EXPECT_NE(web->webView->page().text().find("城区新建三座口袋公园"), std::string::npos);

  window->layoutIfNeeded();
  // The page fills the screen below the bar, to the screen's bottom edge.
  ui::Rect page = web->webView->convertRectToView(web->webView->bounds(), nullptr);
  ui::NavigationBar& bar = web->navigationController()->navigationBar();
  ui::Rect barFrame = bar.convertRectToView(bar.bounds(), nullptr);
  EXPECT_DOUBLE_EQ(page.y(), barFrame.maxY());
  EXPECT_DOUBLE_EQ(page.maxY(), ui::Screen::mainBounds().height());

  // Every bar button can be seen and tapped, and the way back shows: its picture, or its text when
  // the picture is missing.
  bool backShows = driver.find("返回");
  for (const auto& item : web->navigationItem().leftBarButtonItems())
    if (item && item->customView()) {
      EXPECT_GE(item->customView()->frame().width(), 1);
      EXPECT_GE(item->customView()->frame().height(), 1);
      if (auto* button = dynamic_cast<ui::Button*>(item->customView().get()))
        if (auto image = button->currentImage(); image && !image->isEmpty()) backShows = true;
    }
  EXPECT_TRUE(backShows);
  ASSERT_TRUE(web->menuBtn());
  EXPECT_GT(web->menuBtn()->frame().width(), 0);
  EXPECT_GT(web->menuBtn()->frame().height(), 0);

  // Opened without a title (a push), the bar shows the page's.
  web->setTitStr("");
  web->webViewDidFinishLoad(*web->webView);
  EXPECT_EQ(web->titleLabel()->text(), "本台新闻");

  // The screen picture shows the page's text.
  render::Canvas canvas = render::ViewRenderer().renderWindow(*window);
  EXPECT_GT(darkPixels(canvas, ui::Rect(page.x(), page.y(), page.width(), 80)), 50);
  ASSERT_TRUE(waitUntil([&] { return web->webView->pageBoxes().size() > 1 && web->webView->pageBoxes()[1].image; }));
}

TEST_F(WebPageTest, SessionAnswersNeverReachAPageElsewhere) {
  request_test::signIn("tok123");
  auto web = open(page("activity.html"));
  ASSERT_TRUE(web);
  ASSERT_TRUE(waitUntil([&] { return !web->webView->isLoading(); }));
  ui::WebView::setPageFetch({});  // the outside page is never fetched

  // A share asked for by the station's page; the user follows a link away before sharing.
  EXPECT_FALSE(web->webView->navigate(
      jumpLink(page("activity.html"), "t=share&v=0;;标题;;;;3;;http://127.0.0.1/x&callback=cb")));
  EXPECT_TRUE(web->webView->clickLink("http://example.com/partner.html"));
  ShareService::sharedInstance().shareWeixiSession("标题", "文字", "http://127.0.0.1/x",
                                                   ui::Image::filled(4, 4, 0xffffffff));
  services::ShareClient::shared().deliverResult(services::ShareClient::State::Success);
  loop.drain();
  for (const std::string& script : web->webView->evaluatedScripts())
    EXPECT_EQ(script.find("auth"), std::string::npos) << "the outside page got: " << script;
  EXPECT_EQ(web->webView->evaluatedScripts().back(), "_shareCallback(\"success\",\"weixi\")");

  // A sign-in started by the station's page, finished after the user went elsewhere.
  UserService::sharedInstance().removeUserInfo();
  struct FakeLogin : BaseViewController, LoginSuccessTarget {
    void setLoginSuccessBlock(std::function<void()> block) override { done = std::move(block); }
    std::function<void()> done;
  };
  std::shared_ptr<FakeLogin> login;
  ui::Nib::registerController(WebController::kLoginInterfaceFile,
                              [&login] { return login = std::make_shared<FakeLogin>(); });
  auto second = open(page("activity.html"));
  ASSERT_TRUE(second);
  second->webView->finishLoad("互动活动");
  second->webView->clickLink(jumpLink(page("activity.html"), "t=login&callback=cb"));
  ASSERT_TRUE(login && login->done);
  second->webView->clickLink("http://example.com/other.html");
  request_test::signIn("fresh");
  login->done();
  EXPECT_TRUE(second->webView->evaluatedScripts().empty()) << "no answer reached the outside page";
  EXPECT_EQ(second->webView->loadedRequestsForTesting().back().url.find("auth="), std::string::npos)
      << "nor does the reload sign the outside address";
  ui::Nib::registerController(WebController::kLoginInterfaceFile, {});
}

TEST_F(WebPageTest, AHostThatNeverAnswersLeavesTheScreenUsable) {
  SilentHost silent;
  ASSERT_TRUE(silent.ok());
  ui::WebView::setPageFetch({});  // the container's own reads are what is looked at
  auto web = open(silent.url("/page.html"));
  ASSERT_TRUE(web);
  const size_t pendingBefore = net::HttpClient::shared().pendingRequests();

  web->webView->finishLoad("慢页面");
  EXPECT_EQ(net::HttpClient::shared().pendingRequests(), pendingBefore) << "the page is asked again for its picture";
  bool turned = false;
  loop.post([&] { turned = true; });
  loop.drain();
  EXPECT_TRUE(turned) << "the run loop keeps turning";
  ASSERT_TRUE(driver.tap(web->menuBtn().get()));
  EXPECT_TRUE(web->isShowMenu()) << "taps work";

  // Sharing goes on at once; the picture would join when it came.
  web->share(nullptr);
  ASSERT_TRUE(web->shareModalView());
  EXPECT_FALSE(web->shareModalView()->image);
  request_test::signIn("tok123");
  // The silent host plays one of the station's: a service address names it.
  TrustedHosts::sharedInstance().addServiceHost(silent.url("/"));
  web->webView->clickLink(jumpLink(
      page("activity.html"), "t=share&v=0;;标题;;" + silent.url("/pic.png") + ";;3;;http://127.0.0.1/x&callback=cb"));
  EXPECT_TRUE(static_cast<bool>(web->shareSuccessBlock())) << "the page's share went on without its picture";
  EXPECT_GT(net::HttpClient::shared().pendingRequests(), pendingBefore)
      << "the share's picture is read in the background";

  // The user leaves; the reads that come back later find nobody and change nothing.
  navs.clear();
  window->setRootViewController(nullptr);
  std::weak_ptr<WebController> gone = web;
  web.reset();
  loop.drain();
  EXPECT_TRUE(gone.expired());
  silent.close();
  waitUntil([&] { return net::HttpClient::shared().pendingRequests() <= pendingBefore; });
  loop.drain();
}

}  // namespace

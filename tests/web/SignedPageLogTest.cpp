// A page signed for the signed-in user carries the session token in its address: the application's
// log and the station's log never show it (the page failing, its process dying, its pictures asked
// for with the page as their Referer), and a host other than the page's own is told only where the
// page comes from.
#include "EngineSupport.h"

#include "platform/foundation/Logger.h"
#include "support/WebProcesses.h"

#include <signal.h>
#include <unistd.h>

#include <mutex>

using namespace web_test;

namespace {

class SignedPageLogTest : public EngineStartedWorld {
 protected:
  // What signing adds to a page's address (the token twice, the user, the time and the digest).
  static std::string signing(const std::string& token, const std::string& digest) {
    return "?auth=" + token + "&authcode=" + token + "&system=0&userid=1&time=1700000000&k=" + digest;
  }

  // The requests of a station whose target holds the text.
  static std::vector<station::Request> asked(const station::Station& s, const std::string& text) {
    std::vector<station::Request> found;
    for (const auto& r : s.requestLog())
      if (r.target.find(text) != std::string::npos) found.push_back(r);
    return found;
  }
};

TEST_F(SignedPageLogTest, NeitherLogHoldsTheTokenOfASignedPage) {
  const std::string token = "tok9f3a7c21e5b04d";
  const std::string digest = "dig6b1e0f44c9a273";
  foundation::log::ScopedCapture appLog;
  std::mutex stationLinesMutex;
  std::string stationLog;
  station.setLogSink([&](const std::string& line) {
    std::lock_guard lock(stationLinesMutex);
    stationLog += line + "\n";
  });
  // Another host, for a picture the page asks of it.
  station::Station elsewhere;
  ASSERT_TRUE(elsewhere.start(0));
  // A host that is gone, for a signed page that cannot load.
  std::string goneOrigin;
  {
    station::Station gone;
    ASSERT_TRUE(gone.start(0));
    goneOrigin = gone.baseUrl();
  }

  // The station's page with its picture, signed; then a picture of the other host in it.
  auto view = plainView();
  view->loadRequest(page("news.html") + signing(token, digest));
  ASSERT_TRUE(waitFor([&] { return !asked(station, "news_cover.png").empty(); }));
  ASSERT_TRUE(waitForPage(*view, "document.readyState == 'complete'"));
  js(*view, "var i=new Image();i.src=" + quoted(elsewhere.hostUrl("mob") + "pictures/news_cover.png?far") +
                ";document.body.appendChild(i);1");
  ASSERT_TRUE(waitFor([&] { return !asked(elsewhere, "far").empty(); }));
  const auto farReferer = asked(elsewhere, "far").front().header("Referer");
  EXPECT_EQ(farReferer.value_or(""), station.baseUrl()) << "only the page's origin goes to another host";
  // The page's own host is told the whole page, and its log masks what is secret in it.
  const auto nearReferer = asked(station, "news_cover.png").front().header("Referer");
  ASSERT_TRUE(nearReferer);
  EXPECT_NE(nearReferer->find(token), std::string::npos);

  // A signed page that cannot load, and a signed page whose process dies.
  auto failing = plainView();
  failing->loadRequest(goneOrigin + "mob/web/news.html" + signing(token, digest));
  ASSERT_TRUE(waitFor([&] { return appLog.contains("web page failed to load: "); }));
  for (pid_t pid : testing_support::webProcessesOf(getpid())) kill(pid, SIGKILL);
  ASSERT_TRUE(waitFor([&] { return appLog.contains("web page gone ("); }));
  station.stop();
  elsewhere.stop();

  const std::string app = appLog.joined();
  std::string stationLines;
  {
    std::lock_guard lock(stationLinesMutex);
    stationLines = stationLog;
  }
  EXPECT_NE(stationLines.find("news_cover.png"), std::string::npos) << stationLines;
  EXPECT_NE(stationLines.find("auth=******&authcode=******"), std::string::npos) << stationLines;
  EXPECT_NE(app.find("/mob/web/news.html?auth=******&authcode=******&system=0&userid=1&time=1700000000&k=******"),
            std::string::npos)
      << app;
  for (const std::string& secret : {token, digest}) {
    EXPECT_EQ(app.find(secret), std::string::npos) << secret << " in\n" << app;
    EXPECT_EQ(stationLines.find(secret), std::string::npos) << secret << " in\n" << stationLines;
  }
}

}  // namespace

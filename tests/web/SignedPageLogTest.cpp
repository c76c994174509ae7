// A page signed for the signed-in user carries the session token in its address: the application's
// log and the station's log never show it (the page failing, its process dying, its pictures asked
// for with the page as their Referer), and a host other than the page's own is told only where the
// page comes from.
#include "EngineSupport.h"

#include "platform/foundation/Logger.h"
#include "platform/webengine/ReferrerRule.h"
#include "support/SpoiledReplies.h"
#include "support/WebProcesses.h"

#include <signal.h>
#include <unistd.h>

#include <memory>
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
  // The sink holds what it writes: the station (the fixture's) serves on, and calls a sink it took
  // before it was let go, after a case that fails has left.
  struct Lines {
    std::mutex mutex;
    std::string text;
  };
  auto stationLog = std::make_shared<Lines>();
  station.setLogSink([stationLog](const std::string& line) {
    std::lock_guard lock(stationLog->mutex);
    stationLog->text += line + "\n";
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
    std::lock_guard lock(stationLog->mutex);
    stationLines = stationLog->text;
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

TEST(ReferrerRule, AnotherOriginIsToldTheAskingOriginAlone) {
  struct Case {
    const char* referrer;
    const char* destination;
    const char* allowed;
  };
  for (const auto& c : std::vector<Case>{
           {"http://127.0.0.1:18080/mob/p.html?auth=t", "http://127.0.0.1:18080/mob/a.png",
            "http://127.0.0.1:18080/mob/p.html?auth=t"},
           {"http://127.0.0.1:18080/mob/p.html?auth=t", "http://127.0.0.1:20399/x.png", "http://127.0.0.1:18080/"},
           {"http://127.0.0.1:18080/mob/p.html?auth=t", "http://evil.cn/x", "http://127.0.0.1:18080/"},
           {"http://Station.CN:80/p?auth=t", "http://station.cn/x",
            "http://Station.CN:80/p?auth=t"},  // the same origin
           {"http://u:p@station.cn/p?auth=t", "http://evil.cn/x", "http://station.cn/"},
           {"https://station.cn/p?auth=t", "https://evil.cn/x", "https://station.cn/"},
           {"https://station.cn/p?auth=t", "http://evil.cn/x", ""},  // never from a secure page to a plain one
           {"https://station.cn/p?auth=t", "http://station.cn/x", ""},
           {"http://station.cn/p?auth=t", "https://station.cn/x", "http://station.cn/"},
           {"tvapp-files://page/", "http://evil.cn/x", ""},
           {"not an address", "http://evil.cn/x", ""},
           {"http://[::1]:8080/p?auth=t", "http://evil.cn/x", "http://[::1]:8080/"},
       })
    EXPECT_EQ(webengine::allowedReferrer(c.referrer, c.destination), c.allowed) << c.referrer << " → " << c.destination;
}

TEST_F(SignedPageLogTest, ASignedPageAskingForItsWholeAddressAsReferrerTellsAnotherHostItsOriginAlone) {
  const std::string token = "tok5d1c08e2a7f96b";
  station::Station elsewhere;
  ASSERT_TRUE(elsewhere.start(0));
  const std::string far = elsewhere.hostUrl("mob") + "spy/";
  const std::string png = ui::Image::filled(4, 4, 0x00c000ff)->pngData();
  elsewhere.addPrefixAction(
      "mob", "spy",
      [png](const station::Request& r) {
        station::Reply reply;
        const bool picture = r.target.find("picture") != std::string::npos;
        reply.raw = picture ? png : std::string("<html>far</html>");
        reply.contentType = picture                                     ? "image/png"
                            : r.target.find("css") != std::string::npos ? "text/css"
                                                                        : "text/html";
        return reply;
      },
      station::Signing::None);
  // A picture of the page's own host that is sent on to the other.
  station.addPrefixAction(
      "mob", "bounce",
      [far](const station::Request&) { return testing_support::redirectTo(far + "picture-redirected"); },
      station::Signing::None);
  // The page's markup asks for its whole address everywhere it can, its own meta tag after ours.
  station.addPrefixAction(
      "mob", "signed_page",
      [far, this](const station::Request&) {
        station::Reply reply;
        reply.contentType = "text/html; charset=utf-8";
        reply.raw =
            "<!doctype html><html><head><meta name='referrer' content='unsafe-url'>"
            "<link rel='stylesheet' referrerpolicy='unsafe-url' href='" +
            far +
            "css'></head><body>"
            "<img referrerpolicy='unsafe-url' src='" +
            far +
            "picture-asked'>"
            "<img src='" +
            far +
            "picture-by-meta'>"
            "<img referrerpolicy='unsafe-url' src='" +
            station.hostUrl("mob") +
            "bounce'>"
            "<iframe referrerpolicy='unsafe-url' src='" +
            far +
            "frame'></iframe>"
            "<a id='away' referrerpolicy='unsafe-url' href='" +
            far +
            "link'>away</a>"
            "<script>fetch('" +
            far +
            "fetch', {referrerPolicy: 'unsafe-url', mode: 'no-cors'});</script>"
            "</body></html>";
        return reply;
      },
      station::Signing::None);
  auto asks = [&](const std::string& what) { return !asked(elsewhere, "spy/" + what).empty(); };
  auto view = plainView();
  view->loadRequest(station.hostUrl("mob") + "signed_page" + signing(token, "dig0"));
  ASSERT_TRUE(waitFor([&] {
    for (const char* what : {"css", "picture-asked", "picture-by-meta", "picture-redirected", "frame", "fetch"})
      if (!asks(what)) return false;
    return true;
  })) << elsewhere.requestLog().size();
  // The page leaves for the other host by its own link.
  js(*view, "document.getElementById('away').click(); 1");
  ASSERT_TRUE(waitFor([&] { return asks("link"); }));

  const auto all = asked(elsewhere, "spy/");
  EXPECT_GE(all.size(), 7u);
  for (const auto& r : all) {
    const std::string referer = r.header("Referer").value_or("");
    EXPECT_EQ(referer.find(token), std::string::npos) << r.target << " " << referer;
    EXPECT_TRUE(referer.empty() || referer == station.baseUrl()) << r.target << " " << referer;
  }
  // The page's own host is still told the whole page.
  EXPECT_NE(asked(station, "bounce").front().header("Referer").value_or("").find(token), std::string::npos);
  elsewhere.stop();
}

// A link's ping, and every other way the engine itself names a page to another host (a beacon, a
// web socket's handshake, an event stream, a prefetch, a preload, a form sent there): none carries
// more of a signed page's address than its origin, in any header or body. A ping to the page's own
// host still goes.
TEST_F(SignedPageLogTest, NoPingOrOtherRequestTellsAnotherHostMoreThanTheSignedPagesOrigin) {
  const std::string token = "tok3e8a61d0c5b27f";
  const std::string digest = "dig7a2f90c31e4d58";
  station::Station elsewhere;
  ASSERT_TRUE(elsewhere.start(0));
  const std::string far = elsewhere.hostUrl("mob") + "spy/";
  elsewhere.addPrefixAction(
      "mob", "spy",
      [](const station::Request& r) {
        station::Reply reply;
        reply.raw = r.target.find("events") != std::string::npos ? "data: x\n\n" : "<html>far</html>";
        reply.contentType = r.target.find("events") != std::string::npos ? "text/event-stream" : "text/html";
        return reply;
      },
      station::Signing::None);
  station.addPrefixAction(
      "mob", "own_ping",
      [](const station::Request&) {
        station::Reply reply;
        reply.raw = "";
        reply.contentType = "text/plain";
        return reply;
      },
      station::Signing::None);
  const std::string socket = "ws://" + elsewhere.baseUrl().substr(7) + "mob/spy/socket";
  station.addPrefixAction(
      "mob", "signed_ping_page",
      [far, socket, farBase = elsewhere.baseUrl(), this](const station::Request&) {
        station::Reply reply;
        reply.contentType = "text/html; charset=utf-8";
        reply.raw =
            "<!doctype html><html><head><meta name='referrer' content='unsafe-url'>"
            "<link rel='prefetch' href='" +
            far + "prefetch'><link rel='preload' as='image' href='" + far + "preload'><link rel='preconnect' href='" +
            farBase +
            "'></head><body style='margin:0'>"
            "<a id='away' style='display:block;font-size:40px;line-height:80px' href='" +
            far + "link' ping='" + far + "ping " + station.hostUrl("mob") +
            "own_ping'>链接</a>"
            "<form id='f' method='post' action='" +
            far +
            "form'><input name='a' value='1'></form>"
            "<script>navigator.sendBeacon('" +
            far +
            "beacon', 'b');"
            "try { new WebSocket('" +
            socket +
            "'); } catch (e) {}"
            "new EventSource('" +
            far + "events');</script></body></html>";
        return reply;
      },
      station::Signing::None);
  auto asks = [&](const std::string& what) { return !asked(elsewhere, "spy/" + what).empty(); };
  auto view = plainView();
  view->loadRequest(station.hostUrl("mob") + "signed_ping_page" + signing(token, digest));
  ASSERT_TRUE(waitForPage(*view, "document.readyState == 'complete'"));
  const std::vector<std::string> twins = {"prefetch", "preload", "beacon", "socket", "events"};
  waitFor(
      [&] {
        for (const auto& what : twins)
          if (!asks(what)) return false;
        return true;
      },
      10);
  for (const auto& what : twins)
    std::fprintf(stderr, "twin %s: %s\n", what.c_str(), asks(what) ? "asked" : "never asked");
  // A person taps the link: its ping goes to the page's own host, none to the other.
  auto link = drawnAt(*view, "#away");
  ASSERT_TRUE(link);
  ASSERT_TRUE(driver.tapAt(*link));
  ASSERT_TRUE(waitFor([&] { return asks("link") && !asked(station, "own_ping").empty(); }));
  const auto ownPing = asked(station, "own_ping").front();
  EXPECT_EQ(ownPing.method, "POST");
  EXPECT_NE(ownPing.header("Ping-From").value_or("").find(token), std::string::npos);
  // The form, sent by the page's script from the page again.
  view->goBack();
  ASSERT_TRUE(waitForPage(*view, "document.readyState == 'complete' && !!document.getElementById('f')"));
  js(*view, "document.getElementById('f').submit(); 1");
  ASSERT_TRUE(waitFor([&] { return asks("form"); }));

  EXPECT_FALSE(asks("ping")) << "a ping went to another host";
  const auto all = asked(elsewhere, "spy/");
  for (const auto& r : all) {
    EXPECT_EQ(r.target.find(token), std::string::npos) << r.target;
    EXPECT_EQ(r.body.find(token), std::string::npos) << r.target << " " << r.body;
    for (const auto& [name, value] : r.headers) {
      for (const std::string& secret : {token, digest, std::string("userid=")})
        EXPECT_EQ(value.find(secret), std::string::npos) << r.target << " " << name << ": " << value;
      if (name == "Referer" || name == "Origin" || name == "Ping-From") {
        EXPECT_TRUE(value == station.baseUrl() || value == station.baseUrl().substr(0, station.baseUrl().size() - 1))
            << r.target << " " << name << ": " << value;
      }
    }
  }
  elsewhere.stop();
}

}  // namespace

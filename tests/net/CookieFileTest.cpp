/*
 * Checks when the cookie jar's file is written, who may read it, and whether a new client picks up
 * its cookies. A loopback server sets or echoes the sid cookie, and the fixture's fetch sends
 * requests either through the loop or blocking, so both paths face the same expectations. The
 * jar's path is shared by the tests, so its file is removed before and after each one.
 */
#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/CookieJar.h"
#include "platform/net/HttpClient.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <thread>

namespace {

// Sets the session cookie it is asked for, or none; echoes the cookies it receives.
class CookieServer {
 public:
  CookieServer() {
    server_.Get("/set", [](const httplib::Request& req, httplib::Response& res) {
      res.set_header("Set-Cookie", "sid=" + req.get_param_value("v") + "; Path=/");
      res.set_content("{}", "application/json");
    });
    server_.Get("/plain",
                [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
    server_.Get("/whoami", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("Cookie"), "text/plain");
    });
    // Binding happens here rather than on the server thread, so the port is known before url() can
    // be called.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~CookieServer() {
    // stop() makes the listening call return, which lets join() finish. The thread must be joined
    // before it is destroyed, or the program would terminate.
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

class CookieFileTest : public ::testing::Test {
 protected:
  void SetUp() override { foundation::paths::removePath(net::CookieJar::shared().path()); }
  void TearDown() override { foundation::paths::removePath(net::CookieJar::shared().path()); }

  // Sends asynchronously or blocking, as asked, and gives the reply's body.
  std::string fetch(net::HttpClient& client, const std::string& path, bool blocking) {
    net::HttpRequest request;
    request.url = server.url(path);
    if (blocking) return client.sendBlocking(request).response.body;
    std::optional<std::string> body;
    // The handle has to stay alive through the wait, since dropping it cancels the request. It is
    // declared after body and so goes first, leaving no completion that could write to a dead
    // variable.
    net::RequestHandle handle = client.send(request, [&](const net::HttpResult& r) { body = r.response.body; });
    EXPECT_TRUE(loop.runUntil([&] { return body.has_value(); }, 10));
    return body.value_or("");
  }
  // An unreadable or absent file counts as not holding the text.
  bool fileHolds(const std::string& text) {
    std::string bytes;
    return foundation::paths::readFile(net::CookieJar::shared().path(), bytes) && bytes.find(text) != std::string::npos;
  }
  bool fileExists() { return foundation::paths::exists(net::CookieJar::shared().path()); }

  foundation::ManualClock clock;
  foundation::RunLoop loop{clock};
  CookieServer server;
};

TEST_F(CookieFileTest, TheFileIsWrittenOnlyWhenTheCookiesChange) {
  for (bool blocking : {false, true}) {
    SCOPED_TRACE(blocking ? "blocking" : "asynchronous");
    foundation::paths::removePath(net::CookieJar::shared().path());
    net::HttpClient client;
    fetch(client, "/plain", blocking);
    EXPECT_FALSE(fileExists()) << "no cookie yet, nothing to write";

    // Each mode has its own values, a1 and a2 or b1 and b2, so the second pass cannot succeed on a
    // cookie left by the first.
    fetch(client, blocking ? "/set?v=b1" : "/set?v=a1", blocking);
    EXPECT_TRUE(fileHolds(blocking ? "sid\tb1" : "sid\ta1"));

    // Whatever happens to the file now shows whether the client writes it again.
    foundation::paths::removePath(net::CookieJar::shared().path());
    fetch(client, "/plain", blocking);
    // The other way of sending is tried as well, since neither path may rewrite an unchanged file.
    fetch(client, "/plain", !blocking);
    fetch(client, blocking ? "/set?v=b1" : "/set?v=a1", blocking);  // the same cookie again
    EXPECT_FALSE(fileExists()) << "the cookies did not change";

    fetch(client, blocking ? "/set?v=b2" : "/set?v=a2", blocking);
    EXPECT_TRUE(fileHolds(blocking ? "sid\tb2" : "sid\ta2"));
  }
}

// The cookies hold the session: only the owner reads the file and its folder, whether the file is
// new or rewritten.
TEST_F(CookieFileTest, TheFileAndItsFolderArePrivate) {
  net::HttpClient client;
  const std::string path = net::CookieJar::shared().path();
  const std::string folder = std::filesystem::path(path).parent_path().string();
  // The first value creates the file and the second forces a rewrite, which must not loosen the
  // permissions.
  for (const char* value : {"p1", "p2"}) {
    fetch(client, std::string("/set?v=") + value, false);
    ASSERT_TRUE(fileHolds(std::string("sid\t") + value));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600) << value;
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700) << value;
  }
}

TEST_F(CookieFileTest, AnotherClientReadsTheCookiesFromTheFile) {
  {
    // The inner scope destroys the first client before the second is made, so the two share no
    // live client state.
    net::HttpClient first;
    fetch(first, "/set?v=kept", false);
  }
  net::HttpClient second;
  EXPECT_EQ(fetch(second, "/whoami", true), "sid=kept");
  EXPECT_EQ(fetch(second, "/whoami", false), "sid=kept");
}

}  // namespace

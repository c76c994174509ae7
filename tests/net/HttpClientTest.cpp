/*
 * Drives the HTTP client against loopback servers and checks what goes over the wire, what the
 * caller gets back and what is logged. Most tests register a handler, send through sendAndWait,
 * which turns the loop until the completion runs, and often repeat the request with sendBlocking
 * to compare the two paths. The raw server is used where the exact request matters, and bare
 * sockets where a connection must be refused or left unanswered. The shared client and cookie jar
 * outlive each test, so their state can carry over.
 */
#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/CookieJar.h"
#include "platform/net/HttpClient.h"
#include "support/RawHttpServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <thread>

namespace {

// A loopback server for one test, answering by path.
class LoopbackServer {
 public:
  LoopbackServer() {
    // One request per connection, so that stopping never waits on an idle kept-alive connection.
    server_.set_keep_alive_max_count(1);
    // The port is fixed before the thread starts, and the constructor returns only once the server
    // is running, so a test can send at once.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~LoopbackServer() {
    // Stopping ends the listening call on the other thread; without it join() would wait forever.
    server_.stop();
    thread_.join();
  }
  // Handlers are added while the server thread is already running, so a test must register them
  // before it sends the request that needs them.
  httplib::Server& http() { return server_; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// Sends asynchronously and turns the loop until the one answer has arrived; counts the answers.
struct Outcome {
  int answers = 0;
  bool onMainThread = false;
  net::HttpResult result;
};

Outcome sendAndWait(foundation::RunLoop& loop, net::HttpRequest request) {
  // The completion shares ownership of the outcome, so it never writes through a reference to a
  // local that has gone.
  auto outcome = std::make_shared<Outcome>();
  net::RequestHandle handle =
      net::HttpClient::shared().send(std::move(request), [outcome, &loop](const net::HttpResult& r) {
        ++outcome->answers;
        outcome->onMainThread = loop.isLoopThread();
        outcome->result = r;
      });
  // The condition accepts more than one answer, so a duplicate does not stall the wait but shows
  // up in the count.
  EXPECT_TRUE(loop.runUntil([&] { return outcome->answers > 0; }, 10));
  // Anything queued behind it would show up here as a second answer.
  loop.drain();
  return *outcome;
}

class HttpClientTest : public ::testing::Test {
 protected:
  // The loop refers to the clock, so the clock is declared first and destroyed after it.
  foundation::ManualClock clock;
  foundation::RunLoop loop{clock};
  LoopbackServer server;
};

TEST_F(HttpClientTest, AsynchronousRequestCarriesMethodHeadersAndBodyAndAnswersOnceOnTheMainLoop) {
  testing_support::RawHttpServer raw;
  net::HttpRequest request;
  request.url = raw.url("/echo?a=1&__=ff");
  request.method = "POST";
  // The line breaks and blanks inside the body must arrive unchanged, as the comparison with the
  // wire shows.
  request.body = "{\n    \"t\": 1\n}";
  // A value that came from a server must not be able to add a header line of its own.
  request.headers = {{"tvmob", "iPhone"},
                     {"tvquest", ""},
                     {"X-Site", "linxi\r\nX-Evil: 1"},
                     {"User-Agent", "IPhone TolveKasp"},
                     {"Content-Type", "text/html"}};
  Outcome outcome = sendAndWait(loop, request);
  ASSERT_TRUE(outcome.result.ok) << outcome.result.error;
  EXPECT_EQ(outcome.answers, 1);
  EXPECT_TRUE(outcome.onMainThread);
  EXPECT_EQ(outcome.result.response.status, 200);
  EXPECT_EQ(outcome.result.response.body, "{\"code\":0}");
  EXPECT_EQ(outcome.result.response.header("content-type"), "application/json");
  ASSERT_EQ(raw.requests().size(), 1u);
  const auto wire = raw.requests()[0];
  EXPECT_EQ(wire.method, "POST");
  EXPECT_EQ(wire.target, "/echo?a=1&__=ff");
  EXPECT_EQ(wire.body, "{\n    \"t\": 1\n}");
  // libcurl leaves out a header given as a name and colon with no value, so an empty header needs
  // its own form to be sent at all.
  EXPECT_TRUE(wire.hasHeader("tvquest"));
  EXPECT_EQ(wire.header("tvquest"), "");
  // Only the CR and LF are removed. The rest of the value is joined up as "linxiX-Evil: 1" and
  // stays within one header.
  EXPECT_EQ(wire.header("X-Site"), "linxiX-Evil: 1");
  EXPECT_FALSE(wire.hasHeader("X-Evil"));
  EXPECT_EQ(wire.header("User-Agent"), "IPhone TolveKasp");
  EXPECT_EQ(wire.header("Content-Type"), "text/html");
  // libcurl can add "Expect: 100-continue" to a POST and hold the body back until the server
  // agrees, so its absence is checked.
  EXPECT_FALSE(wire.hasHeader("Expect"));
  // The caller's headers keep their order.
  std::vector<std::string> names;
  for (const auto& [n, v] : wire.headers)
    if (n == "tvmob" || n == "tvquest" || n == "X-Site" || n == "User-Agent") names.push_back(n);
  EXPECT_EQ(names, (std::vector<std::string>{"tvmob", "tvquest", "X-Site", "User-Agent"}));
  EXPECT_EQ(net::HttpClient::shared().pendingRequests(), 0u);
}

// The same request goes both ways: a 404 or 500 is an error with a text for the asynchronous
// caller, while the blocking caller gets ok and must look at the status itself.
TEST_F(HttpClientTest, StatusOutside2xxFailsAsynchronouslyButIsAReplyWhenBlocking) {
  server.http().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("<html>not here</html>", "text/html");
  });
  server.http().Get("/broken", [](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content("oops", "text/plain");
  });
  struct Case {
    const char* path;
    long status;
    const char* text;
    const char* logged;
  };
  for (auto c : {Case{"/missing", 404, "服务器无法处理请求（404）", "Request failed: not found (404)"},
                 Case{"/broken", 500, "服务器无法处理请求（500）", "Request failed: internal server error (500)"}}) {
    net::HttpRequest request;
    request.url = server.url(c.path);
    // A fresh capture for each case keeps the log line of the previous one from satisfying this
    // check.
    foundation::log::ScopedCapture log;
    Outcome async = sendAndWait(loop, request);
    EXPECT_FALSE(async.result.ok) << c.path;
    EXPECT_EQ(async.result.error, c.text);
    EXPECT_TRUE(log.contains(c.logged)) << log.joined();
    EXPECT_EQ(async.answers, 1);

    net::HttpResult blocking = net::HttpClient::shared().sendBlocking(request);
    EXPECT_TRUE(blocking.ok) << c.path;
    EXPECT_EQ(blocking.response.status, c.status);
    EXPECT_FALSE(blocking.response.body.empty());
  }
}

// The description a caller gets is a Chinese sentence, as the phone's platform gives it; the
// cause in the client's own words (libcurl's, the system's) is in the log.
TEST_F(HttpClientTest, TransportFailuresHaveTextsAPersonCanRead) {
  // A port nothing listens on: bind a socket, note its port, close it.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Zero initialisation leaves the port at 0, which asks the system for any free port; getsockname
  // then reads back which one it chose.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  const int closedPort = ntohs(address.sin_port);
  ::close(fd);

  // A plain-HTTP server behind an https address: the secure connection cannot be made.
  testing_support::RawHttpServer plain;
  const std::string secure = "https://127.0.0.1:" + std::to_string(plain.port()) + "/x";
  // A download whose folder is a file: the request is refused before it is sent.
  testing_support::TempDir dir;
  // With "taken" a regular file, "taken/pic.jpg" can never get its folder, which gives the "Not a
  // directory" cause.
  ASSERT_TRUE(foundation::paths::writeFileAtomically(dir.file("taken"), "a file, not a folder"));
  // A download to a disk without room: the reply is written into a file that takes no byte.
  server.http().Get("/big.jpg", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(64 << 10, 'x'), "image/jpeg");
  });
  struct Case {
    std::string url;
    std::string text;
    net::Failure failure;
    std::string logged;
    std::string downloadPath = {};
  };
  // The pic.jpg case also names the closed port. Getting File rather than NoConnection shows that
  // the folder is checked before any connection is tried.
  for (const auto& c :
       {Case{secure, "无法与服务器建立安全连接", net::Failure::Secure, "SSL"},
        Case{"http://127.0.0.1:" + std::to_string(closedPort) + "/x", "无法连接服务器", net::Failure::NoConnection,
             "Could not connect to the server."},
        Case{"mob.php?m=mobile&__=abc", "网址无效，无法访问", net::Failure::BadAddress, "unsupported URL"},
        Case{"ftp://127.0.0.1/file", "网址无效，无法访问", net::Failure::BadAddress, "unsupported URL"},
        Case{"http://127.0.0.1:" + std::to_string(closedPort) + "/pic.jpg",
             "文件无法写入：存放的文件夹不存在或无法使用", net::Failure::File, "Not a directory",
             dir.file("taken/pic.jpg")},
        Case{server.url("/big.jpg"), "文件无法写入：磁盘空间不足", net::Failure::File, "No space left on device",
             dir.file("full/big.jpg")}}) {
    SCOPED_TRACE(c.url);
    // The temporary file of a download is a disk with no room left.
    if (c.downloadPath == dir.file("full/big.jpg")) {
      // The folder must exist before a link can be put into it; the client has not had a chance to
      // create it yet.
      std::filesystem::create_directories(dir.file("full"));
      std::error_code ec;
      std::filesystem::remove(c.downloadPath + ".download", ec);
      // Linux lets /dev/full be opened but fails each write with "No space left on device". The
      // link's name must match the client's temporary file, which is the download path plus
      // ".download".
      std::filesystem::create_symlink("/dev/full", c.downloadPath + ".download");
    }
    net::HttpRequest request;
    request.url = c.url;
    request.downloadPath = c.downloadPath;
    foundation::log::ScopedCapture log;
    Outcome async = sendAndWait(loop, request);
    EXPECT_FALSE(async.result.ok);
    EXPECT_EQ(async.result.error, c.text);
    EXPECT_EQ(async.result.failure, c.failure);
    EXPECT_TRUE(log.contains(c.logged)) << log.joined();
    // The failed asynchronous download has removed its temporary file, so the link is made again
    // for the blocking one. If it were still there, create_symlink would throw.
    if (c.downloadPath == dir.file("full/big.jpg"))
      std::filesystem::create_symlink("/dev/full", c.downloadPath + ".download");
    net::HttpResult blocking = net::HttpClient::shared().sendBlocking(request);
    EXPECT_FALSE(blocking.ok);
    EXPECT_EQ(blocking.error, c.text);
    EXPECT_EQ(blocking.failure, c.failure);
  }
}

TEST_F(HttpClientTest, AServerThatNeverAnswersTimesOut) {
  // A listening socket that never accepts: the connection is made and no reply ever comes.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The system completes connections into the listen queue without accept(), so the client
  // connects and then waits for a reply.
  ASSERT_EQ(::listen(fd, 4), 0);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  net::HttpRequest request;
  request.url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/slow";
  // The limit lies far below the ten seconds sendAndWait allows, so the client's own timeout ends
  // the wait.
  request.timeout = 0.3;
  Outcome async = sendAndWait(loop, request);
  EXPECT_EQ(async.result.error, "请求超时");
  ::close(fd);
}

TEST_F(HttpClientTest, MultipartSendsTextFieldsInKeyOrderThenTheFiles) {
  testing_support::RawHttpServer raw;
  net::HttpRequest request;
  request.url = raw.url("/upload");
  request.method = "POST";
  request.timeout = 10;
  net::MultipartBody multipart;
  // Written as v, auth, t, the fields must arrive as auth, t, v, so the order on the wire does not
  // depend on the caller.
  multipart.fields = {{"v", "md5"}, {"auth", "tok"}, {"t", "1765600000"}};
  // The explicit length counts four escaped bytes and four letters, and the content must pass
  // through as binary.
  const std::string jpeg("\xff\xd8\xff\xe0JPEG", 8);
  multipart.files.push_back({"image", "image.jpg", "image/jpg", jpeg});
  request.multipart = multipart;
  Outcome outcome = sendAndWait(loop, request);
  ASSERT_TRUE(outcome.result.ok) << outcome.result.error;
  ASSERT_EQ(raw.requests().size(), 1u);
  const auto wire = raw.requests()[0];
  // rfind with position 0 tests for a prefix, since the boundary after it is not known in advance.
  EXPECT_EQ(wire.header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u);
  const std::string& body = wire.body;
  const size_t auth = body.find("name=\"auth\"\r\n\r\ntok\r\n"), t = body.find("name=\"t\"\r\n\r\n1765600000\r\n"),
               v = body.find("name=\"v\"\r\n\r\nmd5\r\n");
  const size_t file =
      body.find("name=\"image\"; filename=\"image.jpg\"\r\nContent-Type: image/jpg\r\n\r\n" + jpeg + "\r\n");
  ASSERT_NE(auth, std::string::npos) << body;
  ASSERT_NE(file, std::string::npos) << body;
  // A missing t or v is caught here too: npos is the largest size_t, so it cannot be less than the
  // position that follows it.
  EXPECT_LT(auth, t);
  EXPECT_LT(t, v);
  EXPECT_LT(v, file);
}

TEST_F(HttpClientTest, DownloadWritesTheFileOnlyWhenTheReplyIsGood) {
  testing_support::TempDir dir;
  server.http().Get("/pic.jpg", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(70000, 'p'), "image/jpeg");
  });
  net::HttpRequest good;
  good.url = server.url("/pic.jpg");
  // The cache folder does not exist in the new temporary folder, so the client has to create it.
  good.downloadPath = dir.file("cache/pic.jpg");
  Outcome ok = sendAndWait(loop, good);
  ASSERT_TRUE(ok.result.ok) << ok.result.error;
  std::string bytes;
  ASSERT_TRUE(foundation::paths::readFile(dir.file("cache/pic.jpg"), bytes));
  EXPECT_EQ(bytes.size(), 70000u);
  // The bytes of a download go to the file alone, so callers must not look for them in the body.
  EXPECT_TRUE(ok.result.response.body.empty());

  net::HttpRequest missing;
  // No handler is registered for this path, so the server answers 404. Neither the target nor the
  // temporary file may remain.
  missing.url = server.url("/none.jpg");
  missing.downloadPath = dir.file("cache/none.jpg");
  Outcome failed = sendAndWait(loop, missing);
  EXPECT_FALSE(failed.result.ok);
  EXPECT_FALSE(foundation::paths::exists(dir.file("cache/none.jpg")));
  EXPECT_FALSE(foundation::paths::exists(dir.file("cache/none.jpg.download")));
}

TEST_F(HttpClientTest, OneCookieStoreForBothPathsThatSigningOutClears) {
  server.http().Get("/login", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "PHPSESSID=abc123; Path=/");
    res.set_content("{}", "application/json");
  });
  server.http().Get("/whoami", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.get_header_value("Cookie"), "text/plain");
  });
  net::HttpRequest login;
  login.url = server.url("/login");
  ASSERT_TRUE(sendAndWait(loop, login).result.ok);
  net::HttpRequest who;
  who.url = server.url("/whoami");
  EXPECT_EQ(net::HttpClient::shared().sendBlocking(who).response.body, "PHPSESSID=abc123");
  EXPECT_EQ(sendAndWait(loop, who).result.response.body, "PHPSESSID=abc123");
  EXPECT_TRUE(foundation::paths::exists(net::CookieJar::shared().path()));

  // Clearing must reach both sending paths, and it also keeps this session out of later tests.
  net::CookieJar::shared().clear();
  EXPECT_EQ(sendAndWait(loop, who).result.response.body, "");
  EXPECT_EQ(net::HttpClient::shared().sendBlocking(who).response.body, "");
}

TEST_F(HttpClientTest, ManyConcurrentRequestsEachAnswerExactlyOnce) {
  server.http().Get(R"(/n/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.matches[1].str(), "text/plain");
  });
  constexpr int kRequests = 24;
  // The vectors have their full size from the start, so the completions can write by index without
  // moving any element.
  std::vector<int> answers(kRequests, 0);
  std::vector<std::string> bodies(kRequests);
  int done = 0;
  std::vector<net::RequestHandle> handles;
  for (int i = 0; i < kRequests; ++i) {
    net::HttpRequest request;
    request.url = server.url("/n/" + std::to_string(i));
    // The index is captured by value because the loop variable changes, and the handle is stored
    // because dropping it would cancel the request.
    handles.push_back(net::HttpClient::shared().send(request, [&, i](const net::HttpResult& r) {
      ++answers[i];
      bodies[i] = r.response.body;
      ++done;
    }));
  }
  ASSERT_TRUE(loop.runUntil([&] { return done == kRequests; }, 20));
  // A duplicate still queued after the count reached 24 is delivered here. One that came earlier
  // would have raised done in place of a missing answer, which the check of each index reveals.
  loop.drain();
  for (int i = 0; i < kRequests; ++i) {
    EXPECT_EQ(answers[i], 1) << i;
    EXPECT_EQ(bodies[i], std::to_string(i));
  }
}

}  // namespace

// What a person reads of a failed request, and what the log keeps of it: one Chinese sentence per
// kind of transport failure (the client's English goes to the log only), one rule for a refusal's
// reason, and a log that masks secrets whatever a body looks like and keeps a large one short.
#include "RequestSupport.h"

#include "lib/DataCenter/class/netService/MobService.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Text.h"
#include "station/Station.h"
#include "support/SpoilingProxy.h"

#include <set>
#include <string>
#include <vector>

using namespace request_test;
using testing_support::SpoilingProxy;

namespace {

const std::string kAction = "mob.php?m=mobile&c=index&a=lists&_version=v2";

class FailureTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setUpRequestState();
    station.setLogSink([](const std::string&) {});
    ASSERT_TRUE(station.start(0));
    proxy = std::make_unique<SpoilingProxy>(station.port());
    MobService::sharedInstance().setHostName(proxy->url("mob/"));
  }
  std::shared_ptr<Answers> ask() {
    auto a = std::make_shared<Answers>();
    MobService::sharedInstance().requestWithInfo(Json{{"catid", "12"}}, kAction, "POST", recordResponse(a, loop),
                                                 recordError(a, loop));
    waitFor(loop, a);
    return a;
  }
  foundation::ManualClock clock{1765600000};
  foundation::RunLoop loop{clock};
  station::Station station;
  std::unique_ptr<SpoilingProxy> proxy;
};

// Each kind of transport failure reaches the error callback as its own sentence in Chinese; the
// log keeps the client's own words, which name the cause.
TEST_F(FailureTextTest, EachTransportFailureIsOneChineseSentenceAndTheLogKeepsTheCause) {
  struct Row {
    const char* name;
    std::function<void()> spoil;
    std::string reads;
    std::string logged;
  };
  const std::vector<Row> rows = {
      {"status 500", [&] { proxy->spoil("a=lists", SpoilingProxy::Attack::Status, 500); },
       "服务器暂时无法处理请求（500），请稍后再试", "Request failed: internal server error (500)"},
      {"status 404", [&] { proxy->spoil("a=lists", SpoilingProxy::Attack::Status, 404); },
       "服务器暂时无法处理请求（404），请稍后再试", "Request failed: not found (404)"},
      {"redirect loop", [&] { proxy->spoil("a=lists", SpoilingProxy::Attack::Redirect); },
       NetService::kTooManyRedirectsText, "too many HTTP redirects"},
      {"reset", [&] { proxy->spoil("a=lists", SpoilingProxy::Attack::Reset); }, NetService::kConnectionLostText,
       "The network connection was lost."},
      {"cut body", [&] { proxy->spoil("a=lists", SpoilingProxy::Attack::Cut); }, NetService::kConnectionLostText,
       "The network connection was lost."},
      {"nobody listens", [&] { MobService::sharedInstance().setHostName("http://127.0.0.1:1/mob/"); },
       NetService::kNoConnectionText, "Could not connect to the server."},
      {"no host set yet", [&] { MobService::sharedInstance().setHostName(""); }, NetService::kTransportFailureText,
       "unsupported URL"},
  };
  std::set<std::string> sentences;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    proxy->clear();
    MobService::sharedInstance().setHostName(proxy->url("mob/"));
    row.spoil();
    foundation::log::ScopedCapture capture;
    auto a = ask();
    EXPECT_FALSE(a->gotResponse);
    EXPECT_EQ(a->error, row.reads);
    EXPECT_NE(capture.joined().find(row.logged), std::string::npos) << capture.joined();
    for (char c : a->error) EXPECT_FALSE(c >= 'A' && c <= 'z') << a->error;
    sentences.insert(a->error);
  }
  EXPECT_EQ(sentences.size(), 6u) << "the two statuses and two lost connections share a wording";

  // A failure of each kind the client names has its own sentence, none empty, none English.
  std::set<std::string> kinds;
  for (auto failure :
       {net::Failure::BadAddress, net::Failure::HostNotFound, net::Failure::NoConnection, net::Failure::TimedOut,
        net::Failure::Secure, net::Failure::ConnectionLost, net::Failure::TooManyRedirects, net::Failure::File,
        net::Failure::Cancelled, net::Failure::Other}) {
    net::HttpResult result;
    result.error = "English words";
    result.failure = failure;
    const std::string sentence = NetService::failureSentence(result);
    EXPECT_FALSE(foundation::trim(sentence).empty());
    EXPECT_EQ(sentence.find("English"), std::string::npos);
    kinds.insert(sentence);
  }
  EXPECT_EQ(kinds.size(), 8u) << "a host not found is no connection; an unusable address is no known kind";
}

// One rule for what a refused request shows: the reason in the payload, else the envelope's, else
// the general sentence; never a success's own message, never empty.
TEST(RefusalText, TheReasonWhereverTheReplyKeepsIt) {
  struct Row {
    const char* name;
    Json envelope;
    std::string reads;
  };
  const std::vector<Row> rows = {
      {"reason in data.message", {{"code", 1}, {"message", "失败"}, {"data", {{"message", "积分不足"}}}}, "积分不足"},
      {"reason only in the envelope", {{"code", 1}, {"message", "栏目不存在"}, {"data", nullptr}}, "栏目不存在"},
      {"reason only in the envelope, data an object",
       {{"code", 1}, {"message", "栏目不存在"}, {"data", {{"x", 1}}}},
       "栏目不存在"},
      {"reason as the data text", {{"code", 1}, {"data", "已经签到过了"}}, "已经签到过了"},
      {"blank reasons", {{"code", 1}, {"message", " "}, {"data", {{"message", ""}}}}, ResponseModel::kNoReasonText},
      {"a reason of the wrong type",
       {{"code", 1}, {"message", {{"a", 1}}}, {"data", {{"message", 7}}}},
       ResponseModel::kNoReasonText},
      {"a success the screen cannot use",
       {{"code", 0}, {"message", "成功"}, {"data", {{"message", "成功"}}}},
       ResponseModel::kUnreadableText},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ResponseModel r = NetService::responseFromReply(row.envelope.dump());
    EXPECT_EQ(r.refusalText(), row.reads);
  }
  ResponseModel done = NetService::responseFromReply(R"({"code":0,"message":"成功","data":{"message":"收藏成功"}})");
  EXPECT_EQ(done.replyText(), "收藏成功");
}

// Secrets never reach the log, whatever shape the body takes; a large reply is logged short, with
// its size; the log line needs no parse of its own.
TEST(LoggedBodies, SecretsAreMaskedInAnyShapeAndLargeBodiesAreCut) {
  struct Row {
    const char* name;
    std::string body;
    bool keepCode;
    std::vector<std::string> kept;
  };
  const std::vector<Row> rows = {
      {"a cut reply", R"({"code":0,"data":{"auth":"SECRET-A","ftp_password":"SECR)", true, {R"("code":0)"}},
      {"a secret holding an object", R"({"data":{"auth":{"token":"SECRET-A"},"title":"标题"}})", true, {"标题"}},
      {"a secret holding a list", R"({"password":["SECRET-P","SECRET-Q"],"n":1})", false, {R"("n":1)"}},
      {"a number, null and a flag",
       R"({"p_u_str":12345678,"change":null,"certify":true,"id":7})",
       false,
       {R"("id":7)", R"("p_u_str":"******")", R"("certify":"******")"}},
      {"blanks and escapes", "{ \"code\" : \"SECRET-C\\\"x\" , \"auth\"\n:\n\"SECRET-A\" }", false, {}},
      {"nested verification code",
       R"({"code":0,"data":{"code":"SECRET-4821","fre_return_code":"SECRET-9"}})",
       true,
       {R"("code":0)"}},
      {"not JSON at all", "<html>auth</html>", true, {"<html>auth</html>"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string logged = NetService::loggedBody(row.body, row.keepCode);
    EXPECT_EQ(logged.find("SECRET-"), std::string::npos) << logged;
    for (const auto& k : row.kept) EXPECT_NE(logged.find(k), std::string::npos) << logged;
  }
  // A key that only looks like a secret's in a text value stays.
  EXPECT_EQ(NetService::maskSecrets(R"({"title":"auth: 1","note":"\"code\""})", false),
            R"({"title":"auth: 1","note":"\"code\""})");

  std::string large = R"({"code":0,"data":[)";
  while (large.size() < 200000) large += R"({"title":"第一条新闻","auth":"SECRET-A"},)";
  large += "{}]}";
  const std::string logged = NetService::loggedBody(large, true);
  EXPECT_LT(logged.size(), 5000u);
  EXPECT_NE(logged.find(std::to_string(large.size())), std::string::npos) << "the full size is named";
  EXPECT_EQ(logged.find("SECRET-"), std::string::npos);
  EXPECT_TRUE(foundation::isValidUtf8(logged));
}

}  // namespace

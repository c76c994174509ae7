/*
 * Exercises the request layer from both ends: what it puts on the wire and what it hands back to
 * the caller. One fixture points the services at a raw server that records requests, so targets,
 * headers and bodies can be compared exactly; the other uses a station that can answer with a
 * chosen envelope. A test sets the host of a service, sends, and runs the loop through waitFor
 * before it reads the Answers object the callbacks fill. Services, user defaults and the session
 * are shared by the process, so both fixtures begin with setUpRequestState. Tests without a
 * fixture call the envelope, clock, signing, escaping and masking rules directly.
 */
#include "RequestSupport.h"

#include "lib/DataCenter/CategoryModel.h"
#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/FileInfo.h"
#include "lib/DataCenter/MenuModel.h"
#include "lib/DataCenter/class/netService/BBSService.h"
#include "lib/DataCenter/class/netService/FunService.h"
#include "lib/DataCenter/class/netService/LiveImageService.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/netService/ShotService.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Image.h"
#include "support/RawHttpServer.h"
#include "support/SpoiledReplies.h"

#include <mutex>
#include <set>
#include <vector>

using namespace request_test;

namespace {

// The action already holds a question mark, so its signature is appended as "&__=". Expected
// targets are built from this constant on that assumption.
const std::string kListAction = "mob.php?m=mobile&c=index&a=lists&_version=v2";
// Sent as the value of `_lk`. It enters the signature unchanged, commas included, so the same
// constant serves both the parameters and the expected digest.
const std::string kK20 =
    "isTopic,catid,typeid,title,inputtime,updatetime,description,thumb,id,keyword,contenttype,full_path,seriestotal,"
    "switch_type,switch_value_iphone,copyfrom,audiourl,pictureurls,videourl,voteid";

// The device clock at 1765600000.75; the server clock stored at start-up is 150 s ahead of it.
constexpr double kDeviceNow = 1765600000.75;
// The device time loses its fraction and gains the stored difference: 1765600000 + 150 =
// 1765600150.
constexpr int64_t kServerNow = 1765600150;

// Nothing on this side checks a signature, so each test that cares about one works out the
// expected digest itself from kServerNow and the two keys.
class WireTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setUpRequestState();
    auto& defaults = foundation::UserDefaults::standard();
    // Neither value matters alone, it is their difference that corrects the clock: 1765600050 -
    // 1765599900 = 150 s. Changing one of them means changing kServerNow too.
    defaults.setInteger("localNowTime", 1765599900);
    defaults.setInteger("serverNowTime", 1765600050);
  }
  // Must stay declared before the loop: members are built in order of declaration, and the loop is
  // built from this clock.
  foundation::ManualClock clock{kDeviceNow};
  foundation::RunLoop loop{clock};
  testing_support::RawHttpServer wire;
};

// Fixes every input that reaches the request (time, token, device token, location, parameters) so
// that the target, the body and the header list can be compared whole instead of by samples.
TEST_F(WireTest, SignedListRequestForKnownKeysTimeAndSession) {
  signIn("tok-9f2c");
  UserService::sharedInstance().setDeviceToken("6a1f 90bc 33de");
  // Two different numbers, so their order shows: the `tvgps` header is expected with the second
  // one first, "45.250000,12.500000".
  LocationService::sharedInstance().setLocationCoordinate2D({12.5, 45.25});
  MobService::sharedInstance().setHostName(wire.url("/mob/"));

  auto a = std::make_shared<Answers>();
  // `page` and `pagesize` are numbers on purpose. They stay numbers in the body but enter the
  // signature as the plain texts "1" and "15".
  const Json params = {{"catid", "12"}, {"page", 1}, {"pagesize", 15}, {"_lk", kK20}};
  MobService::sharedInstance().requestWithInfo(params, kListAction, "POST", recordResponse(a, loop),
                                               recordError(a, loop));
  // The callbacks run on the loop, so nothing in `a` may be read before this returns.
  waitFor(loop, a);
  ASSERT_TRUE(a->gotResponse) << a->error;
  EXPECT_TRUE(a->onMainThread);

  const std::string t = std::to_string(kServerNow);
  // `v` is the digest of the decimal time followed by the encrypt key, and it is signed itself.
  // The same `t` must therefore be used here, in the body and in the signature.
  const std::string v = foundation::md5Hex(t + kEncryptKey);
  // Values in ascending key order (_lk, auth, catid, client, page, pagesize, t, v), then the fun key.
  const std::string signature = foundation::md5Hex(kK20 + "tok-9f2c" + "12" + "app" + "1" + "15" + t + v + kFunKey);

  // Stops the test before element 0 is read if nothing arrived, and shows that one call makes
  // exactly one request.
  ASSERT_EQ(wire.requests().size(), 1u);
  const auto request = wire.requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/mob/" + kListAction + "&__=" + signature);
  auto body = foundation::parseJson(request.body);
  ASSERT_TRUE(body);
  // Compared as parsed JSON, so the order of keys in the body is free here, unlike the order in
  // which the values are joined for the signature.
  EXPECT_EQ(*body, (Json{{"catid", "12"},
                         {"page", 1},
                         {"pagesize", 15},
                         {"_lk", kK20},
                         {"t", kServerNow},
                         {"v", v},
                         {"client", "app"},
                         {"auth", "tok-9f2c"}}));
  EXPECT_NE(request.body.find('\n'), std::string::npos) << "the body is pretty-printed";
  // The comparison above treats 1 and 1.0 as equal numbers, so a time sent as a fraction would
  // pass it. This check tells them apart.
  EXPECT_TRUE((*body)["t"].is_number_integer());

  std::vector<std::pair<std::string, std::string>> headers;
  // These three are left out because the transport fills them or they depend on the run, as `Host`
  // does with the server's address. What remains is compared in order, so an added, missing or
  // moved header fails the test.
  for (const auto& h : request.headers)
    if (h.first != "Host" && h.first != "Accept" && h.first != "Content-Length") headers.push_back(h);
  // `X-Type` is absent because no site has been chosen, and `tvquest` is sent although its value
  // is empty.
  EXPECT_EQ(headers, (std::vector<std::pair<std::string, std::string>>{
                         {"tvmob", "iPhone"},
                         {"tvos", "iPhone"},
                         {"tvosver", "9.3"},
                         {"tvver", "3.2.0"},
                         {"tvsysid", "6a1f 90bc 33de"},
                         {"tvquest", ""},
                         {"User-Agent", "IPhone TolveKasp"},
                         {"tvgps", "45.250000,12.500000"},
                         {"X-Site", "velmora"},
                         {"Content-Type", "text/html"},
                     }));
}

// A reply of an action that hands out secrets keeps its secrets out of the log whatever its shape:
// a spoiled sign-in reply whose data lost its keys (a list of the values) shows no token.
TEST_F(WireTest, SecretHandingRepliesAreLoggedWithTheirDataMaskedWhateverItsShape) {
  UserService::sharedInstance().setHostName(wire.url("/user/"));
  struct Case {
    const char* label;
    std::string reply;
  };
  // In most rows no key names the secret, so masking by key name could not catch it. All tokens
  // share the prefix TOKEN-SECRET, which lets one search cover every row, and the number tells
  // which one leaked.
  const std::vector<Case> cases = {
      {"data as a list of values", R"({"code":0,"message":"登录成功","data":["10086","TOKEN-SECRET-1",1]})"},
      {"data nested in lists", R"({"code":0,"message":"登录成功","data":[["TOKEN-SECRET-2"],{"x":"TOKEN-SECRET-3"}]})"},
      {"data as a text", R"({"code":0,"message":"登录成功","data":"TOKEN-SECRET-4"})"},
      {"the whole reply a list", R"([0,"登录成功",{"auth":"TOKEN-SECRET-5"},"TOKEN-SECRET-6"])"},
      {"a cut reply", R"({"code":0,"data":{"userid":"1","auth":"TOKEN-SECRET-7)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Made anew in each round, so the lines searched below belong to this reply alone.
    foundation::log::ScopedCapture capture;
    wire.setReply(200, c.reply);
    auto a = std::make_shared<Answers>();
    UserService::sharedInstance().login("reader", "pw-secret", "", recordResponse(a, loop), recordError(a, loop));
    waitFor(loop, a);
    const std::string logged = capture.joined();
    EXPECT_EQ(logged.find("TOKEN-SECRET"), std::string::npos) << logged;
    // Without this the search above would also pass if the reply had not been logged at all.
    EXPECT_NE(logged.find("----请求响应："), std::string::npos) << logged;
  }
  // The envelope of an object reply stays readable.
  foundation::log::ScopedCapture capture;
  wire.setReply(200, cases[0].reply);
  auto a = std::make_shared<Answers>();
  UserService::sharedInstance().login("reader", "pw-secret", "", recordResponse(a, loop), recordError(a, loop));
  waitFor(loop, a);
  // The logged line is written again from the parsed reply, so its keys stand in alphabetical
  // order (code, data, message) and not in the order they were received.
  EXPECT_TRUE(capture.contains(R"({"code":0,"data":"******","message":"登录成功"})")) << capture.joined();
  // The service outlives this test, so the address of a server that is about to go is taken back.
  UserService::sharedInstance().setHostName(std::nullopt);
}

// Three services with three kinds of action: one without a question mark, one with, and one that
// begins with a slash. The separator is chosen by whether the address already holds a question
// mark.
TEST_F(WireTest, SignatureJoinsTheAddressWithQuestionMarkOrAmpersand) {
  UserService::sharedInstance().setHostName(wire.url("/user/v2/api/"));
  MobService::sharedInstance().setHostName(wire.url("/mob/"));
  FunService::sharedInstance().setHostName(wire.url("/fun/"));
  auto login = std::make_shared<Answers>(), list = std::make_shared<Answers>(), message = std::make_shared<Answers>();
  UserService::sharedInstance().netService().requestWithInfo(Json{{"auth", "x"}}, "login", "POST",
                                                             recordResponse(login, loop), recordError(login, loop));
  // Waiting after each call, and not once at the end, fixes the order of arrival, so the indices
  // 0, 1 and 2 below stand for login, list and message.
  waitFor(loop, login);
  MobService::sharedInstance().requestWithInfo(nullptr, kListAction, "POST", recordResponse(list, loop),
                                               recordError(list, loop));
  waitFor(loop, list);
  // Message actions begin with "/": the double slash after the host stays.
  FunService::sharedInstance().requestWithInfo(nullptr, "/message/posttext", "POST", recordResponse(message, loop),
                                               recordError(message, loop));
  waitFor(loop, message);
  auto requests = wire.requests();
  ASSERT_EQ(requests.size(), 3u);
  // rfind with position 0 can match only at the start, so comparing it with 0 is a prefix test.
  EXPECT_EQ(requests[0].target.rfind("/user/v2/api/login?__=", 0), 0u) << requests[0].target;
  EXPECT_EQ(requests[1].target.rfind("/mob/" + kListAction + "&__=", 0), 0u) << requests[1].target;
  EXPECT_EQ(requests[2].target.rfind("/fun//message/posttext?__=", 0), 0u) << requests[2].target;
  // Past the three characters of "__=" exactly 32 must remain, the length of an MD5 digest in hex.
  // This also shows that the signature comes last in the target.
  for (const auto& r : requests) EXPECT_EQ(r.target.size() - r.target.find("__=") - 3, 32u) << r.target;
}

TEST_F(WireTest, CallersAuthIsKeptAndSignedWhileTheirTimeKeyAndClientAreOverwritten) {
  signIn("session-token");
  UserService::sharedInstance().setHostName(wire.url("/user/v2/api/"));
  // One key of each kind. `auth` competes with the token of the signed-in session and wins; `t`,
  // `v` and `client` are replaced by the layer's own values.
  const Json callers = {{"auth", "SCRAMBLED"}, {"t", 5}, {"v", "mine"}, {"client", "web"}};
  auto a = std::make_shared<Answers>();
  UserService::sharedInstance().netService().requestWithInfo(callers, "login", "POST", recordResponse(a, loop),
                                                             recordError(a, loop));
  waitFor(loop, a);
  ASSERT_EQ(wire.requests().size(), 1u);
  const auto request = wire.requests()[0];
  const auto body = *foundation::parseJson(request.body);
  const std::string t = std::to_string(kServerNow);
  const std::string v = foundation::md5Hex(t + kEncryptKey);
  EXPECT_EQ(body, (Json{{"auth", "SCRAMBLED"}, {"t", kServerNow}, {"v", v}, {"client", "app"}}));
  // The values are joined in key order: auth, client, t, v. The digest therefore begins with
  // "SCRAMBLED" and "app", which shows that the signature covers the values sent and not those the
  // caller passed.
  EXPECT_EQ(request.target,
            "/user/v2/api/login?__=" + foundation::md5Hex("SCRAMBLED" + std::string("app") + t + v + kFunKey));
  // The caller's dictionary is never changed.
  EXPECT_EQ(callers["t"], 5);
}

// No signIn call here, so the body must lack the key `auth` altogether, not hold an empty one.
TEST_F(WireTest, LoggedOutRequestsCarryNoAuthAndGetSendsNoBody) {
  MobService::sharedInstance().setHostName(wire.url("/mob/"));
  UserService::sharedInstance().setHostName(wire.url("/user/v2/api/"));
  auto post = std::make_shared<Answers>(), get = std::make_shared<Answers>();
  MobService::sharedInstance().requestWithInfo(Json{{"catid", "12"}}, kListAction, "POST", recordResponse(post, loop),
                                               recordError(post, loop));
  waitFor(loop, post);
  UserService::sharedInstance().netService().requestWithInfo(nullptr, "login/getcode/江小鱼", "GET",
                                                             recordResponse(get, loop), recordError(get, loop));
  waitFor(loop, get);
  auto requests = wire.requests();
  ASSERT_EQ(requests.size(), 2u);
  const auto body = *foundation::parseJson(requests[0].body);
  EXPECT_FALSE(body.contains("auth"));
  const std::string t = std::to_string(kServerNow);
  const std::string v = foundation::md5Hex(t + kEncryptKey);
  // With no token the signed values are catid, client, t and v, hence "12" directly followed by
  // "app".
  EXPECT_EQ(requests[0].target, "/mob/" + kListAction + "&__=" + foundation::md5Hex("12app" + t + v + kFunKey));
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_EQ(requests[1].body, "");
  // The parameters of a GET only enter the signature.
  const std::string getTarget = requests[1].target;
  // The 4 steps over "?__=". This GET was given no parameters, so what is signed is only what the
  // layer adds: client, t and v.
  EXPECT_EQ(getTarget.substr(getTarget.find("?__=") + 4), foundation::md5Hex("app" + t + v + kFunKey));
  EXPECT_EQ(requests[1].header("Content-Type"), "text/html");
}

TEST_F(WireTest, SiteHeadersFollowTheChosenCountyAndNeverCarryLineBreaks) {
  MobService::sharedInstance().setHostName(wire.url("/mob/"));
  struct Case {
    std::optional<std::string> site;
    std::string xSite;
    bool xType;
  };
  // The third row has a carriage return, a line feed and a control character in the site, which
  // would break the header line; they are dropped and "qingshi" is left. The last row repeats the
  // first, to show that clearing the site also takes `X-Type` away again.
  for (const auto& c : {Case{std::nullopt, "velmora", false}, Case{"linxi", "linxi", true},
                        Case{"qing\r\nshi\x01", "qingshi", true}, Case{std::nullopt, "velmora", false}}) {
    ConfigService::sharedInstance().setSite(c.site);
    auto a = std::make_shared<Answers>();
    MobService::sharedInstance().requestWithInfo(nullptr, kListAction, "POST", recordResponse(a, loop),
                                                 recordError(a, loop));
    waitFor(loop, a);
    // The server keeps the requests of earlier rounds, so this round's request is the last one.
    const auto request = wire.requests().back();
    EXPECT_EQ(request.header("X-Site"), c.xSite);
    EXPECT_EQ(request.hasHeader("X-Type"), c.xType) << c.xSite;
    if (c.xType) {
      EXPECT_EQ(request.header("X-Type"), "sudoku");
    }
  }
}

TEST_F(WireTest, DeviceHeadersAreReadAfreshForEveryRequest) {
  MobService::sharedInstance().setHostName(wire.url("/mob/"));
  // Changed after the shared set-up, so values remembered from an earlier request would show up in
  // the headers below.
  device::Device::current().setModel("");
  device::Device::current().setSystemVersionForTesting("12.4");
  auto a = std::make_shared<Answers>();
  MobService::sharedInstance().requestWithInfo(nullptr, kListAction, "POST", recordResponse(a, loop),
                                               recordError(a, loop));
  waitFor(loop, a);
  auto request = wire.requests().back();
  // header() alone could not tell an empty header from a missing one, so its presence is checked
  // first. The empty model is still sent.
  EXPECT_TRUE(request.hasHeader("tvmob"));
  EXPECT_EQ(request.header("tvmob"), "");
  EXPECT_EQ(request.header("tvosver"), "12.4");
  EXPECT_EQ(request.header("tvsysid"), "");
  EXPECT_EQ(request.header("tvgps"), "0.000000,0.000000");
}

// The session is the composition root's to install. A request sent while none is installed (before
// the program installs it, after it removes it) goes out as a signed-out one and quietly, and a
// reply saying the session was signed in elsewhere reaches the caller alone; with the program's
// session installed, the same request carries the user's token and the device token, and the reply
// is handed on to the kicked-off handler.
TEST_F(WireTest, WithoutAnInstalledSessionARequestGoesOutSignedOutAndQuietly) {
  signIn("tok-7c1d");
  UserService::sharedInstance().setDeviceToken("6a1f 90bc 33de");
  // Counts calls of the kicked-off handler: it must still be 0 after the request without a session
  // and 1 after the one with it.
  int kicked = 0;
  SingleUserService::sharedInstance().setHandler([&] { ++kicked; });
  MobService::sharedInstance().setHostName(wire.url("/mob/"));
  // 20004 is a code that runs the handler when a session is installed. The same reply answers both
  // sends, so the session is the one thing that differs between them.
  wire.setReply(200, R"({"code":20004,"message":"你的账号已在其他设备上登录"})");
  auto send = [&] {
    auto a = std::make_shared<Answers>();
    MobService::sharedInstance().requestWithInfo(Json{{"catid", "12"}}, kListAction, "POST", recordResponse(a, loop),
                                                 recordError(a, loop));
    waitFor(loop, a);
    return a;
  };

  // Taken before it is removed, because the second half of the test and the guard below both need
  // it back.
  const std::shared_ptr<RequestSession> installed = RequestContext::sharedInstance().session();
  ASSERT_TRUE(installed) << "tests install the program's session";
  // Whatever happens below, the next test finds the program's session and no handler of this one.
  struct Restore {
    std::shared_ptr<RequestSession> session;
    // Being a destructor, it also runs when a failed ASSERT leaves the test early, so later tests
    // do not run without a session.
    ~Restore() { RequestContext::sharedInstance().setSession(session); }
  } restore{installed};
  RequestContext::sharedInstance().setSession(nullptr);
  // Log lines may be written from a thread other than the test's, so the list is guarded.
  std::mutex mutex;
  std::vector<std::string> errorLines;
  foundation::log::setCapture([&](const std::string& level, const std::string& line) {
    std::lock_guard lock(mutex);
    // "Quietly" means that no line of a level other than "info" is written. Information lines are
    // expected and not counted.
    if (level != "info") errorLines.push_back(level + ": " + line);
  });
  auto without = send();
  // Lines still waiting must reach the list before the capture is taken off; otherwise a late
  // error line would be missed and the check below would pass wrongly.
  foundation::log::flush();
  foundation::log::setCapture(nullptr);
  EXPECT_TRUE(errorLines.empty()) << ::testing::PrintToString(errorLines);
  // The refusal itself still reaches the caller. Without a session only the handler is left out.
  EXPECT_EQ(without->response.code(), 20004);
  EXPECT_EQ(kicked, 0);

  RequestContext::sharedInstance().setSession(installed);
  auto with = send();
  EXPECT_EQ(with->response.code(), 20004);
  EXPECT_EQ(kicked, 1);

  const auto requests = wire.requests();
  ASSERT_EQ(requests.size(), 2u);
  const auto signedOut = *foundation::parseJson(requests[0].body);
  const auto signedIn = *foundation::parseJson(requests[1].body);
  EXPECT_FALSE(signedOut.contains("auth")) << requests[0].body;
  EXPECT_EQ(signedIn.value("auth", ""), "tok-7c1d") << requests[1].body;
  // The header is sent even without a session, but empty, so the set of headers does not depend on
  // being signed in.
  EXPECT_TRUE(requests[0].hasHeader("tvsysid"));
  EXPECT_EQ(requests[0].header("tvsysid"), "");
  EXPECT_EQ(requests[1].header("tvsysid"), "6a1f 90bc 33de");
}

TEST_F(WireTest, PostCarriesItsLengthAndTypeAndAnswersOnTheMainLoop) {
  MobService::sharedInstance().setHostName(wire.url("/mob/"));
  auto a = std::make_shared<Answers>();
  MobService::sharedInstance().requestWithInfo(Json{{"catid", "12"}}, kListAction, "POST", recordResponse(a, loop),
                                               recordError(a, loop));
  // The loop has not run since the call, so a callback counted here would have run inside
  // requestWithInfo.
  EXPECT_EQ(a->count, 0) << "no request answers before it returns";
  waitFor(loop, a);
  EXPECT_TRUE(a->gotResponse) << a->error;
  EXPECT_TRUE(a->onMainThread);
  const auto request = wire.requests().back();
  EXPECT_EQ(request.method, "POST");
  // The length is in bytes, which size() gives for a std::string; a count of characters would
  // differ for texts outside ASCII.
  EXPECT_EQ(request.header("Content-Length"), std::to_string(request.body.size()));
  EXPECT_EQ(request.header("Content-Type"), "text/html");
}

// ---------------------------------------------------------------------------------------------
// Against the station: it checks the signature with the edition's keys on its own.

class StationRequestTest : public ::testing::Test {
 protected:
  // One station serves the whole suite. Actions added here stay for all its tests, while the
  // request log is cleared before each one.
  static void SetUpTestSuite() {
    station_ = new station::Station();
    ASSERT_TRUE(station_->start(0));
    // Echo action: the parameter `reply` holds an envelope as JSON text, and the parsed text
    // becomes the body of the answer. The result is used without a check, so tests must send
    // well-formed JSON.
    station_->addAction("mob", "test/reply", [](const station::Request& r) {
      station::Reply reply;
      reply.body = *foundation::parseJson(foundation::jsonString(r.params, "reply"));
      return reply;
    });
    // Answers with two values that must not be logged and one, `userid`, that must stay readable.
    // The masking test below relies on this mix.
    station_->addAction("mob", "test/account", [](const station::Request&) {
      return station::Reply::ok({{"userid", "1001"}, {"auth", "SECRET-R"}, {"ftp_password", "SECRET-F"}});
    });
  }
  static void TearDownTestSuite() {
    station_->stop();
    delete station_;
    station_ = nullptr;
  }
  void SetUp() override {
    setUpRequestState();
    // The station is shared by the suite, so without this the checks on the size of the log would
    // count requests of earlier tests.
    station_->clearRequestLog();
    // Set again for each test because some of them point the shared service somewhere else.
    MobService::sharedInstance().setHostName(station_->hostUrl("mob"));
  }
  // Asks the station's echo action to answer with the given envelope.
  std::shared_ptr<Answers> reply(const Json& envelope, NetService::Mapping mapping, ModelClass model = nullptr) {
    auto a = std::make_shared<Answers>();
    // The envelope travels as one text parameter, so it is signed as a plain string and arrives
    // unchanged whatever its shape.
    const Json params = {{"reply", foundation::toCompactJson(envelope)}};
    auto& mob = MobService::sharedInstance();
    // The mapping picks the entry point under test. `model` is used by the two mapping readers, so
    // it may stay null for None.
    switch (mapping) {
      case NetService::Mapping::None:
        mob.requestWithInfo(params, "test/reply", "POST", recordResponse(a, loop), recordError(a, loop));
        break;
      case NetService::Mapping::Model:
        mob.modelRequestWithInfo(params, "test/reply", "POST", model, recordResponse(a, loop), recordError(a, loop));
        break;
      case NetService::Mapping::ModelArray:
        mob.modelArrayRequestWithInfo(params, "test/reply", "POST", model, recordResponse(a, loop),
                                      recordError(a, loop));
        break;
    }
    // Waits here, so the Answers object returned is already filled and callers can read it at
    // once.
    waitFor(loop, a);
    return a;
  }

  // Static, because the functions that make and delete the station run once for the suite, outside
  // any test object. It is valid only between those two.
  static station::Station* station_;
  foundation::ManualClock clock{kDeviceNow};
  foundation::RunLoop loop{clock};
};
station::Station* StationRequestTest::station_ = nullptr;

TEST_F(StationRequestTest, StationAcceptsTheSignedListAndItMapsIntoContentModels) {
  signIn("tok-station");
  auto a = std::make_shared<Answers>();
  MobService::sharedInstance().modelRequestWithInfo({{"catid", "12"}, {"page", 1}, {"pagesize", 15}, {"_lk", kK20}},
                                                    kListAction, "POST", modelClass<CategoryModel>(),
                                                    recordResponse(a, loop), recordError(a, loop));
  waitFor(loop, a);
  ASSERT_TRUE(a->gotResponse) << a->error;
  EXPECT_EQ(a->response.code(), 0) << a->response.message().value_or("");
  auto category = a->response.model<CategoryModel>();
  ASSERT_TRUE(category);
  ASSERT_TRUE(category->lists);
  // As many entries as the `pagesize` of 15 asked for. The ASSERT also guards the indexing below.
  ASSERT_EQ(category->lists->size(), 15u);
  EXPECT_EQ((*category->lists)[0]->title, "市政府召开常务会议 研究部署今冬明春保供稳价工作");
  // The mapped field is an integer, whatever form the value had in the reply.
  EXPECT_EQ((*category->lists)[0]->contenttype, 2);
  EXPECT_EQ((*category->lists)[2]->pictureurls.size(), 3u);
  auto log = station_->requestLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].edition, "VelMora");
  EXPECT_EQ(log[0].params["auth"], "tok-station");
}

// The services share the keys but not the host or the path prefix, so a service that signed
// differently would get a refusal here instead of code 0.
TEST_F(StationRequestTest, EveryServiceHostSignsWithTheSameKeys) {
  struct Host {
    NetService* service;
    std::string prefix;
  };
  for (auto h : {Host{&MobService::sharedInstance(), "mob"}, Host{&FunService::sharedInstance(), "fun"},
                 Host{&ShotService::sharedInstance(), "pai"}, Host{&LiveImageService::sharedInstance(), "microlive"},
                 Host{&BBSService::sharedInstance(), "bbs"}}) {
    // Registered under each prefix in turn, as an action belongs to one host of the station.
    station_->addAction(h.prefix, "api/ping", [](const station::Request&) { return station::Reply::ok("pong"); });
    h.service->setHostName(station_->hostUrl(h.prefix));
    auto a = std::make_shared<Answers>();
    // A list and a dictionary are used because their text in the signature is the easiest to get
    // different on the two sides: both must join the same compact JSON.
    h.service->requestWithInfo({{"files", Json::array({"a.jpg", 2})}, {"radio", {{"id", 3}}}}, "api/ping", "POST",
                               recordResponse(a, loop), recordError(a, loop));
    waitFor(loop, a);
    // On failure this prints the station's message if there is one, and otherwise the transport
    // error.
    EXPECT_EQ(a->response.code(), 0) << h.prefix << ": " << a->response.message().value_or(a->error);
    EXPECT_EQ(a->response.data(), "pong");
  }
}

TEST_F(StationRequestTest, WrongKeysAreRefusedWithANonZeroCodeAndAMessage) {
  // Changes the key on the sending side alone. The station keeps its own, so the two signatures no
  // longer agree.
  RequestContext::sharedInstance().setFunKey("not-the-key");
  auto a = std::make_shared<Answers>();
  MobService::sharedInstance().requestWithInfo({{"catid", "12"}}, kListAction, "POST", recordResponse(a, loop),
                                               recordError(a, loop));
  waitFor(loop, a);
  // A refusal is still a reply: it comes through the response callback with its code, and the
  // error callback is left to failures of the transport.
  ASSERT_TRUE(a->gotResponse) << a->error;
  EXPECT_EQ(a->response.code(), 40001);
  EXPECT_EQ(a->response.message(), "签名校验失败");
}

// Every failure path hands on a sentence: a reply the readers cannot read, and a refusal that gives
// no reason, carry the request layer's texts in `message`; each transport failure its own text.
TEST_F(StationRequestTest, EveryFailurePathGetsAReadableText) {
  // Each spoiled reply goes through all three readers, because each has a callback path of its own
  // and all must end with the same sentence.
  for (const auto& spoiled : testing_support::spoiledReplies()) {
    SCOPED_TRACE(spoiled.name);
    // The handler runs later, when the request arrives, so it holds its own copy of the reply.
    // Adding the action under the same name again makes it answer with this round's reply.
    station_->addAction("mob", "test/spoiled", [reply = spoiled.reply](const station::Request&) { return reply; });
    for (auto mapping : {NetService::Mapping::None, NetService::Mapping::Model, NetService::Mapping::ModelArray}) {
      auto a = std::make_shared<Answers>();
      auto& mob = MobService::sharedInstance();
      if (mapping == NetService::Mapping::None)
        mob.requestWithInfo(nullptr, "test/spoiled", "POST", recordResponse(a, loop), recordError(a, loop));
      else if (mapping == NetService::Mapping::Model)
        mob.modelRequestWithInfo(nullptr, "test/spoiled", "POST", modelClass<ContentModel>(), recordResponse(a, loop),
                                 recordError(a, loop));
      else
        mob.modelArrayRequestWithInfo(nullptr, "test/spoiled", "POST", modelClass<ContentModel>(),
                                      recordResponse(a, loop), recordError(a, loop));
      waitFor(loop, a);
      ASSERT_TRUE(a->gotResponse) << a->error;
      // What a screen shows when it cannot use the reply, whichever of the two it reads.
      EXPECT_EQ(a->response.failureText(), spoiled.reads);
      // A spoiled reply may still carry code 0, for example with unusable data. Its sentence then
      // comes from failureText, so `message` is checked on refusals only.
      if (a->response.code() != 0) {
        EXPECT_EQ(a->response.message(), spoiled.reads);
      }
    }
  }
  // A refusal with its reason keeps it; one that carries it in `data.message` too.
  auto kept =
      reply({{"code", 3}, {"message", "栏目已关闭"}, {"data", {{"message", "内层说明"}}}}, NetService::Mapping::None);
  EXPECT_EQ(kept->response.failureText(), "栏目已关闭");
  // The two texts differ when both messages are present: failureText gives the outer one,
  // refusalText prefers the one inside `data`.
  EXPECT_EQ(kept->response.refusalText(), "内层说明");
  // Two spaces outside and an empty text inside: neither counts as a reason, so the layer's own
  // sentence is used.
  auto blank = reply({{"code", 3}, {"message", "  "}, {"data", {{"message", ""}}}}, NetService::Mapping::None);
  EXPECT_EQ(blank->response.refusalText(), ResponseModel::kNoReasonText);
  // A `message` that is a dictionary cannot be shown to a person and is treated as missing.
  auto structured = reply({{"code", 3}, {"message", {{"text", "x"}}}}, NetService::Mapping::None);
  EXPECT_EQ(structured->response.message(), ResponseModel::kNoReasonText);

  // Transport failures: each its own sentence, none empty.
  std::set<std::string> texts;
  // Three ways to fail: a host that answers 404, a local port where no server is expected, and no
  // host at all.
  for (const auto& [host, action] : std::vector<std::pair<std::string, std::string>>{
           {station_->hostUrl("mob"), "no/such/action"}, {"http://127.0.0.1:1/", "x"}, {"", "x"}}) {
    SCOPED_TRACE(host + action);
    MobService::sharedInstance().setHostName(host);
    auto a = std::make_shared<Answers>();
    MobService::sharedInstance().requestWithInfo(nullptr, action, "POST", recordResponse(a, loop),
                                                 recordError(a, loop));
    waitFor(loop, a);
    EXPECT_FALSE(a->gotResponse);
    // Trimmed first, so a text of spaces alone counts as empty.
    EXPECT_FALSE(foundation::trim(a->error).empty());
    texts.insert(a->error);
  }
  // A set drops duplicates, so three entries mean that the three failures read differently.
  EXPECT_EQ(texts.size(), 3u);
}

TEST_F(StationRequestTest, A404FailsWithItsStatusInASentence) {
  auto async = std::make_shared<Answers>();
  // The reader that hands on raw bytes, without an envelope. The second half sends the same
  // request through the envelope reader and expects the same sentence.
  MobService::sharedInstance().commonRequestWithInfo(nullptr, "no/such/action", "POST", recordBytes(async, loop),
                                                     recordError(async, loop));
  EXPECT_EQ(async->count, 0) << "the asynchronous path never answers before it returns";
  waitFor(loop, async);
  EXPECT_EQ(async->error, "服务器暂时无法处理请求（404），请稍后再试");
  EXPECT_TRUE(async->onMainThread);

  // The readers hand the failure on as it is: no envelope is read from an error page.
  auto reader = std::make_shared<Answers>();
  MobService::sharedInstance().requestWithInfo(nullptr, "no/such/action", "POST", recordResponse(reader, loop),
                                               recordError(reader, loop));
  waitFor(loop, reader);
  EXPECT_FALSE(reader->gotResponse);
  EXPECT_EQ(reader->error, "服务器暂时无法处理请求（404），请稍后再试");
}

TEST_F(StationRequestTest, UnknownMethodAndUnsetHostAnswerWithAClearError) {
  auto put = std::make_shared<Answers>();
  MobService::sharedInstance().requestWithInfo(nullptr, kListAction, "PUT", recordResponse(put, loop),
                                               recordError(put, loop));
  // Even a request refused before it is sent reports through the loop, so a caller sees one order
  // of events on every path.
  EXPECT_EQ(put->count, 0);
  waitFor(loop, put);
  // The log names the method; the person reads a sentence.
  EXPECT_EQ(put->error, NetService::kTransportFailureText);
  EXPECT_FALSE(put->gotResponse);

  // A fresh instance on which setHostName is not called, so the action has no address to go to.
  NetService noHost{RequestContext::inForce()};
  auto unset = std::make_shared<Answers>();
  noHost.requestWithInfo(nullptr, "login", "POST", recordResponse(unset, loop), recordError(unset, loop));
  waitFor(loop, unset);
  EXPECT_EQ(unset->error, NetService::kTransportFailureText);
  // Neither request reached the station: both were refused on this side.
  EXPECT_TRUE(station_->requestLog().empty());
}

TEST_F(StationRequestTest, KickedOffCodeRunsTheHandlerBeforeTheScreenHearsTheReply) {
  std::vector<std::string> order;
  SingleUserService::sharedInstance().setHandler([&] { order.push_back("handler"); });
  auto a = std::make_shared<Answers>();
  // The code is given as `status`, so this also covers the step that turns `status` into the
  // envelope's code. The callback is written out by hand because recordResponse would not write
  // into `order`.
  MobService::sharedInstance().requestWithInfo(
      {{"reply", "{\"status\":20004,\"message\":\"账号已在其他设备登录\"}"}}, "test/reply", "POST",
      [&, a](const ResponseModel& r) {
        order.push_back("success");
        ++a->count;
        a->response = r;
      },
      recordError(a, loop));
  waitFor(loop, a);
  // The order matters: the screen's callback runs after the session has been dealt with, and it
  // still runs.
  EXPECT_EQ(order, (std::vector<std::string>{"handler", "success"}));
  EXPECT_EQ(a->response.code(), 20004);

  // The raw-dictionary reader makes no such check.
  order.clear();
  auto b = std::make_shared<Answers>();
  // The handler is still installed and would write into `order`, while this callback does not, so
  // an empty list shows that the handler was not called.
  MobService::sharedInstance().baseRequestWithInfo(
      {{"reply", "{\"code\":10003}"}}, "test/reply", "POST",
      [&, b](const Json& d) {
        ++b->count;
        b->dictionary = d;
      },
      recordError(b, loop));
  waitFor(loop, b);
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(b->dictionary["code"], 10003);
}

TEST_F(StationRequestTest, ModelReadersMapOnlyOnCodeZeroAndOnlyTheMatchingShape) {
  // `contenttype` is given as a text, to show that it becomes the number 2 in the model.
  const Json item = {{"id", "3401"}, {"title", "地铁二号线东延段"}, {"contenttype", "2"}};
  {
    auto a = reply({{"code", 0}, {"data", item}}, NetService::Mapping::Model, modelClass<ContentModel>());
    auto model = a->response.model<ContentModel>();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->title, "地铁二号线东延段");
    EXPECT_EQ(model->contenttype, 2);
  }
  {
    // A dictionary where a list is expected gives no models, and no failure either: the raw data
    // stays available to the caller.
    auto a = reply({{"code", 0}, {"data", item}}, NetService::Mapping::ModelArray, modelClass<ContentModel>());
    EXPECT_FALSE(a->response.hasModelArray());
    EXPECT_TRUE(a->response.data().is_object());
  }
  {
    auto a = reply({{"code", 0}, {"data", Json::array()}}, NetService::Mapping::ModelArray, modelClass<MenuModel>());
    // An empty list and no list are different answers. hasModelArray tells them apart, which
    // models() being empty would not.
    EXPECT_TRUE(a->response.hasModelArray());
    EXPECT_TRUE(a->response.models<MenuModel>().empty());
  }
  {
    // The code is the text "0", which counts as success for the mapping just as the number does.
    auto a = reply({{"code", "0"}, {"data", Json::array({item, item})}}, NetService::Mapping::ModelArray,
                   modelClass<ContentModel>());
    EXPECT_EQ(a->response.models<ContentModel>().size(), 2u);
  }
  {
    auto a = reply({{"code", 1}, {"data", {{"message", "栏目不存在"}}}}, NetService::Mapping::Model,
                   modelClass<ContentModel>());
    // On a refusal `data` holds the reason and not the item, so it is left unmapped even though it
    // is a dictionary.
    EXPECT_FALSE(a->response.hasModel());
    EXPECT_EQ(a->response.data()["message"], "栏目不存在");
  }
}

TEST_F(StationRequestTest, LoggedBodiesAndRepliesKeepTheirTextsButNotTheSecrets) {
  foundation::log::ScopedCapture capture;
  auto a = std::make_shared<Answers>();
  // The four secrets sent and the two in the reply share the prefix "SECRET-", so one search
  // covers both directions.
  MobService::sharedInstance().requestWithInfo(
      {{"auth", "SECRET-A"}, {"password", "SECRET-P"}, {"code", "SECRET-C"}, {"certify", "SECRET-Y"}}, "test/account",
      "POST", recordResponse(a, loop), recordError(a, loop));
  waitFor(loop, a);
  // Makes sure the reply with its secrets really arrived; a refused request would have less to
  // hide and prove less.
  ASSERT_EQ(a->response.code(), 0);
  const std::string logged = capture.joined();
  EXPECT_EQ(logged.find("SECRET-"), std::string::npos) << logged;
  EXPECT_NE(logged.find("----POST 请求地址："), std::string::npos);
  EXPECT_NE(logged.find("----POST 请求入参："), std::string::npos);
  EXPECT_NE(logged.find("----请求响应："), std::string::npos);
  EXPECT_NE(logged.find("---- 使用请求非结构化数据方式：requestWithInfo----"), std::string::npos);
  // Shows that the values were replaced by stars and not simply left out of the line.
  EXPECT_NE(logged.find("******"), std::string::npos);
  EXPECT_NE(logged.find("1001"), std::string::npos) << "other values stay readable";
}

// ---------------------------------------------------------------------------------------------
// Pure rules.

TEST(ReplyEnvelope, CodeRule) {
  struct Case {
    const char* body;
    int64_t code;
  };
  // The first member that is present and not null decides, in the order code, status, result.
  // {"code":7,"status":0,"result":1} gives 7, and {"code":null,"status":9} gives 9. A `result` of
  // 1, "1" or true means 0, another gives 1, and a reply with none of the three, or that is no
  // dictionary, gives 1.
  for (auto c : std::initializer_list<Case>{
           {R"({"code":0})", 0},
           {R"({"code":"0"})", 0},
           {R"({"code":"20004"})", 20004},
           {R"({"status":20004})", 20004},
           {R"({"status":"3"})", 3},
           {R"({"result":1})", 0},
           {R"({"result":"1"})", 0},
           {R"({"result":true})", 0},
           {R"({"result":2})", 1},
           {R"({"result":"ok"})", 1},
           {R"({})", 1},
           {R"({"code":7,"status":0,"result":1})", 7},
           {R"({"status":0,"result":2})", 0},
           {R"({"code":null,"status":9})", 9},
           {R"({"code":null})", 1},
           {"<html>502 Bad Gateway</html>", 1},
           {"", 1},
           {"[1,2,3]", 1},
           {"\"text\"", 1},
       }) {
    EXPECT_EQ(NetService::responseFromReply(c.body).code(), c.code) << c.body;
  }
}

// A code the reader cannot take as a number is a failed call: a malformed reply never passes as a
// success, whichever member carries it.
TEST(ReplyEnvelope, CodeThatIsNotANumberIsAFailure) {
  struct Case {
    const char* body;
    int64_t code;
  };
  // Spaces around a number are accepted (" 0 " gives 0) and a sign is kept, but "0x0" and an empty
  // text are no numbers and give 1. A number beyond the range is held at its end, so 1e300 gives
  // INT64_MAX and cannot wrap round to 0.
  for (auto c : std::initializer_list<Case>{
           {R"({"code":[]})", 1},
           {R"({"code":[0]})", 1},
           {R"({"code":{}})", 1},
           {R"({"code":{"value":0}})", 1},
           {R"({"status":[]})", 1},
           {R"({"status":{"ok":true}})", 1},
           {R"({"code":"abc"})", 1},
           {R"({"code":""})", 1},
           {R"({"code":"0x0"})", 1},
           {R"({"code":false})", 1},
           {R"({"code":" 0 "})", 0},
           {R"({"code":"-3"})", -3},
           {R"({"code":0.0})", 0},
           {R"({"code":1e300})", INT64_MAX},
       }) {
    EXPECT_EQ(NetService::responseFromReply(c.body).code(), c.code) << c.body;
    // Rows that give only `status` stop here; the direct check below covers the rows that have a
    // `code`.
    if (std::string(c.body).find("code") == std::string::npos) continue;
    ResponseModel direct;  // the envelope itself, as the upload readers build it
    direct.initWithDictionary(*foundation::parseJson(c.body));
    EXPECT_EQ(direct.code(), c.code) << c.body;
  }
}

// A reply nested ten thousand levels deep is refused when it is parsed, so nothing that walks a
// reply afterwards (the secret masking of the log line, the envelope, the model mapping) recurses
// that deep; the screen gets a failed envelope.
TEST(ReplyEnvelope, RepliesNestedTenThousandLevelsDeepFailWithoutCrashing) {
  std::string deep;
  // Uses a key that is masked in logs, so the masking would have to look into the levels if the
  // text were parsed.
  for (int i = 0; i < 10000; ++i) deep += "{\"auth\":";
  deep += "\"x\"";
  deep += std::string(10000, '}');
  // The outer code is 0, so a parser that merely cut the nesting off would report success. The
  // expected 1 shows that the whole reply is refused.
  const std::string body = R"({"code":0,"data":)" + deep + "}";
  ResponseModel r = NetService::responseFromReply(body, NetService::Mapping::ModelArray, modelClass<ContentModel>());
  EXPECT_EQ(r.code(), 1);
  EXPECT_TRUE(r.data().is_null());
  // The masking gets the same text on its way to the log and must return something for it, without
  // going down the levels.
  EXPECT_FALSE(NetService::maskSecrets(body, true).empty());
}

TEST(ReplyEnvelope, FieldsAndBaseReaderDictionary) {
  // `state` is the text "1" and reads as true; the unknown key `x` does no harm.
  ResponseModel r = NetService::responseFromReply(R"({"code":0,"state":"1","message":"成功","data":[1,"a"],"x":1})");
  EXPECT_TRUE(r.state());
  EXPECT_EQ(r.message(), "成功");
  EXPECT_EQ(r.data(), Json::array({1, "a"}));
  // The dictionary keeps what was received and gains a `code` worked out by the rule above:
  // `result` 1 becomes 0.
  EXPECT_EQ(NetService::replyDictionary(R"({"result":1,"data":{}})"),
            (Json{{"result", 1}, {"data", Json::object()}, {"code", 0}}));
  ResponseModel empty = NetService::responseFromReply("not json");
  EXPECT_TRUE(empty.data().is_null());
  EXPECT_EQ(empty.message(), ResponseModel::kUnreadableText);
}

TEST(RequestLayer, ServerCorrectedClock) {
  struct Case {
    double device;
    std::optional<int64_t> local, server;
    int64_t expected;
  };
  // Time = device + (server - local). Row 2: 1765600000 + 150. Row 3: the difference is -900,
  // giving 1765599100. Row 4: 1000 + (5 - 1765600000) is negative, so the device time is used as
  // it is. Row 1 has no stored pair and only drops the fraction.
  for (auto c : std::initializer_list<Case>{
           {1765600000.9, std::nullopt, std::nullopt, 1765600000},  // before the first configuration
           {1765600000.0, 1765599900, 1765600050, 1765600150},      // server 150 s ahead
           {1765600000.0, 1765599900, 1765599000, 1765599100},      // server behind
           {1000.0, 1765600000, 5, 1000},                           // corrected time not positive
       }) {
    // getNowDate takes no argument, so it has to find this row's clock through the loop made from
    // it. Both must be alive during the call.
    foundation::ManualClock clock(c.device);
    foundation::RunLoop loop(clock);
    auto& defaults = foundation::UserDefaults::standard();
    // Rows without stored values must not see those of the row before.
    defaults.removeObjectForKey("localNowTime");
    defaults.removeObjectForKey("serverNowTime");
    if (c.local) defaults.setInteger("localNowTime", *c.local);
    if (c.server) defaults.setString("serverNowTime", std::to_string(*c.server));  // numeric text reads too
    EXPECT_EQ(NetService::getNowDate(), c.expected) << c.device;
  }
  // The defaults are shared by the process, so the last row's pair is removed before other tests
  // ask for the time.
  foundation::UserDefaults::standard().removeObjectForKey("localNowTime");
  foundation::UserDefaults::standard().removeObjectForKey("serverNowTime");
}

TEST(RequestLayer, SignatureTextOfListsAndDictionariesIsTheirCompactJson) {
  // Joined in key order a, b, files, radio: true becomes "1", the empty text adds nothing, then
  // come the list and the dictionary as compact JSON with Chinese left unescaped, and the key "F"
  // at the end.
  EXPECT_EQ(
      DataEncrypt::signedText(
          {{"files", Json::array({"a.jpg", 2})}, {"radio", {{"id", 3}, {"name", "交通"}}}, {"b", ""}, {"a", true}},
          "F"),
      "1[\"a.jpg\",2]{\"id\":3,\"name\":\"交通\"}F");
  // The station has its own signing function. Were the two to differ on such values, requests
  // carrying them would be refused.
  EXPECT_EQ(
      station::Station::sign(
          {{"files", Json::array({"a.jpg", 2})}, {"radio", {{"id", 3}, {"name", "交通"}}}, {"b", ""}, {"a", true}},
          "F"),
      DataEncrypt::toStringWithFunKey(
          {{"files", Json::array({"a.jpg", 2})}, {"radio", {{"id", 3}, {"name", "交通"}}}, {"b", ""}, {"a", true}},
          "F"));
}

TEST(RequestLayer, UrlEncodeValueEscapesWhatMayNeverStandInAnAddress) {
  NetService net{RequestContext::inForce()};
  struct Case {
    const char* in;
    const char* out;
  };
  // Spaces, quotes, brackets and the bytes of non-ASCII text are escaped, so 图 becomes its three
  // UTF-8 bytes %E5%9B%BE. Characters that give an address its structure (: / ? & = and the like)
  // stay, so a whole address can be passed in.
  for (auto c : std::initializer_list<Case>{
           {"http://127.0.0.1/a b.jpg", "http://127.0.0.1/a%20b.jpg"},
           {"http://h/图片.jpg", "http://h/%E5%9B%BE%E7%89%87.jpg"},
           {"http://h/p?a=1&b=2;c=@+$,", "http://h/p?a=1&b=2;c=@+$,"},
           {"http://h/\"<>\\^`{}|", "http://h/%22%3C%3E%5C%5E%60%7B%7D%7C"},
           {"-._~!*'()", "-._~!*'()"},
       })
    EXPECT_EQ(net.urlEncodeValue(c.in), c.out) << c.in;
  EXPECT_EQ(net.stringFromMD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  // An empty text gives no digest at all, not the digest of the empty string, so callers must
  // check the result.
  EXPECT_FALSE(net.stringFromMD5(""));
}

TEST(RequestLayer, MaskingLeavesEnvelopeCodeButHidesVerificationCodes) {
  const std::string masked = NetService::maskSecrets(
      R"({"code":0,"data":{"code":"4821","auth":"abc","list":[{"password":"p"}],"title":"x"}})", true);
  auto parsed = foundation::parseJson(masked);
  ASSERT_TRUE(parsed);
  // The outermost `code` is the status of the reply and is needed to read the log; the same key
  // inside `data` is a verification code and is hidden.
  EXPECT_EQ((*parsed)["code"], 0);
  EXPECT_EQ((*parsed)["data"]["code"], "******");
  EXPECT_EQ((*parsed)["data"]["auth"], "******");
  EXPECT_EQ((*parsed)["data"]["list"][0]["password"], "******");
  EXPECT_EQ((*parsed)["data"]["title"], "x");
  // Text that is not JSON has no keys to go by and comes back unchanged.
  EXPECT_EQ(NetService::maskSecrets("plain text", true), "plain text");
  // The reader's telephone number and street address stay out of the log too; a name stays.
  EXPECT_EQ(NetService::maskSecrets(R"({"name":"江瑜","mobile":"138","address":"文三路 90 号","phone":"0571"})", false),
            R"({"name":"江瑜","mobile":"******","address":"******","phone":"******"})");
}

}  // namespace

// The several-file upload: one file part per buffer, in order, under one field name, with the
// common parameters as text fields and no signature; a dictionary `data` of code 0 becomes the
// stored file, anything else stays the envelope alone.
TEST_F(StationRequestTest, SeveralFilesGoInOneUploadAndTheStoredFileComesBack) {
  signIn("tok-files");
  // Uploads carry no signature.
  auto answer = std::make_shared<Json>(Json{{"path", "/uploads/2026/a.jpg"}, {"url", "http://img.example.com/a.jpg"}});
  // The action shares `answer` and reads it at each request, so assigning to it later changes the
  // next reply without registering the action again.
  station_->addAction(
      "mob", "test/files", [answer](const station::Request&) { return station::Reply::ok(*answer); },
      station::Signing::None);
  auto send = [&](const std::vector<std::string>& files) {
    auto a = std::make_shared<Answers>();
    MobService::sharedInstance().uploadFiles(files, "image", {{"channel", "7"}}, "test/files", "pictures", "POST",
                                             recordResponse(a, loop), recordError(a, loop));
    EXPECT_EQ(a->count, 0) << "an upload answers later";
    waitFor(loop, a);
    return a;
  };
  // The lengths are given because the contents are binary: built from a plain literal, "th\0ree"
  // would end at its zero byte. The test shows that such bytes arrive whole.
  auto a = send({std::string("\xff\xd8one", 5), "two", std::string("th\0ree", 6)});
  ASSERT_TRUE(a->gotResponse) << a->error;
  EXPECT_EQ(a->response.code(), 0);
  // The caller passed no model class; the upload reader makes the FileInfo itself.
  auto stored = a->response.model<FileInfo>();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->path(), "/uploads/2026/a.jpg");
  EXPECT_EQ(stored->url(), "http://img.example.com/a.jpg");

  const auto sent = station_->requestLog().back();
  EXPECT_EQ(sent.method, "POST");
  // The exact target, with no "?__=" after it: this is where the missing signature shows.
  EXPECT_EQ(sent.target, "/mob/test/files");
  EXPECT_EQ(foundation::jsonString(sent.params, "channel"), "7");
  EXPECT_EQ(foundation::jsonString(sent.params, "auth"), "tok-files");
  EXPECT_EQ(foundation::jsonString(sent.params, "client"), "app");
  ASSERT_EQ(sent.files.size(), 3u);
  const std::vector<std::string> contents = {std::string("\xff\xd8one", 5), "two", std::string("th\0ree", 6)};
  for (size_t i = 0; i < sent.files.size(); ++i) {
    EXPECT_EQ(sent.files[i].name, "pictures");
    // Every part gets the same file name, made from the type "image", so the parts can be told
    // apart only by their order.
    EXPECT_EQ(sent.files[i].filename, "image.jpg");
    EXPECT_EQ(sent.files[i].contentType, "image/jpg");
    EXPECT_EQ(sent.files[i].content, contents[i]);
  }

  // A `data` that is no dictionary is no stored file.
  *answer = Json::array({"a.jpg"});
  auto listed = send({"one"});
  ASSERT_TRUE(listed->gotResponse) << listed->error;
  // The upload still counts as a success; the caller has to check for the model before using it.
  EXPECT_EQ(listed->response.code(), 0);
  EXPECT_FALSE(listed->response.model<FileInfo>());
}

// The menu pictures: kept as PNG in the caches' "menu" folder under the name the picture cache
// gives the address; read back as the same picture, and none for an address never kept.
TEST_F(StationRequestTest, AMenuPictureIsKeptAndReadBackByItsAddress) {
  auto& mob = MobService::sharedInstance();
  const std::string address = "http://img.example.com//menu/icon_news.png";
  // An empty name gives the folder itself, so this removes pictures left by an earlier run; the
  // next check would fail on one.
  foundation::paths::removePath(NetService::getMenuPath(""));
  EXPECT_FALSE(mob.getMenuImgFromCache(address));

  mob.saveMenuImgToCache(ui::Image::filled(6, 4, 0x3366CCFF)->pngData(), address);
  const std::string file = NetService::getMenuPath(mob.pictureAddress(address).fileName);
  // A prefix test again. The trailing slash makes sure the file lies inside the folder and not in
  // another whose name begins with "menu".
  EXPECT_EQ(file.rfind(foundation::paths::join(foundation::paths::caches(), "menu") + "/", 0), 0u) << file;
  EXPECT_TRUE(foundation::paths::exists(file));
  auto keptBytes = mob.getMenuImgFromCache(address);
  ASSERT_TRUE(keptBytes);
  auto kept = ui::Image::withData(*keptBytes);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->pixelWidth(), 6);
  EXPECT_EQ(kept->pixelHeight(), 4);
  // Four bytes for each of the 6 x 4 pixels, 96 in all. The first pixel of colour 0x3366CCFF is
  // 33, 66, CC, FF, so index 0 is red and index 2 is blue.
  ASSERT_EQ(kept->rgba().size(), 6u * 4 * 4);
  EXPECT_EQ(kept->rgba()[0], 0x33);
  EXPECT_EQ(kept->rgba()[2], 0xCC);
  // The same picture by its folded address; another address has none.
  EXPECT_TRUE(mob.getMenuImgFromCache("http://img.example.com/menu/icon_news.png"));
  // Only the last part of this address differs, so the name of the file must depend on the whole
  // address and not just on its host or folder.
  EXPECT_FALSE(mob.getMenuImgFromCache("http://img.example.com/menu/icon_live.png"));
  // No picture writes nothing.
  mob.saveMenuImgToCache("", "http://img.example.com/menu/icon_live.png");
  EXPECT_FALSE(mob.getMenuImgFromCache("http://img.example.com/menu/icon_live.png"));
}

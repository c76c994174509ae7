// What a station keeps in its state folder: a restart on the same folder serves what readers gave
// the station before (a post with its picture, a comment, a vote, the points of a sign-in, the
// session itself) exactly as before; a clean start forgets it; one station at a time uses a folder.
#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/DataEncrypt.h"
#include "station/LogMasker.h"
#include "station/Station.h"
#include "support/TempDir.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Url.h"
#include "platform/net/HttpClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace station_state_test {
namespace {

constexpr int64_t kNow = 1765600000;
constexpr const char* kFolder = "uploads/file/2026/1214/";
constexpr const char* kCommentsAction = "mob.php?m=mobile&c=norvicomment&a=init2&_version=v2";
constexpr const char* kVoteAction = "mob.php?m=mobile&c=vote&a=show&_version=v2";

class StationState : public ::testing::Test {
 protected:
  // A station on the state folder, at a fixed clock, so that its replies can be compared.
  std::unique_ptr<station::Station> startStation(int port = 0, bool clean = false) {
    station::Station::Options options;
    options.stateDir = state.path();
    options.cleanState = clean;
    auto s = std::make_unique<station::Station>(options);
    EXPECT_EQ(s->stateError(), "");
    s->setNowTime(kNow);
    s->setFtpServer(s->uploadsFolder(), 0);
    EXPECT_TRUE(s->start(port)) << s->startError();
    return s;
  }

  // A request signed as the application signs it, with the session when there is one; the whole
  // reply as the station sent it.
  static std::string send(const station::Station& s, const std::string& host, const std::string& action, Json params,
                          const std::string& auth = "") {
    const auto& [encryptKey, funKey] = s.editionKeys().at("VelMora");
    params["t"] = std::to_string(kNow);
    params["v"] = foundation::md5Hex(std::to_string(kNow) + encryptKey);
    params["client"] = "app";
    if (!auth.empty() && !params.contains("auth")) params["auth"] = auth;
    net::HttpRequest request;
    request.method = "POST";
    request.url = s.hostUrl(host) + action + (action.find('?') == std::string::npos ? "?" : "&") +
                  "__=" + station::Station::sign(params, funKey);
    request.body = params.dump();
    const net::HttpResult result = net::HttpClient::shared().sendBlocking(request);
    EXPECT_TRUE(result.ok) << result.error;
    return result.response.body;
  }
  static Json ask(const station::Station& s, const std::string& host, const std::string& action, Json params,
                  const std::string& auth = "") {
    auto reply = foundation::parseJson(send(s, host, action, std::move(params), auth));
    return reply ? *reply : Json();
  }
  static std::string signIn(const station::Station& s) {
    const Json reply =
        ask(s, "user", "login",
            {{"auth", DataEncrypt::String2EncryptLogin("jiangxiaoyu\tyu123456", ConfigService::sharedInstance())}});
    EXPECT_EQ(reply.value("code", -1), 0) << reply.dump();
    return foundation::jsonString(reply["data"], "auth");
  }
  static net::HttpResult get(const std::string& url) {
    net::HttpRequest request;
    request.url = url;
    return net::HttpClient::shared().sendBlocking(request);
  }

  testing_support::TempDir state;
};

TEST_F(StationState, ARestartOnTheSameFolderServesWhatReadersGaveExactlyAsBefore) {
  auto first = startStation();
  const int port = first->port();
  // Signed in twice: the first session now reads as signed in elsewhere.
  const std::string earlier = signIn(*first);
  const Json login = ask(
      *first, "user", "login",
      {{"auth", DataEncrypt::String2EncryptLogin("jiangxiaoyu\tyu123456", ConfigService::sharedInstance())}})["data"];
  const std::string token = foundation::jsonString(login, "auth");
  ASSERT_FALSE(token.empty());

  // A reader posts a picture: the file lies in the FTP root, which is the state folder's.
  EXPECT_EQ(first->ftpRoot(), state.file("uploads"));
  std::string picture;
  ASSERT_TRUE(foundation::paths::readFile(std::string(TVSTATION_DATA_DIR) + "/pictures/news_2.png", picture));
  std::filesystem::create_directories(first->ftpRoot() + "/" + kFolder);
  ASSERT_TRUE(foundation::paths::writeFileAtomically(first->ftpRoot() + "/" + kFolder + "photo.png", picture));
  ASSERT_EQ(ask(*first, "pai", "api/upload/complete", {{"filepath", std::string(kFolder) + "photo.png"}}, token)
                .value("code", -1),
            0);
  const Json post =
      ask(*first, "pai", "api/article/post/",
          {{"article_title", "滨江步道的夜景很美"},
           {"article_content", "今晚拍到的滨江步道。"},
           {"channel_id", "2"},
           {"files", Json::array({{{"filepath", "/" + std::string(kFolder) + "photo.png"}, {"filetype", "1"}}})}},
          token);
  ASSERT_EQ(post.value("code", -1), 0) << post.dump();
  // A second picture is reported finished but not posted yet: it may still be posted afterwards.
  ASSERT_TRUE(foundation::paths::writeFileAtomically(first->ftpRoot() + "/" + kFolder + "later.png", picture));
  ask(*first, "pai", "api/upload/complete", {{"filepath", std::string(kFolder) + "later.png"}}, token);
  // And a comment, a vote, the day's sign-in (10 points).
  ASSERT_EQ(ask(*first, "mob", "mob.php?m=mobile&c=norvicomment&a=post&_version=v2",
                {{"commentid", "content_12-3401-1"}, {"content", "说得好"}}, token)
                .value("code", -1),
            0);
  ASSERT_EQ(ask(*first, "mob", "mob.php?m=mobile&c=vote&a=post&_version=v2",
                {{"subjectid", "501"}, {"uuid", "device-1"}, {"radio", Json::array({"5011"})}})
                .value("code", -1),
            0);
  ASSERT_EQ(ask(*first, "fun", "usercenter/qiandao", Json::object(), token).value("code", -1), 0);

  // What the reader sees of it all.
  struct Seen {
    const char* host;
    std::string action;
    Json params;
  };
  const Seen seen[] = {
      {"pai", "api/article/lists/", {{"page", "1"}, {"pagesize", "5"}, {"article_status", "-1"}}},
      {"pai", "api/article/get/", {{"article_id", post["data"]["article_id"]}}},
      {"user", "profile/index/" + foundation::jsonString(login, "userid"), Json::object()},
      {"mob", kCommentsAction, {{"commentid", "content_12-3401-1"}, {"page", 1}}},
      {"mob", kVoteAction, {{"subjectid", "501"}, {"uuid", "device-1"}}},
      {"fun", "usercenter/qiandaocheck", Json::object()},
  };
  std::vector<std::string> before;
  for (const auto& s : seen) before.push_back(send(*first, s.host, s.action, s.params, token));
  const Json list = foundation::parseJson(before[0]).value_or(Json());
  ASSERT_EQ(list["data"]["list"][0]["article_title"], "滨江步道的夜景很美") << before[0];
  EXPECT_EQ(foundation::parseJson(before[2]).value_or(Json())["data"]["mymoney"][0]["fum_gold"], "1290") << before[2];
  const std::string pictureUrl =
      foundation::jsonString(foundation::parseJson(before[1]).value_or(Json())["data"]["files"][0], "fileurl");
  ASSERT_EQ(pictureUrl, first->hostUrl("pai") + kFolder + "photo.png");

  first->stop();
  first.reset();

  // Started again on the same folder and port: the same replies, byte for byte.
  auto second = startStation(port);
  for (size_t i = 0; i < std::size(seen); ++i)
    EXPECT_EQ(send(*second, seen[i].host, seen[i].action, seen[i].params, token), before[i]) << seen[i].action;
  const net::HttpResult served = get(pictureUrl);
  EXPECT_EQ(served.response.status, 200);
  EXPECT_TRUE(served.response.body == picture);
  // The earlier session still reads as signed in elsewhere; the upload reported before the restart
  // can still be posted; a second vote of the device is still refused.
  EXPECT_EQ(ask(*second, "fun", "usercenter/qiandaocheck", Json::object(), earlier).value("code", -1), 20004);
  EXPECT_EQ(ask(*second, "pai", "api/article/post/",
                {{"article_title", "滨江步道的夜景第二张"},
                 {"article_content", "又一张。"},
                 {"channel_id", "2"},
                 {"files", Json::array({{{"filepath", "/" + std::string(kFolder) + "later.png"}, {"filetype", "1"}}})}},
                token)
                .value("code", -1),
            0);
  EXPECT_EQ(ask(*second, "mob", "mob.php?m=mobile&c=vote&a=post&_version=v2",
                {{"subjectid", "501"}, {"uuid", "device-1"}, {"radio", Json::array({"5011"})}})
                .value("message", ""),
            "您已投过票");
  second->stop();
  second.reset();

  // On another port the kept addresses move with the station.
  auto third = startStation();
  ASSERT_NE(third->port(), port);
  const Json detail = ask(*third, "pai", "api/article/get/", {{"article_id", post["data"]["article_id"]}}, token);
  EXPECT_EQ(foundation::jsonString(detail["data"]["files"][0], "fileurl"),
            third->hostUrl("pai") + kFolder + "photo.png");
}

TEST_F(StationState, OneStationAtATimeUsesAFolderAndACleanStartForgetsIt) {
  auto first = startStation();
  const std::string token = signIn(*first);
  std::filesystem::create_directories(first->ftpRoot() + "/" + kFolder);
  ASSERT_TRUE(foundation::paths::writeFileAtomically(first->ftpRoot() + "/" + kFolder + "photo.png", "picture"));

  station::Station::Options options;
  options.stateDir = state.path();
  station::Station second(options);
  EXPECT_EQ(second.stateError(), "the state folder " + state.path() + " is in use by another station");
  EXPECT_EQ(second.uploadsFolder(), "");
  // Nor may a clean start remove what a running station keeps.
  options.cleanState = true;
  station::Station cleaning(options);
  EXPECT_NE(cleaning.stateError(), "");
  EXPECT_TRUE(std::filesystem::exists(state.file(std::string("uploads/") + kFolder + "photo.png")));

  first->stop();
  first.reset();
  auto clean = startStation(0, true);
  EXPECT_EQ(ask(*clean, "fun", "usercenter/qiandaocheck", Json::object(), token).value("code", -1), 20001);
  EXPECT_FALSE(std::filesystem::exists(state.file(std::string("uploads/") + kFolder + "photo.png")));
  EXPECT_TRUE(std::filesystem::is_directory(state.file("uploads")));
  EXPECT_FALSE(signIn(*clean).empty());
}

// A chat text is kept for its sender; sent again under its id (its answer lost on the way) it is
// answered as the first time and not kept again, also after a restart. Only the same text from the
// same reader under the same id is the same message.
TEST_F(StationState, AChatTextSentAgainUnderItsIdIsAnsweredAsBeforeAndKeptOnce) {
  const std::string reader = signIn(*startStation());
  const Json other =
      ask(*startStation(), "user", "login",
          {{"auth", DataEncrypt::String2EncryptLogin("wangxiaoer\twang123456", ConfigService::sharedInstance())}});
  const std::string otherReader = foundation::jsonString(other["data"], "auth");
  ASSERT_FALSE(otherReader.empty()) << other.dump();
  struct Case {
    const std::string* auth;
    Json msgId;  // null: sent without one, as an older application does
    const char* text;
    const char* answer;  // "" for none
    size_t keptForReader;
  };
  const Case cases[] = {
      {&reader, 1765600000123, "今晚能点歌吗", "您的点歌已收到，稍后为您播出！", 1},
      {&reader, 1765600000123, "今晚能点歌吗", "您的点歌已收到，稍后为您播出！", 1},
      {&reader, "1765600000123", "今晚能点歌吗", "您的点歌已收到，稍后为您播出！", 1},
      {&reader, 1765600000456, "谢谢。", "", 2},
      {&reader, 1765600000456, "谢谢。", "", 2},
      {&reader, 1765600000123, "另一条留言", "主持人已收到您的留言，感谢参与互动！", 3},
      {&otherReader, 1765600000123, "今晚能点歌吗", "您的点歌已收到，稍后为您播出！", 3},
      {&reader, nullptr, "没有编号的留言", "主持人已收到您的留言，感谢参与互动！", 4},
      {&reader, nullptr, "没有编号的留言", "主持人已收到您的留言，感谢参与互动！", 5},
  };
  const auto keptFor = [](const station::Station& s) {
    const Json kept = s.keptState("chat_texts").value_or(Json::object());
    std::map<std::string, size_t> counts;
    for (auto it = kept.begin(); it != kept.end(); ++it) counts[it.key()] = it.value().size();
    return counts;
  };
  // Every case on a station of its own, so that what is known again is known from the folder.
  for (const auto& c : cases) {
    auto s = startStation();
    Json params = {{"channel", 1}, {"dosubmit", 1}, {"msg", c.text}};
    if (!c.msgId.is_null()) params["msg_id"] = c.msgId;
    const Json reply = ask(*s, "fun", "/message/posttext", params, *c.auth);
    EXPECT_EQ(reply.value("code", -1), 0) << c.text << " " << reply.dump();
    EXPECT_EQ(foundation::jsonString(reply["data"], "message"), c.answer) << c.text;
    EXPECT_EQ(keptFor(*s)["1001"], c.keptForReader) << c.text << " " << c.msgId.dump();
  }
  auto s = startStation();
  EXPECT_EQ(keptFor(*s)["1002"], 1u);
  // The refusals stay as they were, and keep nothing.
  EXPECT_EQ(ask(*s, "fun", "/message/posttext", {{"msg", "在吗"}, {"msg_id", 1}}).value("message", ""), "请先登录");
  EXPECT_EQ(ask(*s, "fun", "/message/posttext", {{"msg", ""}, {"msg_id", 1}}, reader).value("message", ""),
            "消息内容不能为空");
  EXPECT_EQ(keptFor(*s)["1001"], 5u);
}

// Neither memory nor the state file holds a password or a session token in clear.
TEST_F(StationState, TheStateFileHoldsNoPasswordOrTokenInClear) {
  std::string token;
  {
    auto s = startStation();
    token = signIn(*s);
    ASSERT_EQ(ask(*s, "user", "profile/changePassword",
                  {{"password", DataEncrypt::String2EncryptLogin("yu123456\tnew-secret-9\tnew-secret-9",
                                                                 ConfigService::sharedInstance())}},
                  token)
                  .value("code", -1),
              0);
  }
  std::string bytes;
  for (const char* name : {"station.sqlite", "station.sqlite-wal"}) {
    std::string part;
    foundation::paths::readFile(state.file(name), part);
    bytes += part;
  }
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find(token), std::string::npos);
  EXPECT_EQ(bytes.find("new-secret-9"), std::string::npos);
  EXPECT_EQ(bytes.find("yu123456"), std::string::npos);
  // The new password signs in after a restart, the old one no longer does.
  auto s = startStation();
  EXPECT_EQ(
      ask(*s, "user", "login",
          {{"auth", DataEncrypt::String2EncryptLogin("jiangxiaoyu\tnew-secret-9", ConfigService::sharedInstance())}})
          .value("code", -1),
      0);
  EXPECT_EQ(ask(*s, "user", "login",
                {{"auth", DataEncrypt::String2EncryptLogin("jiangxiaoyu\tyu123456", ConfigService::sharedInstance())}})
                .value("code", -1),
            20203);
}

TEST_F(StationState, TheFeedbackFormKeepsWhatIsPostedAndRefusesAnEmptyOne) {
  const std::string form = "index.php?m=formguide&c=index&a=show&formid=16&siteid=1&pc_hash=Wq7Rb2";
  auto post = [&](const station::Station& s, const std::string& address, const std::string& body) {
    net::HttpRequest request;
    request.method = "POST";
    request.url = s.hostUrl("mob") + address;
    request.headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
    request.body = body;
    return net::HttpClient::shared().sendBlocking(request);
  };
  auto first = startStation();
  const net::HttpResult page = get(first->hostUrl("mob") + form);
  ASSERT_EQ(page.response.status, 200);
  for (const char* field : {"name=\"info[type]\"", "name=\"info[content]\"", "name=\"info[contact]\"", ">提交<"})
    EXPECT_NE(page.response.body.find(field), std::string::npos) << field;

  struct Case {
    const char* address;
    std::string body;
    int status;
    const char* shown;
  };
  const Case cases[] = {
      {form.c_str(), "info%5Bcontent%5D=+++&info%5Bcontact%5D=138", 400, "请填写反馈内容"},
      {form.c_str(), "info%5Bcontent%5D=" + std::string(2001, 'a'), 400, "反馈内容过长"},
      {"index.php?m=formguide&c=index&a=show&formid=16&pc_hash=other", "info%5Bcontent%5D=x", 403, "表单令牌无效"},
      {form.c_str(),
       "info%5Btype%5D=" + foundation::percentEscape("内容纠错") + "&info%5Bcontent%5D=" +
           foundation::percentEscape("节目单时间不对") + "+%3Cb%3E&info%5Bcontact%5D=13800000000&dosubmit=1",
       200, "提交成功"},
  };
  for (const auto& c : cases) {
    const net::HttpResult r = post(*first, c.address, c.body);
    EXPECT_EQ(r.response.status, c.status) << c.body;
    EXPECT_NE(r.response.body.find(c.shown), std::string::npos) << r.response.body;
  }
  first->stop();
  first.reset();

  // Only the sound one is kept, as it was written, and a restart keeps it.
  auto second = startStation();
  const auto kept = second->keptState("feedback");
  ASSERT_TRUE(kept && kept->is_array() && kept->size() == 1) << (kept ? kept->dump() : "none");
  EXPECT_EQ((*kept)[0].value("type", ""), "内容纠错");
  EXPECT_EQ((*kept)[0].value("content", ""), "节目单时间不对 <b>");
  EXPECT_EQ((*kept)[0].value("contact", ""), "13800000000");
  EXPECT_EQ((*kept)[0].value("time", int64_t(0)), kNow);
  // A second one is added to it.
  ASSERT_EQ(post(*second, form, "info%5Bcontent%5D=ok").response.status, 200);
  EXPECT_EQ(second->keptState("feedback").value_or(Json()).size(), 2u);
}

// The form counts characters as its field does: every text the field allows is kept, however
// many bytes its escaped body takes; a longer one comes back in the form, as typed, with the
// sentence.
TEST_F(StationState, FeedbackIsCountedInCharactersAndARefusedOneComesBackInTheForm) {
  const std::string form = "index.php?m=formguide&c=index&a=show&formid=16&siteid=1&pc_hash=Wq7Rb2";
  auto s = startStation();
  auto post = [&](const std::string& content, const std::string& contact) {
    net::HttpRequest request;
    request.method = "POST";
    request.url = s->hostUrl("mob") + form;
    request.headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
    request.body = "info%5Btype%5D=" + foundation::percentEscape("使用问题") +
                   "&info%5Bcontent%5D=" + foundation::percentEscape(content) +
                   "&info%5Bcontact%5D=" + foundation::percentEscape(contact) + "&dosubmit=1";
    return net::HttpClient::shared().sendBlocking(request);
  };
  auto chinese = [](size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += i % 10 == 9 ? "。" : "节";
    return text;
  };
  size_t kept = 0;
  for (size_t count : {700, 1500, 2000}) {
    const std::string content = chinese(count);
    const net::HttpResult r = post(content, "13800000000");
    EXPECT_EQ(r.response.status, 200) << count;
    EXPECT_NE(r.response.body.find("提交成功"), std::string::npos) << count << ": " << r.response.body.substr(0, 300);
    const auto book = s->keptState("feedback");
    ASSERT_TRUE(book && book->is_array() && book->size() == ++kept) << count;
    EXPECT_EQ(book->back().value("content", ""), content) << count;
  }

  const std::string tooLong = chinese(2100) + "<b>";
  const net::HttpResult refused = post(tooLong, "qq 12345 \"家\"");
  EXPECT_EQ(refused.response.status, 400);
  const std::string& page = refused.response.body;
  EXPECT_NE(page.find("反馈内容过长，请精简后再提交"), std::string::npos) << page.substr(0, 300);
  EXPECT_NE(page.find(">" + chinese(2100) + "&lt;b&gt;</textarea>"), std::string::npos);
  EXPECT_NE(page.find("value=\"qq 12345 &quot;家&quot;\""), std::string::npos);
  EXPECT_NE(page.find("<option selected>使用问题</option>"), std::string::npos);
  // The count under the field says by how much, and nothing in the form cuts what is typed.
  EXPECT_NE(page.find(">2103/2000，已超出103字</p>"), std::string::npos);
  EXPECT_EQ(page.find("maxlength"), std::string::npos);
  EXPECT_EQ(s->keptState("feedback")->size(), kept);
}

// The station's log (what its program prints, request by request) shows none of a session's
// secrets: searched for the token, the scrambled credentials, the passwords, the FTP password, the
// stored hash and salt, each as it is and percent-escaped.
TEST_F(StationState, TheLogOfASessionHoldsNoTokenPasswordOrCredentials) {
  auto s = startStation();
  std::vector<std::string> lines;
  std::mutex linesMutex;
  s->setLogSink([&](const std::string& line) {
    std::lock_guard lock(linesMutex);
    lines.push_back(line);
  });
  const std::string credentials =
      DataEncrypt::String2EncryptLogin("jiangxiaoyu\tyu123456", ConfigService::sharedInstance());
  const Json login = ask(*s, "user", "login", {{"auth", credentials}});
  const std::string token = foundation::jsonString(login["data"], "auth");
  ASSERT_FALSE(token.empty()) << login.dump();
  const std::string hash = foundation::jsonString(login["data"], "password");
  const std::string salt = foundation::jsonString(login["data"], "encrypt");
  const Json ftp = ask(*s, "pai", "api/common/ftpaccount", Json::object(), token);
  const std::string ftpPassword = foundation::jsonString(ftp["data"], "ftp_password");
  ASSERT_FALSE(ftpPassword.empty()) << ftp.dump();
  EXPECT_EQ(ask(*s, "user", "profile/index/" + foundation::jsonString(login["data"], "userid"), Json::object(), token)
                .value("code", -1),
            0);
  const std::string change =
      DataEncrypt::String2EncryptLogin("yu123456\tnew-secret-9\tnew-secret-9", ConfigService::sharedInstance());
  EXPECT_EQ(ask(*s, "user", "profile/changePassword", {{"password", change}}, token).value("code", -1), 0);
  // A station page opened signed, as the web screen opens it.
  EXPECT_TRUE(get(s->hostUrl("mob") + "web/activity.html?auth=" + foundation::percentEscape(token) +
                  "&authcode=" + foundation::percentEscape(token) + "&userid=1")
                  .ok);
  s->stop();

  std::string logged;
  for (const auto& line : lines) logged += line + "\n";
  ASSERT_GE(lines.size(), 5u);
  EXPECT_NE(logged.find("api/common/ftpaccount"), std::string::npos) << logged;
  EXPECT_NE(logged.find("userid=1"), std::string::npos) << "what is no secret stays readable";
  for (const std::string& secret :
       {token, credentials, change, ftpPassword, hash, salt, std::string("yu123456"), std::string("new-secret-9")}) {
    ASSERT_FALSE(secret.empty());
    EXPECT_EQ(logged.find(secret), std::string::npos) << secret << " in\n" << logged;
    EXPECT_EQ(logged.find(foundation::percentEscape(secret)), std::string::npos) << secret << " in\n" << logged;
  }
}

// The masker itself: by key in any JSON text, in query strings, in any case.
TEST(StationLogMasker, MasksSecretsByKeyInJsonAndQueries) {
  struct Case {
    std::string in, out;
  };
  for (const auto& c : std::vector<Case>{
           {R"({"auth":"t","id":7})", R"({"auth":"******","id":7})"},
           {R"({"data":{"password":"h","encrypt":"s","list":[{"ftp_password":"f"}]}})",
            R"({"data":{"password":"******","encrypt":"******","list":[{"ftp_password":"******"}]}})"},
           {R"({"p_u_str":["a","b"],"Cookie":"x=1"})", R"({"p_u_str":"******","Cookie":"******"})"},
           {R"({"auth":"cut)", R"({"auth":"******")"},
           {"not json", "not json"},
       })
    EXPECT_EQ(station::LogMasker::maskJson(c.in), c.out) << c.in;
  // An address's recipient and postcode, as its street and telephone number; "name" is the
  // recipient's in the address book only.
  struct ActionCase {
    std::string action, in, out;
  };
  for (const auto& c : std::vector<ActionCase>{
           {"address/add", R"({"name":"王五","postcode":"310013","districtid":"330106"})",
            R"({"name":"******","postcode":"******","districtid":"330106"})"},
           {"address/ls?x=1", R"({"data":[{"Name":"王五","post_code":"310013"}]})",
            R"({"data":[{"Name":"******","post_code":"******"}]})"},
           {"api/channel/list", R"({"name":"新闻综合","postcode":"310013"})",
            R"({"name":"新闻综合","postcode":"******"})"},
           {"useraddress/add", R"({"name":"x"})", R"({"name":"x"})"},
       })
    EXPECT_EQ(station::LogMasker::maskJson(c.in, c.action), c.out) << c.action << " " << c.in;
  for (const auto& c : std::vector<Case>{
           {"/mob/web/a.html?auth=t&x=1&authcode=c", "/mob/web/a.html?auth=******&x=1&authcode=******"},
           {"/a?AU%74H=t&k", "/a?AU%74H=******&k"},
           {"/a?x=1", "/a?x=1"},
           {"/a", "/a"},
           // A signed page's digest, and a fragment's parameters.
           {"/a?userid=1&k=d#auth=t&y", "/a?userid=1&k=******#auth=******&y"},
           {"/user/v2/api/address/add?name=%E7%8E%8B&id=3", "/user/v2/api/address/add?name=******&id=3"},
           {"/mob/list?name=a&postcode=1", "/mob/list?name=a&postcode=******"},
       })
    EXPECT_EQ(station::LogMasker::maskTarget(c.in), c.out) << c.in;
  // Headers: a secret one whole, any other with the secrets of the address it holds.
  EXPECT_EQ(station::LogMasker::maskHeader("Cookie", "a=1"), "******");
  EXPECT_EQ(station::LogMasker::maskHeader("Referer", "http://h:1/mob/web/a.html?auth=t&authcode=t&userid=1"),
            "http://h:1/mob/web/a.html?auth=******&authcode=******&userid=1");
  EXPECT_EQ(station::LogMasker::maskHeader("Accept", "text/html"), "text/html");
}

}  // namespace
}  // namespace station_state_test

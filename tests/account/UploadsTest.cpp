/*
 * Checks what the upload calls put on the network and how their replies come back, then how
 * downloaded pictures are cached on disk. Uploads run against two servers: the station, which
 * plays the real service, and a raw HTTP server whose reply a test sets and whose recorded request
 * bodies are split into parts here. Calls are asynchronous, so a test starts one, turns the main
 * loop until a callback has fired, and then reads the recorded requests. The host name has to be
 * set before the call it is meant for. The picture tests begin with an emptied cache folder, so a
 * hit can come only from the test's own download.
 */
#include "AccountSupport.h"

#include "lib/DataCenter/FileInfo.h"
#include "lib/DataCenter/class/netService/FunService.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Image.h"
#include "support/RawHttpServer.h"

#include <filesystem>

using namespace account_test;

namespace {

// The parts of a multipart body, in order: (headers block, content).
std::vector<std::pair<std::string, std::string>> multipartParts(const std::string& body,
                                                                const std::string& contentType) {
  // Returns the parts found so far when the body breaks off, and nothing when the header names no
  // boundary, so callers have to check the count before indexing.
  std::vector<std::pair<std::string, std::string>> parts;
  auto at = contentType.find("boundary=");
  if (at == std::string::npos) return parts;
  // The rest of the header after the 9 characters of "boundary=" is taken, so the boundary has to
  // be the last parameter.
  std::string boundary = contentType.substr(at + 9);
  if (!boundary.empty() && boundary.front() == '"') boundary = boundary.substr(1, boundary.size() - 2);
  const std::string delimiter = "--" + boundary;
  size_t pos = body.find(delimiter);
  while (pos != std::string::npos) {
    pos += delimiter.size();
    // Two dashes right after the delimiter mark the closing one, which has no part behind it.
    if (body.compare(pos, 2, "--") == 0) break;
    pos += 2;  // CRLF
    size_t headersEnd = body.find("\r\n\r\n", pos);
    // The line break before the next delimiter belongs to the delimiter, not to the content. With
    // the headers ending at 40 and this match at 50, the content is the 6 bytes from 44 on.
    size_t next = body.find("\r\n" + delimiter, headersEnd);
    if (headersEnd == std::string::npos || next == std::string::npos) break;
    parts.emplace_back(body.substr(pos, headersEnd - pos), body.substr(headersEnd + 4, next - headersEnd - 4));
    // Skips the line break, so that pos is on the delimiter itself, as the top of the loop
    // expects.
    pos = next + 2;
  }
  return parts;
}

// Adds a server that keeps request bodies as sent, for checks on part order and headers. Tests
// that need the service's own answers use the inherited station instead.
class UploadsTest : public StationTest {
 protected:
  testing_support::RawHttpServer wire;
};

// The wire gives one fixed reply to both requests, the upload and the profile refresh after it.
// The request list is copied once, after the answer has come, and the upload is expected first in
// it.
TEST_F(UploadsTest, AvatarUploadSendsTextFieldsInKeyOrderThenThePictureWithoutASignature) {
  request_test::signIn("tok-avatar");
  UserService::sharedInstance().setHostName(wire.url("/user/v2/api/"));
  wire.setReply(200, R"({"code":0,"avatar_url":"http://img.example.com/a/1001.jpg"})");
  auto a = std::make_shared<Answers>();
  // The length is given because the data holds a zero byte, at which a plain C string would end.
  // The 12 bytes are two high ones, "jpeg", the zero and "bytes".
  UserService::sharedInstance().uploadAvatar(std::string("\xff\xd8jpeg\0bytes", 12), ok(a), fail(a));
  waitFor(a);
  ASSERT_TRUE(a->gotResponse) << a->error;

  auto requests = wire.requests();
  ASSERT_GE(requests.size(), 1u);
  const auto& upload = requests[0];
  EXPECT_EQ(upload.method, "POST");
  EXPECT_EQ(upload.target, "/user/v2/api/avatar/upload");
  EXPECT_EQ(upload.header("tvos"), "iPhone");
  auto parts = multipartParts(upload.body, upload.header("Content-Type"));
  ASSERT_EQ(parts.size(), 5u) << upload.body;
  const std::vector<std::string> names = {"auth", "client", "t", "v"};
  // Covers parts 0 to 3, the text fields in alphabetical order. Part 4 is the picture and is
  // checked on its own below.
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_NE(parts[i].first.find("name=\"" + names[i] + "\""), std::string::npos) << parts[i].first;
  EXPECT_EQ(parts[0].second, "tok-avatar");
  EXPECT_EQ(parts[1].second, "app");
  // The time is read again here, so this holds only while getNowDate still gives the value it gave
  // when the upload was built.
  EXPECT_EQ(parts[2].second, std::to_string(NetService::getNowDate()));
  EXPECT_NE(parts[4].first.find("name=\"avatar\""), std::string::npos);
  EXPECT_NE(parts[4].first.find("filename=\"image.jpg\""), std::string::npos);
  EXPECT_NE(parts[4].first.find("Content-Type: image/jpg"), std::string::npos);
  EXPECT_EQ(parts[4].second, std::string("\xff\xd8jpeg\0bytes", 12));

  // The profile refresh followed; the caller gets the upload's envelope with the stored file.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[1].target.find("profile/index/1001"), std::string::npos);
  auto info = a->response.model<FileInfo>();
  ASSERT_TRUE(info);
  // The model appends "#" and the current time to the stored address, so the result differs from
  // the avatar_url in the reply.
  EXPECT_EQ(info->url(), "http://img.example.com/a/1001.jpg#" + std::to_string(NetService::getNowDate()));
}

TEST_F(UploadsTest, AvatarReplyThatIsNotJsonIsAFailureAndNoProfileFollows) {
  request_test::signIn("tok-avatar");
  UserService::sharedInstance().setHostName(wire.url("/user/v2/api/"));
  // The second reply is valid JSON but an array, so it has no envelope to read either. Both come
  // through the response callback with code 1, not through the failure one.
  for (const std::string& reply : {std::string("<html>502 Bad Gateway</html>"), std::string("[1,2]")}) {
    SCOPED_TRACE(reply);
    wire.setReply(200, reply);
    // The wire keeps its record across the rounds, so requests are counted as a difference: one
    // more is the upload alone, two more are the upload and the refresh.
    const size_t before = wire.requests().size();
    auto a = std::make_shared<Answers>();
    UserService::sharedInstance().uploadAvatar("jpeg", ok(a), fail(a));
    waitFor(a);
    ASSERT_TRUE(a->gotResponse);
    EXPECT_EQ(a->response.code(), 1);
    EXPECT_FALSE(a->response.model<FileInfo>());
    EXPECT_EQ(wire.requests().size(), before + 1);
  }
  // A reply without any code keeps its reading: stored, so the profile refresh follows.
  wire.setReply(200, R"({"avatar_url":"http://img.example.com/b.jpg"})");
  const size_t before = wire.requests().size();
  auto a = std::make_shared<Answers>();
  UserService::sharedInstance().uploadAvatar("jpeg", ok(a), fail(a));
  waitFor(a);
  ASSERT_EQ(wire.requests().size(), before + 2);
  EXPECT_NE(wire.requests().back().target.find("profile/index/1001"), std::string::npos);
}

// The first upload runs against the unchanged station, and the new avatar has to appear in the
// profile dictionary, the user model and the answer alike. The second has its refresh broken and
// has to end in the failure callback, with the profile still holding the first avatar.
TEST_F(UploadsTest, AvatarEndToEndStoresTheNewAvatarAndFailsWhenTheRefreshFails) {
  loginAsSample();
  auto a = std::make_shared<Answers>();
  UserService::sharedInstance().uploadAvatar("JPEGDATA", ok(a), fail(a));
  waitFor(a);
  ASSERT_EQ(a->response.code(), 0) << a->error;
  const std::string avatar = foundation::jsonString(UserService::sharedInstance().userInfoDic(), "avatar");
  EXPECT_TRUE(foundation::startsWith(avatar, station.hostUrl("mob") + "pictures/avatar_1001_")) << avatar;
  EXPECT_EQ(UserService::sharedInstance().userInfo()->avatar, avatar);
  // Compares just the leading part, because url() carries a "#" suffix after the address.
  EXPECT_EQ(a->response.model<FileInfo>()->url().value_or("").substr(0, avatar.size()), avatar);

  // The refresh after the upload breaks down: the upload is not reported as done.
  station.addAction("user", "profile/index/1001", [](const station::Request&) {
    station::Reply r = station::Reply::failure(500, "服务器错误");
    r.status = 500;
    return r;
  });
  auto b = std::make_shared<Answers>();
  UserService::sharedInstance().uploadAvatar("JPEGDATA2", ok(b), fail(b));
  waitFor(b);
  EXPECT_FALSE(b->gotResponse);
  EXPECT_FALSE(b->error.empty());
  EXPECT_EQ(foundation::jsonString(UserService::sharedInstance().userInfoDic(), "avatar"), avatar);
}

TEST_F(UploadsTest, MessageUploadFillsTheCallersDictionaryAndAnswersResultAndText) {
  loginAsSample();
  const std::string token = *UserService::sharedInstance().auth();
  FunService::sharedInstance().setHostName(station.hostUrl("fun"));
  Json params = {{"channel", "7"}, {"length", 3}};
  // Starts at a value neither reply is expected to give, so a callback that never ran cannot pass
  // for a result.
  int64_t result = -9;
  std::string message;
  int answers = 0;
  FunService::sharedInstance().uploadFile(
      "#!AMR\n....", "voice", params, "msg",
      [&](int64_t r, const std::string& m) {
        ++answers;
        result = r;
        message = m;
      },
      [&](int64_t r, const std::string& m) {
        ++answers;
        result = r;
        message = m;
      });
  // Read before the loop has turned: the caller's dictionary is filled during the call itself, not
  // when the answer comes.
  EXPECT_EQ(params["auth"], token);
  EXPECT_TRUE(params.contains("t") && params.contains("v"));
  EXPECT_FALSE(params.contains("client"));
  ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return answers > 0; }, 10));
  // The station reads the part: frames that are not AMR-NB are refused.
  EXPECT_EQ(result, 1);
  EXPECT_EQ(message, "语音格式错误");
  auto sent = requestsFor("fun", "/message/postvoice");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(sent[0].header("X-Site"));
  ASSERT_EQ(sent[0].files.size(), 1u);
  // The part is named after the fourth argument, while the kind "voice" picks the path, the file
  // name and the content type.
  EXPECT_EQ(sent[0].files[0].name, "msg");
  EXPECT_EQ(sent[0].files[0].filename, "audio.amr");
  EXPECT_EQ(sent[0].files[0].contentType, "audio/basic");

  // A reply that is not JSON.
  FunService::sharedInstance().setHostName(wire.url("/fun/"));
  wire.setReply(200, "not json");
  // Without this reset the wait below would end at once on the count left by the first upload.
  answers = 0;
  Json again = Json::object();
  FunService::sharedInstance().uploadFile(
      "img", "image", again, "msg",
      [&](int64_t r, const std::string& m) {
        ++answers;
        result = r;
        message = m;
      },
      [&](int64_t, const std::string&) { ++answers; });
  // The failure callback here only counts, so a result of 2 shows that the unreadable reply came
  // through the first callback.
  ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return answers > 0; }, 10));
  EXPECT_EQ(result, 2);
  EXPECT_EQ(message, "数据解析异常");
  // The path is appended with its own leading slash to a host name that ends in one, hence the
  // double slash.
  EXPECT_EQ(wire.requests().back().target, "/fun//message/postpicture");
}

TEST_F(UploadsTest, ForumUploadSendsOnlyThePictureAndReadsStatus) {
  loginAsSample();
  NetService forum{RequestContext::inForce()};
  // The host name is the whole upload address, query included; the token travels there and no form
  // field goes with the picture.
  forum.setHostName(station.hostUrl("bbs") + "upload?auth=x");
  auto a = std::make_shared<Answers>();
  forum.bbsUploadImage("JPEG", ok(a), fail(a));
  waitFor(a);
  ASSERT_TRUE(a->gotResponse) << a->error;
  EXPECT_EQ(a->response.code(), 0);
  auto sent = station.requestLog().back();
  EXPECT_TRUE(sent.params.empty());
  ASSERT_EQ(sent.files.size(), 1u);
  EXPECT_EQ(sent.files[0].name, "userfile");
  EXPECT_EQ(sent.files[0].filename, "tmpBBSImage.jpg");
}

// ---- Picture cache ----

class PictureCacheTest : public StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    // An empty name gives the cache folder itself. Without removing it, a picture left by an
    // earlier test could answer the first request.
    foundation::paths::removePath(NetService::getFilePath(""));
  }
};

TEST_F(PictureCacheTest, ASecondRequestIsAnsweredFromDiskWithoutTheNetwork) {
  NetService net{RequestContext::inForce()};
  // Doubled slashes in the path name the same picture.
  const std::string url = station.hostUrl("mob") + "pictures//news_cover.png";
  int calls = 0;
  std::string name, last;
  std::shared_ptr<ui::Image> image;
  bool onLoop = false;
  net.downloadImg(url, [&](const std::string& n, const std::string& l, const std::optional<std::string>& path) {
    ++calls;
    name = n;
    last = l;
    image = path ? ui::Image::withContentsOfFile(*path) : nullptr;
    onLoop = foundation::RunLoop::main().isLoopThread();
  });
  EXPECT_EQ(calls, 0) << "a download answers later";
  ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return calls > 0; }, 10));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelWidth(), 120);
  EXPECT_EQ(last, "news_cover.png");
  EXPECT_TRUE(onLoop);
  EXPECT_TRUE(foundation::paths::exists(NetService::getFilePath(name)));
  ASSERT_EQ(station.requestLog().size(), 1u);
  EXPECT_EQ(station.requestLog()[0].target, "/mob/pictures/news_cover.png");

  // Again, with the station gone: at once, from the file.
  station.stop();
  calls = 0;
  image.reset();
  net.downloadImg(station.hostUrl("mob") + "pictures/news_cover.png",
                  [&](const std::string& n, const std::string&, const std::optional<std::string>& path) {
                    ++calls;
                    EXPECT_EQ(n, name);
                    image = path ? ui::Image::withContentsOfFile(*path) : nullptr;
                  });
  // The loop has not been turned since the call, so a cached picture is answered before
  // downloadImg returns, unlike a download.
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelHeight(), 80);
}

TEST_F(PictureCacheTest, AFailedDownloadAnswersWithoutAPictureAndLeavesNoFile) {
  NetService net{RequestContext::inForce()};
  int calls = 0;
  // Starts as a real picture, so that the empty image at the end proves the callback was given no
  // path.
  std::shared_ptr<ui::Image> image = ui::Image::filled(1, 1, 0);
  std::string name;
  net.downloadImg(station.hostUrl("mob") + "pictures/missing.png",
                  [&](const std::string& n, const std::string&, const std::optional<std::string>& path) {
                    ++calls;
                    name = n;
                    image = path ? ui::Image::withContentsOfFile(*path) : nullptr;
                  });
  ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return calls > 0; }, 10));
  // Runs whatever is still queued, so a second answer would be counted.
  foundation::RunLoop::main().drain();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(image);
  EXPECT_FALSE(foundation::paths::exists(NetService::getFilePath(name)));
}

TEST_F(PictureCacheTest, AddressesMapToFileNamesInsideTheCacheFolder) {
  NetService net{RequestContext::inForce()};
  struct Case {
    std::string url, normalized, fileName, last;
  };
  // A file name is the normalized address without scheme and slashes, so the http and https forms
  // share one. In the last case the space becomes %20 while the escapes already there are not
  // escaped again.
  const Case cases[] = {
      {"http://img.example.com/a//b.jpg", "http://img.example.com/a/b.jpg", "img.example.comab.jpg", "b.jpg"},
      {"HTTP://IMG.example.com//a/b.jpg", "http://img.example.com/a/b.jpg", "img.example.comab.jpg", "b.jpg"},
      // The scheme is kept, so the address still works.
      {"https://img.example.com//a/b.jpg", "https://img.example.com/a/b.jpg", "img.example.comab.jpg", "b.jpg"},
      {"http://img.example.com:8080/p/%E5%9B%BE 1.png", "http://img.example.com:8080/p/%E5%9B%BE 1.png",
       "img.example.com:8080p%E5%9B%BE%201.png", "%E5%9B%BE 1.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto p = net.pictureAddress(c.url);
    EXPECT_EQ(p.normalized, c.normalized);
    EXPECT_EQ(p.fileName, c.fileName);
    EXPECT_EQ(p.lastPathComponent, c.last);
  }
  // Names that would not be a file of the folder.
  const std::filesystem::path folder = NetService::getFilePath("");
  for (const std::string& url :
       std::vector<std::string>{".", "..", "", "/", "//..", "../../etc/passwd", "..%2F..%2Fx", std::string(600, 'a')}) {
    SCOPED_TRACE(url);
    auto p = net.pictureAddress(url);
    EXPECT_NE(p.fileName, ".");
    EXPECT_NE(p.fileName, "..");
    EXPECT_FALSE(p.fileName.empty());
    EXPECT_EQ(p.fileName.find('/'), std::string::npos);
    // 255 bytes is the usual limit for one file name; the address of 600 letters has to be
    // shortened to fit.
    EXPECT_LE(p.fileName.size(), 255u);
    EXPECT_EQ(std::filesystem::path(NetService::getFilePath(p.fileName)).parent_path(), folder);
  }
}

}  // namespace

// The chat with the station on the fun host: the text post (signed, reached with a doubled slash),
// answered with the host's reply inside `data.message`, and the media the chat fetches by address:
//
//   /message/posttext            code 0 and an answer; code 0 without one for a text ending in "。";
//                                code 1 "请先登录" without a session, "消息内容不能为空" for an empty text
//   message/media/voice.amr      an AMR-NB voice clip (a tone made at build time), unsigned GET
//   message/media/picture.jpg    a JPEG picture, unsigned GET
//   message/media/<anything else> HTTP 404
#include "platform/foundation/Json.h"
#include "station/Station.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#ifndef TVSTATION_MEDIA_DIR
#define TVSTATION_MEDIA_DIR "build/media"
#endif

namespace station {

namespace fun_message_routes {

constexpr const char* kRequestAnswer = "您的点歌已收到，稍后为您播出！";
constexpr const char* kMessageAnswer = "主持人已收到您的留言，感谢参与互动！";

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

Reply refusal(const std::string& message) { return Reply::failure(1, message); }

Reply mediaFile(const std::string& path, const std::string& type) {
  Reply r;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    r.status = 404;
    r.raw = "Not Found";
    r.contentType = "text/plain";
    return r;
  }
  r.raw = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  r.contentType = type;
  return r;
}

}  // namespace fun_message_routes

void Station::installFunMessageRoutes() {
  using namespace fun_message_routes;
  addAction("fun", "/message/posttext", [this](const Request& request) {
    if (!isSignedIn_ || !isSignedIn_(request.params)) return refusal("请先登录");
    const std::string text = foundation::jsonString(request.params, "msg");
    if (text.empty()) return refusal("消息内容不能为空");
    // A closing remark needs no answer from the host.
    if (endsWith(text, "。")) return Reply::ok(Json::object());
    const bool songRequest = text.find("点歌") != std::string::npos;
    return Reply::ok({{"message", songRequest ? kRequestAnswer : kMessageAnswer}});
  });

  const std::string dir = options_.mediaDir.empty() ? std::string(TVSTATION_MEDIA_DIR) : options_.mediaDir;
  addPrefixAction(
      "fun", "message/media/",
      [dir](const Request& request) {
        std::string name = request.action.substr(std::string("message/media/").size());
        name = name.substr(0, name.find('?'));
        if (name == "voice.amr")
          return mediaFile((std::filesystem::path(dir) / "chat_voice.amr").string(), "audio/amr");
        if (name == "picture.jpg")
          return mediaFile((std::filesystem::path(dir) / "chat_picture.jpg").string(), "image/jpeg");
        return mediaFile("", "");
      },
      Signing::None);
}

}  // namespace station

// The chat with the station on the fun host: the text post (signed, reached with a doubled slash),
// answered with the host's reply inside `data.message`, and the media the chat fetches by address:
//
//   /message/posttext            code 0 and an answer; code 0 without one for a text ending in "。";
//                                code 1 "请先登录" without a session, "消息内容不能为空" for an empty text;
//                                kept for the signed-in user, and a text again under its `msg_id`
//                                answered as the first time and not kept again
//   message/media/voice.amr      an AMR-NB voice clip (a tone made at build time), unsigned GET
//   message/media/picture.jpg    a JPEG picture, unsigned GET
//   message/media/<anything else> HTTP 404
//   /message/postvoice           multipart, part "msg" an AMR-NB file: result 0 and a thank-you naming
//                                `length`; result 1 "请先登录", "没有收到文件" or "语音格式错误"; kept
//                                for the signed-in user, and the same clip again under its `msg_id`
//                                answered as the first time and not kept again
//   /message/postpicture         the same for a picture: result 0 "图片已收到，感谢分享！"
//   /message/publiclists         the channel's notices (data/notices.json, re-read when it changes):
//                                the latest ones oldest first; with `fmid` and `order` "desc" those
//                                newer than `fmid`, newest first
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"
#include "station/Station.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

#ifndef TVSTATION_MEDIA_DIR
#define TVSTATION_MEDIA_DIR "build/media"
#endif

namespace station {

namespace fun_message_routes {

constexpr const char* kRequestAnswer = "您的点歌已收到，稍后为您播出！";
constexpr const char* kMessageAnswer = "主持人已收到您的留言，感谢参与互动！";

constexpr const char* kPictureAnswer = "图片已收到，感谢分享！";
constexpr size_t kFirstNoticePage = 10;

// The bytes of an AMR-NB frame by its type, header included; 0 for a type no encoder writes.
size_t amrFrameBytes(unsigned type) {
  static constexpr size_t kSizes[16] = {13, 14, 16, 18, 20, 21, 27, 32, 6, 0, 0, 0, 0, 0, 0, 1};
  return type < 16 ? kSizes[type] : 0;
}

// An AMR-NB file: the magic line, then whole frames whose header bytes are well formed.
bool isAmrNb(const std::string& bytes) {
  static const std::string kMagic = "#!AMR\n";
  if (bytes.compare(0, kMagic.size(), kMagic) != 0 || bytes.size() == kMagic.size()) return false;
  size_t at = kMagic.size();
  while (at < bytes.size()) {
    const auto header = static_cast<unsigned char>(bytes[at]);
    if ((header & 0x83) != 0) return false;  // the leading bit and the two padding bits are zero
    const size_t size = amrFrameBytes((header >> 3) & 0x0F);
    if (size == 0 || at + size > bytes.size()) return false;
    at += size;
  }
  return true;
}

Reply messageReply(int result, const std::string& message) {
  Reply reply;
  reply.body = {{"result", result}, {"data", {{"message", message}}}};
  return reply;
}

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

// What each user sent, by user id, kept across restarts under `name`: for each message its
// `msg_id`, what it was and the answer it was given, so a message sent again after one is still
// known.
struct ReceivedMessages {
  const char* name;
  std::mutex mutex = {};
  Json byUser = Json::object();
  bool restored = false;

  // A message sent again under the id it was first sent with (its answer was lost on the way) is
  // the same message when the fields `same` are the same too: the first one is answered, and
  // nothing is kept. Otherwise `entry` is kept and none is answered. A message without an id is
  // always new.
  std::optional<Json> keepOnce(Station& station, const std::string& userId, Json entry,
                               std::initializer_list<const char*> same) {
    std::lock_guard lock(mutex);
    if (!restored) {
      restored = true;
      if (auto kept = station.keptState(name); kept && kept->is_object()) byUser = *kept;
    }
    Json& received = byUser[userId];
    if (!received.is_array()) received = Json::array();
    const int64_t id = foundation::jsonInt(entry, "msg_id", 0);
    if (id > 0)
      for (const auto& kept : received)
        if (kept.is_object() && foundation::jsonInt(kept, "msg_id", 0) == id &&
            std::all_of(same.begin(), same.end(),
                        [&](const char* key) { return kept.value(key, Json()) == entry[key]; }))
          return kept;
    received.push_back(std::move(entry));
    station.keepState(name, byUser);
    return std::nullopt;
  }
};

// The fun host's message routes.
struct FunMessageRoutes {
  Station& station;
  std::string mediaDir;
  ReceivedMessages texts{"chat_texts"};
  ReceivedMessages pictureAndVoice{"chat_media"};

  // Whose message it is: what the station received is kept for each user apart. Empty without a
  // session.
  std::string signedInUserId(const Request& request) {
    std::string userId;
    station.withSignedInUser(request.params, [&](Json& user) {
      userId = foundation::jsonString(user, "userid");
      return Reply::ok(Json::object());
    });
    return userId;
  }

  Reply textMessage(const Request& request) {
    if (!station.isSignedIn(request.params)) return refusal("请先登录");
    const std::string text = foundation::jsonString(request.params, "msg");
    if (text.empty()) return refusal("消息内容不能为空");
    const std::string userId = signedInUserId(request);
    if (userId.empty()) return refusal("请先登录");
    // A closing remark needs no answer from the host.
    const bool songRequest = text.find("点歌") != std::string::npos;
    const Json answer =
        endsWith(text, "。") ? Json::object() : Json{{"message", songRequest ? kRequestAnswer : kMessageAnswer}};
    const auto before = texts.keepOnce(station, userId,
                                       {{"msg_id", foundation::jsonInt(request.params, "msg_id", 0)},
                                        {"channel", foundation::jsonInt(request.params, "channel", 0)},
                                        {"msg", text},
                                        {"time", station.nowTime()},
                                        {"answer", answer}},
                                       {"msg"});
    if (before && before->contains("answer") && (*before)["answer"].is_object()) return Reply::ok((*before)["answer"]);
    return Reply::ok(answer);
  }

  // Station messages (voice and pictures), sent with a doubled slash and no signature; the reply is
  // a result (0: received) and a text, not an envelope. The same file sent again under its
  // `msg_id` is known by its digest, as a text is by its words.
  Reply message(const Request& request, bool voice) {
    if (!station.isSignedIn(request.params)) return messageReply(1, "请先登录");
    const UploadedFile* file = nullptr;
    for (const auto& f : request.files)
      if (f.name == "msg") file = &f;
    if (!file || file->content.empty()) return messageReply(1, "没有收到文件");
    if (voice && !isAmrNb(file->content)) return messageReply(1, "语音格式错误");
    const std::string userId = signedInUserId(request);
    if (userId.empty()) return messageReply(1, "请先登录");
    const int64_t seconds = foundation::jsonInt(request.params, "length", 0);
    const std::string answer =
        voice ? "收到您的语音留言（" + std::to_string(seconds) + "秒），感谢收听！" : std::string(kPictureAnswer);
    Json entry = {{"msg_id", foundation::jsonInt(request.params, "msg_id", 0)},
                  {"kind", voice ? "voice" : "picture"},
                  {"channel", foundation::jsonInt(request.params, "channel", 0)},
                  {"bytes", file->content.size()},
                  {"md5", foundation::md5Hex(file->content)},
                  {"time", station.nowTime()},
                  {"answer", answer}};
    if (voice) entry["length"] = seconds;
    const auto before = pictureAndVoice.keepOnce(station, userId, std::move(entry), {"kind", "md5"});
    return messageReply(0, before ? foundation::jsonString(*before, "answer", answer) : answer);
  }
  Reply voiceMessage(const Request& request) { return message(request, true); }
  Reply pictureMessage(const Request& request) { return message(request, false); }

  Reply notices(const Request& request) {
    Json sample = station.data("notices");
    Json all = sample.is_object() && sample["notices"].is_array() ? sample["notices"] : Json::array();
    // The file lists notices oldest first; ids grow with time.
    const std::string channel = foundation::jsonString(request.params, "channel");
    Json mine = Json::array();
    for (const auto& notice : all)
      if (notice.is_object() && (channel.empty() || foundation::jsonString(notice, "fm_channel").empty() ||
                                 foundation::jsonString(notice, "fm_channel") == channel))
        mine.push_back(notice);
    Json lists = Json::array();
    const std::string fmid = foundation::jsonString(request.params, "fmid");
    if (!fmid.empty() && foundation::jsonString(request.params, "order") == "desc") {
      const int64_t after = foundation::integerValue(fmid);
      for (auto it = mine.rbegin(); it != mine.rend(); ++it)
        if (foundation::integerValue(foundation::jsonString(*it, "fm_id")) > after) lists.push_back(*it);
    } else {
      const size_t first = mine.size() > kFirstNoticePage ? mine.size() - kFirstNoticePage : 0;
      for (size_t i = first; i < mine.size(); ++i) lists.push_back(mine[i]);
    }
    return Reply::ok({{"data", lists}});
  }

  Reply media(const Request& request) {
    std::string name = request.action.substr(std::string("message/media/").size());
    name = name.substr(0, name.find('?'));
    if (name == "voice.amr")
      return mediaFile((std::filesystem::path(mediaDir) / "chat_voice.amr").string(), "audio/amr");
    if (name == "picture.jpg")
      return mediaFile((std::filesystem::path(mediaDir) / "chat_picture.jpg").string(), "image/jpeg");
    return mediaFile("", "");
  }
};

}  // namespace fun_message_routes

void Station::installFunMessageRoutes() {
  using namespace fun_message_routes;
  auto routes = std::make_shared<FunMessageRoutes>(
      *this, options_.mediaDir.empty() ? std::string(TVSTATION_MEDIA_DIR) : options_.mediaDir);
  addRoutes({
      {"fun", "/message/posttext", on(routes, &FunMessageRoutes::textMessage)},
      {"fun", "/message/postvoice", on(routes, &FunMessageRoutes::voiceMessage), Signing::None},
      {"fun", "/message/postpicture", on(routes, &FunMessageRoutes::pictureMessage), Signing::None},
      {"fun", "/message/publiclists", on(routes, &FunMessageRoutes::notices)},
      {"fun", "message/media/*", on(routes, &FunMessageRoutes::media), Signing::None},
  });
}

}  // namespace station

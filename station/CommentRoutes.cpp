// Comment threads and picture sets on the content host. Threads (data/comments.json "threads")
// are named "content_<catid>-<id>-1" and paged newest first; a post is added to the front of its
// thread in memory, for as long as the station runs. Picture sets answer the item request for
// their ids (data/picture_sets.json by "<catid>-<id>", else the picture-set rows of
// data/lists.json); every other id goes to the item handler installed before.
#include "station/Station.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace station {

namespace comment_routes {

constexpr const char* kPageAction = "mob.php?m=mobile&c=norvicomment&a=init2&_version=v2";
constexpr const char* kPostAction = "mob.php?m=mobile&c=norvicomment&a=post&_version=v2";
constexpr const char* kShowAction = "mob.php?m=mobile&c=index&a=show&_version=v2";
constexpr int64_t kRefused = 1;
constexpr const char* kGuestName = "手机网友";

// Posts added while the station runs, by thread, newest first; handlers run on server threads.
struct PostedComments {
  std::mutex mutex;
  std::map<std::string, Json> byThread;
  int64_t nextId = 900000;
};

Json pointedAtMob(const Json& data, const std::string& mob) {
  auto text = foundation::parseJson(foundation::replaceAll(data.dump(), "{{mob}}", mob));
  return text ? *text : Json();
}

// A sample comment as the server sends it: its age in seconds becomes the time it was written.
Json sentComment(const Json& sample, int64_t now) {
  Json c = sample;
  if (c.contains("ago")) {
    c["creat_at"] = std::to_string(now - foundation::jsonInt(c, "ago"));
    c.erase("ago");
  }
  return c;
}

}  // namespace comment_routes

std::string htmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

void Station::installCommentRoutes() {
  using namespace comment_routes;
  auto posted = std::make_shared<PostedComments>();

  addAction("mob", kPageAction, [this, posted](const Request& request) {
    const std::string thread = foundation::jsonString(request.params, "commentid");
    const int64_t page = std::max<int64_t>(1, foundation::jsonInt(request.params, "page", 1));
    const int64_t size = std::clamp<int64_t>(foundation::jsonInt(request.params, "pagesize", 15), 1, 100);
    const Json sample = pointedAtMob(data("comments"), hostUrl("mob"));
    Json all = Json::array();
    {
      std::lock_guard lock(posted->mutex);
      if (auto it = posted->byThread.find(thread); it != posted->byThread.end())
        for (const auto& c : it->second) all.push_back(c);
    }
    const int64_t now = nowTime();
    if (sample.is_object() && sample.contains("threads") && sample["threads"].is_object() &&
        sample["threads"].contains(thread) && sample["threads"][thread].is_array())
      for (const auto& c : sample["threads"][thread]) all.push_back(sentComment(c, now));
    Json lists = Json::array();
    for (int64_t i = (page - 1) * size; i < page * size && i < static_cast<int64_t>(all.size()); ++i)
      lists.push_back(all[static_cast<size_t>(i)]);
    return Reply::ok({{"lists", lists}, {"page", page}, {"pagesize", size}, {"total", all.size()}});
  });

  addAction("mob", kPostAction, [this, posted](const Request& request) {
    const std::string thread = foundation::jsonString(request.params, "commentid");
    const std::string text = foundation::jsonString(request.params, "content");
    if (thread.empty()) {
      Reply r = Reply::failure(kRefused, "评论对象不存在");
      r.body["data"] = {{"message", "评论对象不存在"}};
      return r;
    }
    if (foundation::trim(text).empty()) {
      Reply r = Reply::failure(kRefused, "评论内容不能为空");
      r.body["data"] = {{"message", "评论内容不能为空"}};
      return r;
    }
    // Comments may be written signed out; a session only gives the comment its author.
    std::string name = kGuestName, userid = "0";
    std::string avatar = hostUrl("mob") + "pictures/avatar_default.png";
    withSignedInUser(request.params, [&](Json& user) {
      const std::string nick = foundation::jsonString(user, "nickname");
      name = nick.empty() ? foundation::jsonString(user, "username") : nick;
      userid = foundation::jsonString(user, "userid");
      return Reply::ok(Json::object());
    });
    std::lock_guard lock(posted->mutex);
    Json comment = {{"id", std::to_string(++posted->nextId)},
                    {"commentid", thread},
                    {"content", htmlEscaped(text)},
                    {"username", name},
                    {"avatar", avatar},
                    {"creat_at", std::to_string(nowTime())},
                    {"direction", foundation::jsonString(request.params, "directOion")},
                    {"support", "0"},
                    {"userid", userid},
                    {"reply", "0"},
                    {"siteid", "1"},
                    {"status", "1"}};
    Json& list = posted->byThread[thread];
    if (!list.is_array()) list = Json::array();
    list.insert(list.begin(), comment);
    return Reply::ok({{"message", "评论成功"}, {"id", comment["id"]}}, "评论成功");
  });

  // Picture sets answer the item request for their own ids; other items go to the earlier handler.
  Handler earlier = existingAction("mob", kShowAction);
  addAction("mob", kShowAction, [this, earlier](const Request& request) {
    const std::string catid = foundation::jsonString(request.params, "catid");
    const std::string id = foundation::jsonString(request.params, "id");
    const std::string mob = hostUrl("mob");
    Json set;
    const Json sets = data("picture_sets");
    if (!id.empty() && sets.is_object() && sets.contains(catid + "-" + id)) set = sets[catid + "-" + id];
    if (set.is_null() && !id.empty()) {
      const Json lists = data("lists");
      if (lists.is_object() && lists.contains(catid) && lists[catid].is_array())
        for (const auto& item : lists[catid])
          if (item.is_object() && foundation::jsonString(item, "id") == id &&
              foundation::jsonString(item, "contenttype") == "3")
            set = item;
    }
    if (!set.is_object()) return earlier ? earlier(request) : Reply::failure(kRefused, "内容不存在");
    set = pointedAtMob(set, mob);
    if (foundation::jsonString(set, "url").empty())
      set["url"] = mob + "html/photo/" + catid + "-" + id + ".html";
    const std::string record = favouriteRecord(request.params, id);
    set["ifinfavorite"] = record.empty() ? "0" : record;
    return Reply::ok(set);
  });
}

}  // namespace station

// Comment threads and picture sets on the content host. Threads (data/comments.json "threads")
// are named "content_<catid>-<id>-1" and paged newest first; a post is added to the front of its
// thread and kept (Station::keepState), so it stays across restarts. Picture sets answer the item request for
// their ids (data/picture_sets.json by "<catid>-<id>", else the picture-set rows of
// data/lists.json and data/pub_service.json), and each set has a web page of its own; every other
// id goes to the item handler installed before.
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
// Where a picture set's own page lies on the content host: <catid>-<id>.html.
constexpr const char* kPhotoPages = "html/photo/";

// Posts added to the samples, by thread, newest first; handlers run on server threads.
struct PostedComments {
  std::mutex mutex;
  std::map<std::string, Json> byThread;
  int64_t nextId = 900000;
  bool restored = false;

  Json kept() const { return {{"byThread", byThread}, {"nextId", nextId}}; }
  void restore(const Json& kept) {
    if (!kept.is_object()) return;
    if (kept.contains("byThread") && kept["byThread"].is_object())
      for (const auto& [thread, list] : kept["byThread"].items())
        if (list.is_array()) byThread[thread] = list;
    if (kept.contains("nextId") && kept["nextId"].is_number_integer()) nextId = kept["nextId"].get<int64_t>();
  }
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

namespace comment_routes {

// The comment routes' state: the posts, and the handlers.
struct CommentRoutes {
  Station& station;
  Handler earlier;  // the item handler installed before, which answers every other id
  PostedComments posted;

  // Under the posts' lock: the posts kept at an earlier run, read once.
  PostedComments& restored() {
    if (!posted.restored) {
      posted.restored = true;
      if (auto kept = station.keptState("comments")) posted.restore(*kept);
    }
    return posted;
  }

  Reply page(const Request& request) {
    const std::string thread = foundation::jsonString(request.params, "commentid");
    const int64_t page = std::max<int64_t>(1, foundation::jsonInt(request.params, "page", 1));
    const int64_t size = std::clamp<int64_t>(foundation::jsonInt(request.params, "pagesize", 15), 1, 100);
    const Json sample = pointedAtMob(station.data("comments"), station.hostUrl("mob"));
    Json all = Json::array();
    {
      std::lock_guard lock(posted.mutex);
      if (auto it = restored().byThread.find(thread); it != posted.byThread.end())
        for (const auto& c : it->second) all.push_back(c);
    }
    const int64_t now = station.nowTime();
    if (sample.is_object() && sample.contains("threads") && sample["threads"].is_object() &&
        sample["threads"].contains(thread) && sample["threads"][thread].is_array())
      for (const auto& c : sample["threads"][thread]) all.push_back(sentComment(c, now));
    Json lists = Json::array();
    for (int64_t i = (page - 1) * size; i < page * size && i < static_cast<int64_t>(all.size()); ++i)
      lists.push_back(all[static_cast<size_t>(i)]);
    return Reply::ok({{"lists", lists}, {"page", page}, {"pagesize", size}, {"total", all.size()}});
  }

  Reply post(const Request& request) {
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
    std::string avatar = station.hostUrl("mob") + "pictures/avatar_default.png";
    station.withSignedInUser(request.params, [&](Json& user) {
      const std::string nick = foundation::jsonString(user, "nickname");
      name = nick.empty() ? foundation::jsonString(user, "username") : nick;
      userid = foundation::jsonString(user, "userid");
      return Reply::ok(Json::object());
    });
    std::lock_guard lock(posted.mutex);
    Json comment = {{"id", std::to_string(++restored().nextId)},
                    {"commentid", thread},
                    {"content", htmlEscaped(text)},
                    {"username", name},
                    {"avatar", avatar},
                    {"creat_at", std::to_string(station.nowTime())},
                    {"direction", foundation::jsonString(request.params, "directOion")},
                    {"support", "0"},
                    {"userid", userid},
                    {"reply", "0"},
                    {"siteid", "1"},
                    {"status", "1"}};
    Json& list = posted.byThread[thread];
    if (!list.is_array()) list = Json::array();
    list.insert(list.begin(), comment);
    station.keepState("comments", posted.kept());
    return Reply::ok({{"message", "评论成功"}, {"id", comment["id"]}}, "评论成功");
  }

  // The picture set of an item: data/picture_sets.json by "<catid>-<id>", else a picture-set row of
  // the news lists or of the public-service lists; null when the item is none of them.
  Json pictureSet(const std::string& catid, const std::string& id) {
    if (id.empty()) return nullptr;
    const auto setsFile = station.sample("picture_sets");
    const Json& sets = sampleOrNull(setsFile);
    if (sets.is_object() && sets.contains(catid + "-" + id) && sets[catid + "-" + id].is_object())
      return sets[catid + "-" + id];
    auto rowOf = [&](const Json& list) -> Json {
      if (list.is_array())
        for (const auto& item : list)
          if (item.is_object() && foundation::jsonString(item, "id") == id &&
              foundation::jsonString(item, "contenttype") == "3")
            return item;
      return nullptr;
    };
    const auto listsFile = station.sample("lists"), servicesFile = station.sample("pub_service");
    const Json& lists = sampleOrNull(listsFile);
    if (lists.is_object() && lists.contains(catid))
      if (Json row = rowOf(lists[catid]); !row.is_null()) return row;
    const Json& services = sampleOrNull(servicesFile);
    if (services.is_object() && services.contains("lists") && services["lists"].is_object() &&
        services["lists"].contains(catid) && services["lists"][catid].is_object())
      return rowOf(services["lists"][catid].value("lists", Json()));
    return nullptr;
  }

  // Picture sets answer the item request for their own ids; other items go to the earlier handler.
  Reply show(const Request& request) {
    const std::string catid = foundation::jsonString(request.params, "catid");
    const std::string id = foundation::jsonString(request.params, "id");
    const std::string mob = station.hostUrl("mob");
    Json set = pictureSet(catid, id);
    if (!set.is_object()) return earlier ? earlier(request) : Reply::failure(kRefused, "内容不存在");
    set = pointedAtMob(set, mob);
    if (foundation::jsonString(set, "url").empty()) set["url"] = mob + kPhotoPages + catid + "-" + id + ".html";
    const std::string record = station.favouriteRecord(request.params, id);
    set["ifinfavorite"] = record.empty() ? "0" : record;
    return Reply::ok(set);
  }

  // A picture set's own web page (its `url`, which a share hands on): the title and the pictures
  // with their captions.
  Reply photoPage(const Request& request) {
    std::string name = request.action.substr(std::string(kPhotoPages).size());
    name = name.substr(0, name.find('?'));
    const auto dash = name.find('-');
    Json set;
    if (foundation::endsWith(name, ".html") && dash != std::string::npos)
      set = pictureSet(name.substr(0, dash), name.substr(dash + 1, name.size() - dash - 1 - 5));
    Reply page;
    page.contentType = "text/html; charset=utf-8";
    if (!set.is_object()) {
      page.status = 404;
      page.raw = "<html><body>页面不存在</body></html>";
      return page;
    }
    set = pointedAtMob(set, station.hostUrl("mob"));
    std::string html = "<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"><title>" +
                       htmlEscaped(foundation::jsonString(set, "title")) + "</title></head>\n<body>\n<h1>" +
                       htmlEscaped(foundation::jsonString(set, "title")) + "</h1>\n";
    for (const auto& picture : set.value("pictureurls", Json::array()))
      if (picture.is_object())
        html += "<p><img src=\"" + htmlEscaped(foundation::jsonString(picture, "url")) + "\" alt=\"\"></p><p>" +
                htmlEscaped(foundation::jsonString(picture, "alt")) + "</p>\n";
    page.raw = html + "</body>\n</html>\n";
    return page;
  }
};

}  // namespace comment_routes

void Station::installCommentRoutes() {
  using namespace comment_routes;
  auto routes = std::make_shared<CommentRoutes>(*this, existingAction("mob", kShowAction));
  addRoutes({
      {"mob", kPageAction, on(routes, &CommentRoutes::page)},
      {"mob", kPostAction, on(routes, &CommentRoutes::post)},
      {"mob", kShowAction, on(routes, &CommentRoutes::show)},
      {"mob", std::string(kPhotoPages) + "*", on(routes, &CommentRoutes::photoPage), Signing::None},
  });
}

}  // namespace station

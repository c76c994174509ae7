// The content host's news side: a menu entry's channels (data/news_category.json), the paged
// lists of a category with their banners (data/lists.json) and the guess-you-like selection. The
// sample items keep their age ("ago", "update_ago": seconds before now), so every reply dates them
// around the station's clock, and their addresses carry the {{mob}} placeholder, filled with this
// station's own content address.
#include "station/SampleItems.h"
#include "station/Station.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

#include <algorithm>

namespace station {

namespace news_routes {

constexpr int64_t kGuessSize = 10;

// One sample item as a reply carries it: dated from its age, its addresses made whole.
Json replyItem(const Json& sample, int64_t now, const std::string& mob) {
  auto filled = foundation::parseJson(foundation::replaceAll(sample.dump(), "{{mob}}", mob));
  Json item = filled && filled->is_object() ? *filled : sample;
  if (item.contains("ago")) {
    const int64_t ago = foundation::jsonInt(item, "ago");
    item["inputtime"] = std::to_string(now - ago);
    item["updatetime"] = std::to_string(now - foundation::jsonInt(item, "update_ago", ago));
    item.erase("ago");
    item.erase("update_ago");
  }
  return item;
}

// An article's record: the list item it is shown as, with the article's own body and sections
// (data/articles.json, by "catid-id"); an article without its own body gets its description and
// its picture as the body.
Json articleRecord(const Json& item, const Json& extra, const std::string& mob) {
  Json article = item;
  if (extra.is_object())
    for (const auto& [key, value] : extra.items()) article[key] = value;
  if (foundation::jsonString(article, "content").empty()) {
    std::string body = "<p>" + foundation::jsonString(article, "description") + "</p>";
    const std::string thumb = foundation::jsonString(article, "thumb");
    if (!thumb.empty()) body += "<p><img src=\"" + thumb + "\" style=\"width:600px;height:400px\"></p>";
    article["content"] = body;
  }
  if (foundation::jsonString(article, "url").empty())
    article["url"] = mob + "web/news.html?id=" + foundation::jsonString(article, "id");
  if (!article.contains("allow_comment")) article["allow_comment"] = "1";
  return article;
}

// The list item of an article (or of another content type): in its own category's list first,
// then in any list.
Json findListItem(const Json& lists, const std::string& catid, const std::string& id,
                  const std::string& contenttype = "2") {
  if (!lists.is_object() || id.empty()) return nullptr;
  auto matches = [&](const Json& item) {
    return item.is_object() && foundation::jsonString(item, "id") == id &&
           foundation::jsonString(item, "contenttype") == contenttype;
  };
  if (lists.contains(catid) && lists[catid].is_array())
    for (const auto& item : lists[catid])
      if (matches(item)) return item;
  for (const auto& [key, list] : lists.items())
    if (list.is_array())
      for (const auto& item : list)
        if (matches(item)) return item;
  return nullptr;
}

// The lists of the public-service categories (data/pub_service.json) by category, as the news
// lists keep theirs.
Json pubServiceLists(const Json& services) {
  Json lists = Json::object();
  if (!services.is_object() || !services.contains("lists") || !services["lists"].is_object()) return lists;
  for (const auto& [catid, category] : services["lists"].items())
    if (category.is_object() && category.contains("lists") && category["lists"].is_array())
      lists[catid] = category["lists"];
  return lists;
}

// The poll summary a content item carries for its poll.
Json voteSummary(const Json& poll) {
  Json summary = Json::object();
  for (const char* key : {"subjectid", "siteid", "subject", "description", "enabled", "allowguest", "mob_url"})
    if (poll.contains(key)) summary[key] = poll[key];
  summary["addtime"] = "1700000000";
  summary["fromdate"] = 1700000000;
  summary["todate"] = 1900000000;
  return summary;
}

constexpr const char* kShowAction = "mob.php?m=mobile&c=index&a=show&_version=v2";

// The news routes' handlers.
struct NewsRoutes {
  Station& station;
  Handler earlier;  // the item handler installed before, which answers the items that are not articles

  // The channels of a side-menu entry's category.
  Reply channels(const Request& request) {
    Json categories = station.data("news_category");
    const std::string catid = foundation::jsonString(request.params, "catid");
    if (!categories.is_object() || !categories.contains(catid) || !categories[catid].is_object())
      return Reply::failure(1, "栏目不存在");
    return Reply::ok(categories[catid]);
  }

  // One page of a category's items (a banner category too).
  Reply list(const Request& request) {
    const auto listsFile = station.sample("lists");
    const Json& lists = sampleOrNull(listsFile);
    const std::string catid = foundation::jsonString(request.params, "catid");
    if (!lists.is_object() || !lists.contains(catid) || !lists[catid].is_array())
      return Reply::failure(1, "栏目不存在");
    const Json& all = lists[catid];
    const int64_t page = std::max<int64_t>(1, foundation::jsonInt(request.params, "page", 1));
    const int64_t size = std::clamp<int64_t>(foundation::jsonInt(request.params, "pagesize", 15), 1, 100);
    const int64_t now = station.nowTime();
    const std::string mob = station.hostUrl("mob");
    Json items = Json::array();
    for (int64_t i = (page - 1) * size; i < page * size && i < static_cast<int64_t>(all.size()); ++i)
      items.push_back(replyItem(all[static_cast<size_t>(i)], now, mob));
    return Reply::ok({{"lists", items}, {"page", page}, {"pagesize", size}});
  }

  // Guess you like: items of every channel for this device; `reget` 1 asks for another selection.
  Reply guess(const Request& request) {
    Json lists = station.data("lists");
    Json categories = station.data("news_category");
    if (foundation::jsonString(request.params, "uuid").empty()) return Reply::failure(1, "缺少设备标识");
    Json pool = Json::array();
    if (categories.is_object() && categories.contains("11") && lists.is_object())
      for (const auto& channel : categories["11"].value("children", Json::array())) {
        const std::string catid = foundation::jsonString(channel, "catid");
        if (!lists.contains(catid) || !lists[catid].is_array()) continue;
        for (const auto& item : lists[catid])
          if (foundation::jsonString(item, "is_ad") != "1") pool.push_back(item);
      }
    const bool again = foundation::jsonInt(request.params, "reget") == 1;
    const int64_t now = station.nowTime();
    const std::string mob = station.hostUrl("mob");
    Json items = Json::array();
    // Every third item, from a different start for another selection.
    for (size_t i = again ? 1 : 0; i < pool.size() && static_cast<int64_t>(items.size()) < kGuessSize; i += 3)
      items.push_back(replyItem(pool[i], now, mob));
    return Reply::ok({{"lists", items}});
  }

  // An article: its list item with body, media, poll, advert, favourite mark and its latest
  // comments. Other items go on to the earlier handler.
  Reply show(const Request& request) {
    const std::string catid = foundation::jsonString(request.params, "catid");
    const std::string id = foundation::jsonString(request.params, "id");
    Json item = findListItem(sampleOrNull(station.sample("lists")), catid, id);
    // The public-service pages list articles of their own categories.
    if (!item.is_object()) item = findListItem(pubServiceLists(sampleOrNull(station.sample("pub_service"))), catid, id);
    // The people of the hall of fame open as articles of their own.
    if (!item.is_object()) item = findListItem(sampleOrNull(station.sample("fame")), catid, id);
    if (!item.is_object()) {
      Reply other = earlier ? earlier(request) : Reply::failure(1, "内容不存在");
      if (foundation::jsonInt(other.body, "code", -1) == 0 || other.raw) return other;
      // An audio item of a news list that no other record holds opens the audio page with the
      // item as listed.
      const Json audio = findListItem(sampleOrNull(station.sample("lists")), catid, id, "4");
      if (audio.is_object()) return Reply::ok(replyItem(audio, station.nowTime(), station.hostUrl("mob")));
      return other;
    }
    const std::string mob = station.hostUrl("mob");
    const Json extras = station.data("articles");
    const std::string key = foundation::jsonString(item, "catid") + "-" + id;
    const Json extra = extras.is_object() && extras.contains(key) ? extras[key] : Json::object();
    Json article = replyItem(articleRecord(item, extra, "{{mob}}"), station.nowTime(), mob);
    const std::string record = station.favouriteRecord(request.params, id);
    article["ifinfavorite"] = record.empty() ? "0" : record;
    const std::string voteid = foundation::jsonString(article, "voteid", "0");
    const Json polls = station.data("votes");
    if (voteid != "0" && polls.is_object() && polls.contains(voteid))
      article["vote_info"] = replyItem(voteSummary(polls[voteid]), station.nowTime(), mob);
    // The latest comments come from the thread, as the comment list shows them.
    if (foundation::jsonString(request.params, "comment_recent") == "1")
      if (Handler thread = station.existingAction("mob", "mob.php?m=mobile&c=norvicomment&a=init2&_version=v2")) {
        Request page = request;
        page.params = {{"commentid", "content_" + foundation::jsonString(item, "catid") + "-" + id + "-1"},
                       {"page", 1},
                       {"pagesize", 3}};
        const Reply recent = thread(page);
        const Json& lists =
            recent.body.contains("data") ? recent.body["data"].value("lists", Json::array()) : Json::array();
        article["comment_recent_lists"] = lists;
      }
    return Reply::ok(article);
  }

  // The related items of an article: the other articles of its category, at most four.
  Reply related(const Request& request) {
    const std::string catid = foundation::jsonString(request.params, "catid");
    const std::string id = foundation::jsonString(request.params, "id");
    const Json lists = station.data("lists");
    Json related = Json::array();
    if (lists.is_object() && lists.contains(catid) && lists[catid].is_array())
      for (const auto& item : lists[catid]) {
        if (related.size() >= 4) break;
        if (foundation::jsonString(item, "id") == id || foundation::jsonString(item, "contenttype") != "2") continue;
        related.push_back(replyItem(item, station.nowTime(), station.hostUrl("mob")));
      }
    return Reply::ok({{"lists", related}});
  }
};

}  // namespace news_routes

void Station::installNewsRoutes() {
  using namespace news_routes;
  auto routes = std::make_shared<NewsRoutes>(*this, existingAction("mob", kShowAction));
  addRoutes({
      {"mob", "mob.php?m=mobile&c=index&a=category", on(routes, &NewsRoutes::channels)},
      {"mob", "mob.php?m=mobile&c=index&a=lists&_version=v2", on(routes, &NewsRoutes::list)},
      {"mob", "mob.php?m=mobile&c=index&a=interest", on(routes, &NewsRoutes::guess)},
      {"mob", kShowAction, on(routes, &NewsRoutes::show)},
      {"mob", "mob.php?m=mobile&c=index&a=relation&_version=v2", on(routes, &NewsRoutes::related)},
  });
}

}  // namespace station

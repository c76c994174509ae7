// The content host's search (data/search.json): the search action looks through the news lists,
// the on-demand items and the search-only items for a keyword in the title or the keywords, in the
// order asked for, a page at a time; the hot-keyword action ("a=show" without a version) answers
// the search menu's content item with its keywords joined by "#".
#include "station/SampleItems.h"
#include "station/Station.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace station {

namespace search_routes {

constexpr const char* kSearchAction = "mob.php?m=mobile&c=search&a=init&siteid=1&_version=v2";
constexpr const char* kHotKeysAction = "mob.php?m=mobile&c=index&a=show";

bool mentions(const Json& item, const std::string& keyword) {
  if (keyword.empty()) return true;
  for (const char* key : {"title", "keywords", "keywords_str"})
    if (foundation::jsonString(item, key).find(keyword) != std::string::npos) return true;
  return false;
}

int64_t numericId(const Json& item) {
  const std::string id = foundation::jsonString(item, "id");
  return std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isdigit(c); }) && !id.empty() &&
                 id.size() < 18
             ? std::stoll(id)
             : 0;
}

// Every searchable item once, as a reply carries it: the news lists (adverts left out), the
// on-demand items (opened by their own ids) and the search-only items.
Json searchPool(const Json& lists, const Json& vod, const Json& extra, int64_t now, const std::string& mob) {
  Json pool = Json::array();
  std::set<std::string> seen;
  auto add = [&](Json item) {
    const std::string id = foundation::jsonString(item, "id");
    if (id.empty() || !seen.insert(id).second) return;
    pool.push_back(std::move(item));
  };
  if (lists.is_object())
    for (const auto& [catid, items] : lists.items()) {
      if (!items.is_array()) continue;
      for (const Json& item : items)
        if (item.is_object() && foundation::jsonString(item, "is_ad") != "1")
          add(news_routes::replyItem(item, now, mob));
    }
  if (vod.is_object() && vod.contains("items") && vod["items"].is_array())
    for (const Json& entry : vod["items"]) {
      if (!entry.is_object()) continue;
      Json item = vod_routes::replyItem(entry, now, mob);
      item["switch_value_iphone"] = foundation::jsonString(item, "catid") + ";;" + foundation::jsonString(item, "id");
      item.erase("series_list");
      add(std::move(item));
    }
  if (extra.is_object() && extra.contains("items") && extra["items"].is_array())
    for (const Json& item : extra["items"])
      if (item.is_object()) add(news_routes::replyItem(item, now, mob));
  return pool;
}

// The search routes.
struct SearchRoutes {
  Station& station;
  Handler earlierShow;  // the item handler installed before, which answers every other item

  Reply search(const Request& request) {
    const std::string keyword = foundation::jsonString(request.params, "q");
    const std::string order = foundation::jsonString(request.params, "s_order");
    const int64_t page = std::max<int64_t>(1, foundation::jsonInt(request.params, "page", 1));
    const int64_t size = std::clamp<int64_t>(foundation::jsonInt(request.params, "pagesize", 15), 1, 100);
    Json pool = searchPool(station.data("lists"), station.data("vod"), station.data("search"), station.nowTime(),
                           station.hostUrl("mob"));
    std::vector<Json> found;
    for (Json& item : pool)
      if (mentions(item, keyword)) found.push_back(std::move(item));
    // Without an order the items come as the pool holds them.
    auto by = [](const char* key) {
      return [key](const Json& a, const Json& b) { return foundation::jsonInt(a, key) > foundation::jsonInt(b, key); };
    };
    if (order == "views") std::stable_sort(found.begin(), found.end(), by("views"));
    if (order == "comment") std::stable_sort(found.begin(), found.end(), by("comments"));
    if (order == "id")
      std::stable_sort(found.begin(), found.end(),
                       [](const Json& a, const Json& b) { return numericId(a) > numericId(b); });
    Json items = Json::array();
    for (int64_t i = (page - 1) * size; i < page * size && i < static_cast<int64_t>(found.size()); ++i)
      items.push_back(found[static_cast<size_t>(i)]);
    return Reply::ok({{"lists", items}, {"page", page}, {"pagesize", size}, {"total", found.size()}});
  }

  // The hot keywords; another item this action does not know.
  Reply hotKeys(const Request& request) {
    const std::string catid = foundation::jsonString(request.params, "catid");
    const std::string id = foundation::jsonString(request.params, "id");
    const Json sample = station.data("search");
    const std::string key = catid + ";;" + id;
    if (sample.is_object() && sample.contains("hotkeys") && sample["hotkeys"].is_object() &&
        sample["hotkeys"].contains(key) && sample["hotkeys"][key].is_array()) {
      std::vector<std::string> words;
      for (const Json& word : sample["hotkeys"][key])
        if (word.is_string()) words.push_back(word.get<std::string>());
      return Reply::ok({{"id", id}, {"content", foundation::join(words, "#")}});
    }
    if (earlierShow) return earlierShow(request);
    // A page without a source asks with empty ids: nothing to show, no failure.
    if (id.empty()) return Reply::ok(Json::object());
    return Reply::failure(1, "内容不存在");
  }
};

}  // namespace search_routes

void Station::installSearchRoutes() {
  using namespace search_routes;
  auto routes = std::make_shared<SearchRoutes>(*this, existingAction("mob", kHotKeysAction));
  addRoutes({
      {"mob", kSearchAction, on(routes, &SearchRoutes::search)},
      {"mob", kHotKeysAction, on(routes, &SearchRoutes::hotKeys)},
  });
}

}  // namespace station

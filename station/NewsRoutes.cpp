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

}  // namespace news_routes

void Station::installNewsRoutes() {
  using news_routes::replyItem;

  // The channels of a side-menu entry's category.
  addAction("mob", "mob.php?m=mobile&c=index&a=category", [this](const Request& request) {
    Json categories = data("news_category");
    const std::string catid = foundation::jsonString(request.params, "catid");
    if (!categories.is_object() || !categories.contains(catid) || !categories[catid].is_object())
      return Reply::failure(1, "栏目不存在");
    return Reply::ok(categories[catid]);
  });

  // One page of a category's items (a banner category too).
  addAction("mob", "mob.php?m=mobile&c=index&a=lists&_version=v2", [this](const Request& request) {
    Json lists = data("lists");
    const std::string catid = foundation::jsonString(request.params, "catid");
    if (!lists.is_object() || !lists.contains(catid) || !lists[catid].is_array())
      return Reply::failure(1, "栏目不存在");
    const Json& all = lists[catid];
    const int64_t page = std::max<int64_t>(1, foundation::jsonInt(request.params, "page", 1));
    const int64_t size = std::clamp<int64_t>(foundation::jsonInt(request.params, "pagesize", 15), 1, 100);
    const int64_t now = nowTime();
    const std::string mob = hostUrl("mob");
    Json items = Json::array();
    for (int64_t i = (page - 1) * size; i < page * size && i < static_cast<int64_t>(all.size()); ++i)
      items.push_back(replyItem(all[static_cast<size_t>(i)], now, mob));
    return Reply::ok({{"lists", items}, {"page", page}, {"pagesize", size}});
  });

  // Guess you like: items of every channel for this device; `reget` 1 asks for another selection.
  addAction("mob", "mob.php?m=mobile&c=index&a=interest", [this](const Request& request) {
    Json lists = data("lists");
    Json categories = data("news_category");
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
    const int64_t now = nowTime();
    const std::string mob = hostUrl("mob");
    Json items = Json::array();
    // Every third item, from a different start for another selection.
    for (size_t i = again ? 1 : 0; i < pool.size() && static_cast<int64_t>(items.size()) < news_routes::kGuessSize;
         i += 3)
      items.push_back(replyItem(pool[i], now, mob));
    return Reply::ok({{"lists", items}});
  });
}

}  // namespace station

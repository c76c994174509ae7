// The episodes of the on-demand catalogue's programme series (data/categorys.json). A series is a
// category of the catalogue without children of its own; each has its last four weekly episodes,
// dated around the station's clock, all on the sample film. The content host answers a series as
// a topic (its category with "a=category", its episodes with the paged list action) and an
// episode with the item action; every other category or id goes to the handler installed before.
#include "station/SampleItems.h"
#include "station/Station.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <ctime>

namespace station {

namespace catalogue_routes {

constexpr const char* kCategoryAction = "mob.php?m=mobile&c=index&a=category&_version=v2";
constexpr const char* kListsAction = "mob.php?m=mobile&c=index&a=lists&_version=v2";
constexpr const char* kShowAction = "mob.php?m=mobile&c=index&a=show&_version=v2";
constexpr int kEpisodes = 4;
constexpr int64_t kWeek = 7 * 86400;
constexpr int64_t kStationUtcOffset = 8 * 3600;  // the station's days run in UTC+8

// The series node of a catalogue by its id: a category without children, anywhere in the tree.
Json findSeries(const Json& node, const std::string& catid) {
  if (node.is_array()) {
    for (const auto& child : node)
      if (Json found = findSeries(child, catid); !found.is_null()) return found;
    return nullptr;
  }
  if (!node.is_object()) return nullptr;
  const auto children = node.find("children");
  const bool leaf = children == node.end() || !children->is_array() || children->empty();
  if (leaf && !catid.empty() && foundation::jsonString(node, "catid") == catid) return node;
  if (children != node.end()) return findSeries(*children, catid);
  return nullptr;
}

Json findSeriesIn(const Json& catalogue, const std::string& catid) {
  if (!catalogue.is_object()) return nullptr;
  for (const auto& [root, node] : catalogue.items())
    if (Json found = findSeries(node, catid); !found.is_null()) return found;
  return nullptr;
}

// "12月13日" of a time, on the station's calendar.
std::string dayText(int64_t time) {
  const std::time_t local = static_cast<std::time_t>(time + kStationUtcOffset);
  std::tm parts{};
  gmtime_r(&local, &parts);
  return std::to_string(parts.tm_mon + 1) + "月" + std::to_string(parts.tm_mday) + "日";
}

// Episode n (1 the newest) of a series, as a list row and as the item itself.
Json episode(const Json& series, int n, int64_t now, const std::string& mob) {
  const std::string catid = foundation::jsonString(series, "catid");
  const std::string name = foundation::jsonString(series, "catname");
  const std::string id = catid + (n < 10 ? "0" : "") + std::to_string(n);
  const int64_t aired = now - 3600 - (n - 1) * kWeek;
  const std::string day = dayText(aired);
  const int picture = 1 + static_cast<int>((foundation::integerValue(catid) + n) % 8);
  return {{"id", id},
          {"catid", catid},
          {"title", name + " " + day},
          {"description", name + "（" + day + "播出）。" + foundation::jsonString(series, "description")},
          {"thumb", mob + "pictures/news_" + std::to_string(picture) + ".png"},
          {"contenttype", "1"},
          {"switch_type", "vod"},
          {"switch_value_iphone", catid + ";;" + id},
          {"full_path", foundation::jsonString(series, "full_path")},
          {"copyfrom", "本台"},
          {"keywords_str", name},
          {"url", mob + "special/" + id + ".html"},
          {"videourl", mob + "media/pattern.mp4?series=" + catid + "&ep=" + std::to_string(n)},
          {"inputtime", std::to_string(aired)},
          {"updatetime", std::to_string(aired)},
          {"pictureurls", Json::array()}};
}

// The on-demand catalogue's series routes.
struct CatalogueRoutes {
  Station& station;
  Handler categories;  // the handlers installed before, which answer every other category and item
  Handler lists;
  Handler items;

  Reply category(const Request& request) {
    Json series =
        findSeriesIn(sampleOrNull(station.sample("categorys")), foundation::jsonString(request.params, "catid"));
    if (series.is_null()) return categories ? categories(request) : Reply::failure(1, "栏目不存在");
    series.erase("children");
    series.erase("lists");
    return Reply::ok({{"now", series}});
  }

  Reply list(const Request& request) {
    const Json series =
        findSeriesIn(sampleOrNull(station.sample("categorys")), foundation::jsonString(request.params, "catid"));
    if (series.is_null()) return lists ? lists(request) : Reply::failure(1, "栏目不存在");
    const int64_t page = std::max<int64_t>(1, foundation::jsonInt(request.params, "page", 1));
    const int64_t size = std::clamp<int64_t>(foundation::jsonInt(request.params, "pagesize", 15), 1, 100);
    const int64_t now = station.nowTime();
    Json items = Json::array();
    for (int64_t n = (page - 1) * size + 1; n <= page * size && n <= kEpisodes; ++n)
      items.push_back(episode(series, static_cast<int>(n), now, station.hostUrl("mob")));
    return Reply::ok({{"lists", items}, {"page", page}, {"pagesize", size}});
  }

  Reply show(const Request& request) {
    const std::string id = foundation::jsonString(request.params, "id");
    const std::string catid = foundation::jsonString(request.params, "catid");
    Json item =
        catalogueEpisode(sampleOrNull(station.sample("categorys")), id, station.nowTime(), station.hostUrl("mob"));
    if (item.is_null() || (!catid.empty() && foundation::jsonString(item, "catid") != catid))
      return items ? items(request) : Reply::failure(1, "内容不存在");
    const std::string mark = station.favouriteRecord(request.params, id);
    item["ifinfavorite"] = mark.empty() ? "0" : mark;
    return Reply::ok(item);
  }
};

}  // namespace catalogue_routes

Json catalogueEpisode(const Json& catalogue, const std::string& id, int64_t now, const std::string& mob) {
  namespace cr = catalogue_routes;
  // An episode's id is its series' id followed by its two-digit number.
  if (id.size() < 3) return nullptr;
  const int n = static_cast<int>(foundation::integerValue(id.substr(id.size() - 2)));
  if (n < 1 || n > cr::kEpisodes) return nullptr;
  const Json series = cr::findSeriesIn(catalogue, id.substr(0, id.size() - 2));
  if (series.is_null()) return nullptr;
  Json item = cr::episode(series, n, now, mob);
  return foundation::jsonString(item, "id") == id ? item : Json(nullptr);
}

void Station::installCatalogueRoutes() {
  namespace cr = catalogue_routes;
  auto routes = std::make_shared<cr::CatalogueRoutes>(*this, existingAction("mob", cr::kCategoryAction),
                                                      existingAction("mob", cr::kListsAction),
                                                      existingAction("mob", cr::kShowAction));
  addRoutes({
      {"mob", cr::kCategoryAction, on(routes, &cr::CatalogueRoutes::category)},
      {"mob", cr::kListsAction, on(routes, &cr::CatalogueRoutes::list)},
      {"mob", cr::kShowAction, on(routes, &cr::CatalogueRoutes::show)},
  });
}

}  // namespace station
